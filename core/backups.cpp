#include "core/backups.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/data_file.h"
#include "platform/directories.h"
#include "platform/files.h"

namespace core {

namespace {

constexpr std::string_view SUFFIX = ".QB6";
constexpr std::size_t STAMP_SIZE = 19;  // "YYYYMMDD-HHMMSS.mmm"
constexpr char SEPARATOR = '_';
constexpr std::string_view NO_NAME = "-";

struct KindMark {
    BackupKind kind;
    std::string_view mark;  // the last part of the file's name
};
constexpr std::array<KindMark, 2> KIND_MARKS = {{
    {BackupKind::RECEIVED, "received"},
    {BackupKind::BEFORE_SEND, "before-send"},
}};

std::string_view mark_of(BackupKind kind) {
    for (const KindMark& k : KIND_MARKS)
        if (k.kind == kind) return k.mark;
    return {};
}

bool is_stamp(std::string_view text) {
    if (text.size() != STAMP_SIZE || text[8] != '-' || text[15] != '.') return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != 8 && i != 15 && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

bool plain(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Letters, digits, '.' and '-' stand for themselves, any other byte for '+'
// and its two hex digits, so that no two devices or names share a part
// ("a b" and "a_b" once both became "a-b"). "-" alone is no name at all.
std::string safe_part(std::string_view text) {
    if (text.empty()) return std::string(NO_NAME);
    if (text == NO_NAME) return "+2D";
    std::string part;
    for (const char c : text) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "+%02X", static_cast<unsigned char>(c));
        part += plain(c) ? std::string(1, c) : hex;
    }
    return part;
}

// The text a part stands for: '+' and two hex digits are their byte, "-"
// alone is no name. A '+' without them, in a file not of our making, stays.
std::string text_of_part(std::string_view part) {
    if (part == NO_NAME) return {};
    std::string text;
    for (std::size_t i = 0; i < part.size(); ++i) {
        unsigned byte = 0;
        const char* digits = part.data() + i + 1;
        if (part[i] == '+' && i + 2 < part.size() && std::isxdigit(static_cast<unsigned char>(digits[0])) &&
            std::isxdigit(static_cast<unsigned char>(digits[1]))) {
            std::from_chars(digits, digits + 2, byte, 16);
            text += static_cast<char>(byte);
            i += 2;
        } else {
            text += part[i];
        }
    }
    return text;
}

std::string device_part(std::string_view device) {
    if (device.starts_with("/dev/")) device.remove_prefix(5);
    while (device.starts_with("/")) device.remove_prefix(1);
    return safe_part(device);
}

std::string name_part(const core::Image& image) {
    std::string name;
    for (int n = core::B_NAME; n < core::B_NAME + core::NAME_SIZE; ++n) name += static_cast<char>(image(n));
    // The padding after a name is blanks or zeros.
    name.erase(name.find_last_not_of(std::string_view(" \0", 2)) + 1);
    return safe_part(name);
}

}  // namespace

std::string backup_stamp(const platform::LocalTime& t) {
    char text[96];  // room for any int the fields could hold
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d.%03d", t.date.tm_year + 1900, t.date.tm_mon + 1,
                  t.date.tm_mday, t.date.tm_hour, t.date.tm_min, t.date.tm_sec, t.ms);
    return text;
}

std::string backup_path(const std::string& folder, const std::string& file) {
    return folder.ends_with('/') ? folder + file : folder + "/" + file;
}

std::string backup_folder(const std::optional<std::string>& given) {
    if (given) return *given;
    constexpr std::string_view BELOW = "qbt610/backups";
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') {
        return backup_path(state, std::string(BELOW));
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {};
    return backup_path(home, ".local/state/" + std::string(BELOW));
}

std::string backup_file_name(const platform::LocalTime& when, std::string_view device, const core::Image& image,
                             BackupKind kind) {
    return backup_stamp(when) + SEPARATOR + device_part(device) + SEPARATOR + name_part(image) + SEPARATOR +
           std::string(mark_of(kind)) + std::string(SUFFIX);
}

std::optional<Backup> backup_named(std::string_view file) {
    if (!file.ends_with(SUFFIX) || file.size() <= STAMP_SIZE || file[STAMP_SIZE] != SEPARATOR) return std::nullopt;
    const std::string_view stamp = file.substr(0, STAMP_SIZE);
    if (!is_stamp(stamp)) return std::nullopt;
    // Device, name and the kind's mark; the mark is missing from the names
    // of backups kept before it was. No part holds a separator of its own.
    std::vector<std::string_view> parts;
    std::string_view rest = file.substr(STAMP_SIZE + 1, file.size() - STAMP_SIZE - 1 - SUFFIX.size());
    for (std::size_t split; (split = rest.find(SEPARATOR)) != std::string_view::npos; rest.remove_prefix(split + 1))
        parts.push_back(rest.substr(0, split));
    parts.push_back(rest);
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    Backup b{std::string(stamp), text_of_part(parts[0]), text_of_part(parts[1]), std::string(file), std::nullopt};
    if (parts.size() == 3) {
        const auto k = std::find_if(KIND_MARKS.begin(), KIND_MARKS.end(), [&](const KindMark& m) { return m.mark == parts[2]; });
        if (k == KIND_MARKS.end()) return std::nullopt;
        b.kind = k->kind;
    }
    return b;
}

std::string keep_backup(const std::string& folder, std::string_view device, const core::Image& image,
                        BackupKind kind, std::string& error) {
    if (folder.empty()) {
        error = "no folder for backups: HOME is not set";
        return {};
    }
    if (!platform::make_directories(folder)) {
        error = folder + ": cannot make the backup folder: " + platform::error_text(errno);
        return {};
    }
    const std::string path = backup_path(folder, backup_file_name(platform::local_time_now(), device, image, kind));
    if (!core::store_image(path, image, false)) {
        error = path + ": cannot write: " + platform::error_text(errno);
        return {};
    }
    return path;
}

}  // namespace core
