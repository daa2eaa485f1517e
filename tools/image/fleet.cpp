#include "tools/image/fleet.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <system_error>

#include "platform/exit_guard.h"
#include "platform/file_identity.h"
#include "platform/files.h"
#include "platform/line_address.h"
#include "platform/shown_text.h"
#include "platform/tcp_connect.h"
#include "platform/threads.h"
#include "tools/image/image_file.h"
#include "tools/image/problems.h"
#include "tools/image/table.h"

namespace image_tool {

namespace {

// Splits at blanks, tabs and carriage returns, so a plan with CR LF line ends reads the same.
// There is no quoting: a name with a blank in it counts as two fields. "A send B # note" gives
// three fields, a bare comment none.
std::vector<std::string> fields_of(std::string_view line) {
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        // i and j are equal only when blanks ran to the end of the line, where no field is left to
        // add.
        if (j > i) fields.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return fields;
}

// The lines' devices, each known by what it is rather than how it is written
// (a remote line by the address and port its host resolves to); a name that
// is not there is known by its text alone.
class DevicesSeen {
public:
    // None, or the name under which an earlier line gave the same device.
    std::optional<std::string> add(const std::string& name) {
        Key key = name;
        if (const auto address = platform::line_address(name)) {
            if (const auto endpoint = platform::resolved_endpoint(*address, LOOKUP_LIMIT_MS)) key = Endpoint{*endpoint};
        } else if (const auto identity = platform::identity_of(name)) {
            key = *identity;
        }
        const auto [at, added] = seen_.emplace(key, name);
        if (added) return std::nullopt;
        return at->second;
    }

private:
    static constexpr int LOOKUP_LIMIT_MS = 5000;
    struct Endpoint {
        std::string text;
        auto operator<=>(const Endpoint&) const = default;
    };
    using Key = std::variant<platform::FileIdentity, std::string, Endpoint>;
    std::map<Key, std::string> seen_;
};

std::string seconds_text(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", s);
    return buf;
}

}  // namespace

std::variant<std::vector<PlanLine>, PlanError> parse_plan(std::string_view name, std::string_view text,
                                                          const OnlineJob& defaults) {
    std::vector<PlanLine> lines;
    DevicesSeen devices;
    std::set<std::string> outputs;
    int number = 0;
    for (std::size_t at = 0; at <= text.size();) {
        // The last line needs no line feed: find gives npos there and min cuts it to the size,
        // after which at passes the size and the loop ends.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view raw = text.substr(at, end - at);
        at = end + 1;
        ++number;
        const std::vector<std::string> f = fields_of(raw);
        if (f.empty()) continue;
        auto refuse = [&](const std::string& why) {
            return PlanError{std::string(name) + ":" + std::to_string(number) + ": " + excerpt(why, REASON_SHOWN)};
        };
        if (f.size() != 3) return refuse("expected DEVICE ACTION FILE, found " + std::to_string(f.size()) + " fields");
        const auto action = action_named(f[1]);
        if (!action) return refuse("unknown action \"" + f[1] + "\"; one of send, receive, verify");
        if (const auto earlier = devices.add(f[0])) {
            const std::string as = *earlier == f[0] ? "" : " (as " + *earlier + ")";
            return refuse(f[0] + " is in the plan twice" + as + "; one line a port");
        }
        // Files to send or verify never enter the set, so several devices may be sent the same
        // one; two receives would replace each other's file.
        if (*action == Action::RECEIVE && !outputs.insert(f[2]).second) {
            return refuse(f[2] + " is received into twice");
        }
        PlanLine line{number, defaults, {}};
        line.job.action = *action;
        line.job.device = f[0];
        line.job.file = f[2];
        // The image is held from here on, so the run uses the bytes checked now even if the file
        // changes later.
        line.input = read_job_input(line.job);
        if (!line.input.error.empty()) return refuse(line.input.error);
        lines.push_back(std::move(line));
    }
    return lines;
}

int run_fleet(const std::string& plan, const OnlineJob& defaults, ProgressStyle style, std::ostream& out,
              std::ostream& err) {
    std::string error;
    const auto text = read_text_file(plan, error);
    if (!text) {
        err << error << "\n";
        return TROUBLE;
    }
    const auto parsed = parse_plan(plan, *text, defaults);
    if (const auto* refused = std::get_if<PlanError>(&parsed)) {
        err << refused->message << "\n";
        return TROUBLE;
    }
    const auto& lines = std::get<std::vector<PlanLine>>(parsed);
    if (lines.empty()) {
        err << plan << ": no lines to run\n";
        return TROUBLE;
    }

    std::vector<std::string> labels;
    // A plan is a file from outside: its names reach the terminal escaped.
    for (const PlanLine& l : lines) labels.push_back(platform::shown_text(l.job.device));
    Board board(style, err, labels);
    std::vector<std::unique_ptr<Progress>> rows;
    // What a line says when the machine gives it no thread to run in.
    std::vector<JobResult> results(lines.size(), JobResult{TROUBLE, "not started", 0, {}, {}});
    std::vector<std::function<void()>> tasks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        rows.push_back(board.row(static_cast<int>(i)));
        tasks.emplace_back([&, i] { results[i] = run_job(lines[i].job, lines[i].input, *rows[i]); });
    }
    // Catches the ending signals, so that every line opened from here on is
    // given back as it was, whichever of the threads takes the signal.
    const platform::ExitGuard guard;
    // A descriptor for each line, its trace and a backup being written.
    platform::allow_open_files(3 * lines.size() + 64);
    std::string not_started;
    try {
        platform::run_together(tasks);
    } catch (const std::system_error& e) {
        not_started = "qbt610-image: lines not started, no thread to run them in: " + e.code().message() + "\n";
    }
    board.finish();
    err << not_started;

    // What each device said, after the board, so nothing writes through it.
    int worst = DONE;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string device = platform::shown_text(lines[i].job.device);
        for (const std::string& l : results[i].lines) out << device << ": " << l << "\n";
        for (const std::string& e : results[i].errors) err << platform::shown_text(e) << "\n";
        worst = std::max(worst, results[i].status);
    }
    std::vector<std::vector<std::string>> table = {{"device", "action", "file", "outcome", "seconds"}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        table.push_back({platform::shown_text(lines[i].job.device), std::string(action_word(lines[i].job.action)),
                         platform::shown_text(lines[i].job.file),
                         results[i].outcome, seconds_text(results[i].seconds)});
    }
    print_table(out, table);
    return worst;
}

}  // namespace image_tool
