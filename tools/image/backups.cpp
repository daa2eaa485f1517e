#include "tools/image/backups.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/backups.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/line_address.h"
#include "platform/shown_text.h"
#include "platform/system_clock.h"

namespace image_tool {

namespace {

using core::Backup;
using core::BackupKind;
using core::backup_path;

constexpr int LONGEST_PRUNE_DAYS = 36500;

// "2026-12-25 15:30:12.345"
std::string shown_time(std::string_view stamp) {
    // The offsets follow the stamp's layout, with seconds and milliseconds taken as one piece from
    // 13. The text has to be a full stamp, since substr throws when it starts past the end.
    return std::string(stamp.substr(0, 4)) + "-" + std::string(stamp.substr(4, 2)) + "-" +
           std::string(stamp.substr(6, 2)) + " " + std::string(stamp.substr(9, 2)) + ":" +
           std::string(stamp.substr(11, 2)) + ":" + std::string(stamp.substr(13));
}

std::optional<int> prune_days(const std::string& text) {
    // At most five digits reach stoi, so it cannot overflow; 99999 gets that far and is refused by
    // the limit below.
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
                << platform::shown_text(backup_path(folder, b->file)) << "\n";
        }
    }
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
        list_backups(out, folder, backups);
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
