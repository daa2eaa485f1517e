#include "tools/image/backups.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <set>
#include <utility>
#include <vector>

#include "core/backups.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/shown_text.h"
#include "platform/system_clock.h"
#include "tools/image/table.h"

namespace image_tool {

namespace {

using core::Backup;
using core::backup_path;

constexpr int LONGEST_PRUNE_DAYS = 36500;

// "2026-12-25 15:30:12.345"
std::string shown_time(std::string_view stamp) {
    return std::string(stamp.substr(0, 4)) + "-" + std::string(stamp.substr(4, 2)) + "-" +
           std::string(stamp.substr(6, 2)) + " " + std::string(stamp.substr(9, 2)) + ":" +
           std::string(stamp.substr(11, 2)) + ":" + std::string(stamp.substr(13));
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
        if (auto b = core::backup_named(f)) found.push_back(std::move(*b));
    std::sort(found.begin(), found.end(), [](const Backup& a, const Backup& b) { return a.file > b.file; });
    return found;
}

}  // namespace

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
    const std::string folder = core::backup_folder(args.value("backup-dir"));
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
                             platform::shown_text(backup_path(folder, b.file))});
        }
        if (!backups.empty()) print_table(out, table);
        return DONE;
    }
    int status = DONE;
    // Only files of the backups' own names are ever removed, and never a
    // repeater's newest, however old: it may be all that is left of it.
    const std::string oldest_kept = core::backup_stamp(platform::local_time_ago(std::int64_t{*days} * 24 * 60 * 60));
    std::set<std::pair<std::string, std::string>> repeaters;  // device and name, of the newest seen
    for (const Backup& b : backups) {
        if (repeaters.emplace(b.device, b.name).second || b.stamp >= oldest_kept) continue;
        const std::string path = backup_path(folder, b.file);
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
