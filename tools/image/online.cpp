#include "tools/image/online.h"

#include "platform/exit_guard.h"
#include "tools/image/commands.h"
#include "tools/image/fleet.h"
#include "tools/image/online_job.h"

namespace image_tool {

namespace {

int single_main(const cli::Call& call, Action action) {
    return made(call, [action](const cli::Args& args) { return online_command(args, action); },
                [&](const OnlineCommand& c) { return run_single(c, progress_style(c.quiet), call.out, call.err); });
}

}  // namespace

int run_single(const OnlineCommand& cmd, ProgressStyle style, std::ostream& out, std::ostream& err,
               platform::Machine* machine) {
    const JobInput input = read_job_input(cmd.job);
    if (!input.error.empty()) {
        err << input.error << "\n";
        return TROUBLE;
    }
    // Catches the ending signals, so that the line is given back as it was.
    const platform::ExitGuard guard;
    const auto progress = single_progress(style, err);
    // A send's changes are shown before the image goes, below a bar that
    // ends its line with the read.
    const auto shown = [&](const std::vector<std::string>& lines) {
        if (style == ProgressStyle::BAR) progress->outcome("read", false);
        for (const std::string& l : lines) out << l << "\n";
        out.flush();
    };
    const JobResult result = run_job(cmd.job, input, *progress, shown, machine);
    for (const std::string& l : result.lines) out << l << "\n";
    for (const std::string& e : result.errors) err << e << "\n";
    // Said once: by the error that ended it, or else by the device and the outcome.
    if (result.status != DONE && result.errors.empty()) err << cmd.job.device << ": " << result.outcome << "\n";
    return result.status;
}

int receive_main(const cli::Call& call) { return single_main(call, Action::RECEIVE); }
int send_main(const cli::Call& call) { return single_main(call, Action::SEND); }
int verify_main(const cli::Call& call) { return single_main(call, Action::VERIFY); }

int fleet_main(const cli::Call& call) {
    return made(call, fleet_command, [&](const FleetCommand& c) {
        return run_fleet(c.plan, c.defaults, progress_style(c.quiet), call.out, call.err);
    });
}

}  // namespace image_tool
