#include "core/backups.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/data_file.h"
#include "platform/directories.h"
#include "platform/files.h"

namespace core {

namespace {

constexpr std::string_view SUFFIX = ".QB6";
constexpr std::size_t STAMP_SIZE = 19;  // "YYYYMMDD-HHMMSS.mmm"
constexpr char SEPARATOR = '_';
constexpr std::string_view NO_NAME = "-";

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

std::string backup_file_name(const platform::LocalTime& when, std::string_view device, const core::Image& image) {
    return backup_stamp(when) + SEPARATOR + device_part(device) + SEPARATOR + name_part(image) + std::string(SUFFIX);
}

std::optional<Backup> backup_named(std::string_view file) {
    if (!file.ends_with(SUFFIX) || file.size() <= STAMP_SIZE || file[STAMP_SIZE] != SEPARATOR) return std::nullopt;
    const std::string_view stamp = file.substr(0, STAMP_SIZE);
    const std::string_view rest = file.substr(STAMP_SIZE + 1, file.size() - STAMP_SIZE - 1 - SUFFIX.size());
    const std::size_t split = rest.find(SEPARATOR);
    if (!is_stamp(stamp) || split == std::string_view::npos || rest.find(SEPARATOR, split + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    return Backup{std::string(stamp), std::string(rest.substr(0, split)), std::string(rest.substr(split + 1)),
                  std::string(file)};
}

std::string keep_backup(const std::string& folder, std::string_view device, const core::Image& image,
                        std::string& error) {
    if (folder.empty()) {
        error = "no folder for backups: HOME is not set";
        return {};
    }
    if (!platform::make_directories(folder)) {
        error = folder + ": cannot make the backup folder: " + platform::error_text(errno);
        return {};
    }
    const std::string path = backup_path(folder, backup_file_name(platform::local_time_now(), device, image));
    if (!core::store_image(path, image, false)) {
        error = path + ": cannot write: " + platform::error_text(errno);
        return {};
    }
    return path;
}

}  // namespace core
