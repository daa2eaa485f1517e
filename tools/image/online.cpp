#include "tools/image/online.h"

#include "platform/exit_guard.h"
#include "tools/image/commands.h"
#include "tools/image/fleet.h"
#include "tools/image/online_job.h"

namespace image_tool {

namespace {

// One device's progress, begun again where a send's changes are listed: all
// it showed of the read is out first, a bar's line ended, so that the list
// stands between the read and the send wherever the two streams go.
class RestartedProgress : public Progress {
public:
    RestartedProgress(ProgressStyle style, std::ostream& err)
        : style_(style), err_(err), now_(single_progress(style, err)) {}
    void stage(std::string_view what) override { now_->stage(what); }
    void group(int g) override { now_->group(g); }
    void outcome(std::string_view what, bool failed) override { now_->outcome(what, failed); }
    void begin_again() {
        if (style_ == ProgressStyle::BAR) now_->outcome("read", false);
        now_.reset();
        now_ = single_progress(style_, err_);
    }

private:
    ProgressStyle style_;
    std::ostream& err_;
    std::unique_ptr<Progress> now_;
};

int single_main(const cli::Call& call, Action action) {
    return made(call, [action](const cli::Args& args) { return online_command(args, action); },
                [&](const OnlineCommand& c) { return run_single(c, call.out, call.err); });
}

}  // namespace

int run_single(const OnlineCommand& cmd, std::ostream& out, std::ostream& err, platform::Machine* machine) {
    const JobInput input = read_job_input(cmd.job);
    if (!input.error.empty()) {
        err << input.error << "\n";
        return TROUBLE;
    }
    // Catches the ending signals, so that the line is given back as it was.
    const platform::ExitGuard guard;
    const JobResult result = [&] {
        // Out in full before anything below is written.
        RestartedProgress progress(progress_style(cmd.quiet, err), err);
        const auto shown = [&](const std::vector<std::string>& lines) {
            progress.begin_again();
            for (const std::string& l : lines) out << l << "\n";
            out.flush();
        };
        return run_job(cmd.job, input, progress, shown, machine);
    }();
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
        return run_fleet(c.plan, c.defaults, progress_style(c.quiet, call.err), call.out, call.err);
    });
}

}  // namespace image_tool
