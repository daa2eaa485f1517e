#include "tools/image/backups.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "core/data_file.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/shown_text.h"
#include "tools/image/cli.h"
#include "tools/image/table.h"

namespace image_tool {

namespace {

constexpr std::string_view SUFFIX = ".QB6";
constexpr std::size_t STAMP_SIZE = 19;  // "YYYYMMDD-HHMMSS.mmm"
constexpr char SEPARATOR = '_';
constexpr std::string_view NO_NAME = "-";
constexpr int LONGEST_PRUNE_DAYS = 36500;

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

std::string backup_file_name(const platform::LocalTime& when, std::string_view device, const core::Image& image) {
    return stamp_of(when) + SEPARATOR + device_part(device) + SEPARATOR + name_part(image) + std::string(SUFFIX);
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
        error = "no folder for backups: HOME is not set; give --backup-dir";
        return {};
    }
    if (!platform::make_directories(folder)) {
        error = folder + ": cannot make the backup folder: " + platform::error_text(errno);
        return {};
    }
    const std::string path = joined(folder, backup_file_name(platform::local_time_now(), device, image));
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
        std::vector<std::vector<std::string>> table = {{"time", "device", "name", "file"}};
        for (const Backup& b : backups) {
            table.push_back({shown_time(b.stamp), platform::shown_text(b.device), platform::shown_text(b.name),
                             platform::shown_text(joined(folder, b.file))});
        }
        if (!backups.empty()) print_table(out, table);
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
