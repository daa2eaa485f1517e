#include "tools/image/backups.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/data_file.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/line_address.h"
#include "platform/shown_text.h"
#include "tools/image/cli.h"

namespace image_tool {

namespace {

constexpr std::string_view SUFFIX = ".QB6";
constexpr std::size_t STAMP_SIZE = 19;  // "YYYYMMDD-HHMMSS.mmm"
constexpr char SEPARATOR = '_';
constexpr std::string_view NO_NAME = "-";
constexpr int LONGEST_PRUNE_DAYS = 36500;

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

std::string stamp_of(const platform::LocalTime& t) {
    char text[96];  // room for any int the fields could hold
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d.%03d", t.date.tm_year + 1900, t.date.tm_mon + 1,
                  t.date.tm_mday, t.date.tm_hour, t.date.tm_min, t.date.tm_sec, t.ms);
    return text;
}

// "2026-12-25 15:30:12.345"
std::string shown_time(std::string_view stamp) {
    return std::string(stamp.substr(0, 4)) + "-" + std::string(stamp.substr(4, 2)) + "-" +
           std::string(stamp.substr(6, 2)) + " " + std::string(stamp.substr(9, 2)) + ":" +
           std::string(stamp.substr(11, 2)) + ":" + std::string(stamp.substr(13));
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

std::string joined(const std::string& folder, const std::string& file) {
    return folder.ends_with('/') ? folder + file : folder + "/" + file;
}

std::optional<int> prune_days(const std::string& text) {
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), ::isdigit)) return std::nullopt;
    const int days = std::stoi(text);
    if (days > LONGEST_PRUNE_DAYS) return std::nullopt;
    return days;
}

// Newest first.
std::vector<Backup> backups_in(const std::vector<std::string>& files) {
    std::vector<Backup> found;
    for (const std::string& f : files)
        if (auto b = backup_named(f)) found.push_back(std::move(*b));
    std::sort(found.begin(), found.end(), [](const Backup& a, const Backup& b) { return a.file > b.file; });
    return found;
}

std::string_view kind_word(const std::optional<BackupKind>& kind) {
    if (!kind) return "kind not recorded";  // either kind, kept before the name said which
    switch (*kind) {
    case BackupKind::BEFORE_SEND: return "read before a send";
    case BackupKind::RECEIVED: break;
    }
    return "received";
}

// "-if00-port0" and the like: the interface and port udev puts after an
// adapter's own strings.
std::string_view without_numbered_end(std::string_view id, std::string_view marker) {
    const std::size_t at = id.rfind(marker);
    if (at == std::string_view::npos || at + marker.size() == id.size()) return id;
    const std::string_view number = id.substr(at + marker.size());
    if (!std::all_of(number.begin(), number.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return id;
    return id.substr(0, at);
}

// What a person knows a line by: HOST:PORT of a remote one, an adapter's
// stable name without the bus before its strings and the interface and port
// after them, else the node below /dev as it was named.
std::string short_device(std::string_view device) {
    constexpr std::string_view BY_ID = "serial/by-id/", BUS = "usb-";
    if (const auto remote = platform::line_address(device)) return remote->shown();
    if (!device.starts_with(BY_ID)) return std::string(device);
    std::string_view id = device.substr(BY_ID.size());
    if (id.starts_with(BUS)) id.remove_prefix(BUS.size());
    id = without_numbered_end(without_numbered_end(id, "-port"), "-if");
    return std::string(id.empty() ? device : id);
}

// A heading a repeater (its name and device), the groups in the order of
// their newest backup, and under each its backups newest first: time, kind, path.
void list_backups(std::ostream& out, const std::string& folder, const std::vector<Backup>& newest_first) {
    std::vector<std::vector<const Backup*>> groups;
    std::map<std::pair<std::string, std::string>, std::size_t> group_of;  // by device and name
    std::size_t kind_width = 0;
    for (const Backup& b : newest_first) {
        const auto [at, added] = group_of.emplace(std::pair(b.device, b.name), groups.size());
        if (added) groups.emplace_back();
        groups[at->second].push_back(&b);
        kind_width = std::max(kind_width, kind_word(b.kind).size());
    }
    for (const auto& group : groups) {
        const Backup& newest = *group.front();
        if (&group != &groups.front()) out << "\n";
        out << (newest.name.empty() ? "(no name)" : platform::shown_text(newest.name)) << " on "
            << platform::shown_text(short_device(newest.device)) << "\n";
        for (const Backup* b : group) {
            const std::string_view kind = kind_word(b->kind);
            out << "  " << shown_time(b->stamp) << "  " << kind << std::string(kind_width - kind.size() + 2, ' ')
                << platform::shown_text(joined(folder, b->file)) << "\n";
        }
    }
}


}  // namespace

std::string backup_folder(const std::optional<std::string>& given) {
    if (given) return *given;
    constexpr std::string_view BELOW = "qbt610/backups";
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') {
        return joined(state, std::string(BELOW));
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {};
    return joined(home, ".local/state/" + std::string(BELOW));
}

std::string backup_file_name(const platform::LocalTime& when, std::string_view device, const core::Image& image,
                             BackupKind kind) {
    return stamp_of(when) + SEPARATOR + device_part(device) + SEPARATOR + name_part(image) + SEPARATOR +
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
        error = "no folder for backups: HOME is not set; give --backup-dir";
        return {};
    }
    if (!platform::make_directories(folder)) {
        error = folder + ": cannot make the backup folder: " + platform::error_text(errno);
        return {};
    }
    const std::string path = joined(folder, backup_file_name(platform::local_time_now(), device, image, kind));
    if (!core::store_image(path, image, false)) {
        error = path + ": cannot write: " + platform::error_text(errno);
        return {};
    }
    return path;
}

int backups_main(const cli::Call& call) {
    const cli::Args& args = call.args;
    std::ostream& out = call.out;
    std::ostream& err = call.err;
    if (!args.operands.empty()) return call.usage_error("backups: extra operand '" + args.operands[0] + "'");
    std::optional<int> days;
    if (const auto v = args.value("prune")) {
        days = prune_days(*v);
        if (!days) return call.usage_error("--prune takes a number of days (0 to 36500), not '" + *v + "'");
    }
    const bool force = args.has("force");
    if (force && !days) return call.usage_error("--force goes with --prune");
    // A slip of a 0 would leave only the newest image of each repeater.
    if (days == 0 && !force) return call.usage_error("--prune 0 removes every backup but each repeater's newest; give --force too");
    const std::string folder = backup_folder(args.value("backup-dir"));
    if (folder.empty()) return call.usage_error("no folder for backups: HOME is not set; give --backup-dir");

    const auto files = platform::ordinary_files_in(folder);
    const std::string shown_folder = platform::shown_text(folder);
    if (!files) {
        if (errno == ENOENT) err << shown_folder << ": no such folder: no backup was kept there\n";
        else err << shown_folder << ": cannot read: " << platform::error_text(errno) << "\n";
        return TROUBLE;
    }
    const std::vector<Backup> backups = backups_in(*files);
    // An empty answer would not tell an empty folder from the wrong one.
    if (backups.empty()) err << shown_folder << ": no backups\n";
    if (!days) {
        list_backups(out, folder, backups);
        return DONE;
    }
    int status = DONE;
    // Only files of the backups' own names are ever removed, and never a
    // repeater's newest, however old: it may be all that is left of it.
    const std::string oldest_kept = stamp_of(platform::local_time_ago(std::int64_t{*days} * 24 * 60 * 60));
    std::set<std::pair<std::string, std::string>> repeaters;  // device and name, of the newest seen
    for (const Backup& b : backups) {
        if (repeaters.emplace(b.device, b.name).second || b.stamp >= oldest_kept) continue;
        const std::string path = joined(folder, b.file);
        if (platform::remove_file(path)) {
            out << "removed " << platform::shown_text(path) << "\n";
        } else {
            err << platform::shown_text(path) << ": cannot remove: " << platform::error_text(errno) << "\n";
            status = TROUBLE;
        }
    }
    return status;
}

}  // namespace image_tool
