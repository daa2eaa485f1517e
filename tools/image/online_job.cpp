/*
 * Turns one device's job into a call of core's job runner and turns what comes back into printable
 * lines, an outcome word and an exit status. read_job_input goes first and loads and prepares the
 * image without touching a port; run_job then opens a port, hands that image to core and gathers
 * the result. run_job does not look at the input's error, so the caller has to stop on it
 * beforehand. Core reports back during the run through hooks that write to the caller's progress
 * and, for a send's changes, to its callback or the result.
 */
#include "tools/image/online_job.h"

#include <cerrno>

#include "core/job.h"
#include "core/protocol.h"
#include "core/serial.h"
#include "core/transfer.h"
#include "platform/files.h"
#include "platform/serial_ports.h"
#include "tools/image/channel_text.h"
#include "tools/image/diff.h"
#include "tools/image/image_file.h"

namespace image_tool {

namespace {

namespace p = core::protocol;

// The number the port's operations are called with; the device is named by its path.
constexpr int PORT_NUMBER = 1;

// DONE leaves the switch by break, so the return after it also covers a value outside the enum.
// CANNOT_WRITE shares TROUBLE with a trace file that fails to start.
int status_of(core::JobEnd end) {
    switch (end) {
    case core::JobEnd::NOT_RESPONDING: return NOT_RESPONDING;
    case core::JobEnd::TIMEOUT: return TIMED_OUT;
    case core::JobEnd::CHECKSUM_ERROR: return CHECKSUM_FAILED;
    case core::JobEnd::DIFFERS: return DIFFERENT;
    case core::JobEnd::CANNOT_WRITE: return TROUBLE;
    case core::JobEnd::DONE: break;
    }
    return DONE;
}

// A dry run is a send's: a plan's other lines run as they are.
bool dry_send(const OnlineJob& job) { return job.dry_run && job.action == Action::SEND; }

// The word follows the dry run but the status does not: a dry send that ends in DIFFERS reads
// "would change" and still exits with DIFFERENT. The ends without a case here take core's word for
// the exchange.
std::string outcome_of(const OnlineJob& job, const core::JobResult& r) {
    switch (r.end) {
    case core::JobEnd::DIFFERS: return dry_send(job) ? "would change" : "differs";
    case core::JobEnd::CANNOT_WRITE: return "cannot write";
    case core::JobEnd::DONE: return dry_send(job) ? "alike" : "complete";
    default: return std::string(core::outcome_word(r.exchange));
    }
}

core::Job core_job(const OnlineJob& job, const JobInput& input) {
    core::Job j;
    j.action = job.action == Action::SEND ? core::JobAction::SEND
               : job.action == Action::VERIFY ? core::JobAction::VERIFY
                                              : core::JobAction::RECEIVE;
    j.device = job.device;
    if (input.image) j.image = *input.image;
    // Only a receive writes to job.file. For a send or verify it names the image already read, so
    // core gets no file name.
    if (job.action == Action::RECEIVE) j.file = job.file;
    j.backup = job.backup;
    j.backup_folder = job.backup_folder;
    j.read_first = job.backup_before_send;
    j.verify_after = job.verify_after;
    // Taken through dry_send, so a plan-wide dry_run does not reach core for a receive or verify.
    j.dry_run = dry_send(job);
    return j;
}

// The step's word on the progress.
std::string_view step_word(core::JobStep step) {
    switch (step) {
    case core::JobStep::SENDING: return "sending";
    case core::JobStep::VERIFYING: return "verifying";
    case core::JobStep::RECEIVING: break;
    }
    return "receiving";
}

// A port of the job's own, with its trace; false with the reason in result.
bool opened(const OnlineJob& job, core::SerialPort& port, JobResult& result) {
    auto fail = [&](int status, std::string outcome, std::string error) {
        result.status = status;
        result.outcome = std::move(outcome);
        result.errors.push_back(std::move(error));
        return false;
    };
    // Started before the device is opened, so a trace that cannot be written ends the job with the
    // port untouched.
    if (job.trace && !port.start_trace(*job.trace)) {
        return fail(TROUBLE, "bad trace", *job.trace + ": cannot write: " + platform::error_text(errno));
    }
    if (port.open_device(PORT_NUMBER, job.device, p::BAUD, p::DATA_BITS, p::PARITY, p::STOP_BITS) != 0) {
        return fail(NO_PORT, "cannot open", port.open_failure());
    }
    return true;
}

}  // namespace

std::string_view action_word(Action action) {
    switch (action) {
    case Action::SEND: return "send";
    case Action::VERIFY: return "verify";
    case Action::RECEIVE: break;
    }
    return "receive";
}

std::optional<Action> action_named(std::string_view word) {
    // Compares with action_word's own spellings, so the two directions cannot drift apart. The
    // match is exact: "Send" gives nullopt.
    for (const Action a : {Action::RECEIVE, Action::SEND, Action::VERIFY})
        if (action_word(a) == word) return a;
    return std::nullopt;
}

JobInput read_job_input(const OnlineJob& job) {
    JobInput input;
    // A receive reads no file, so it returns with neither image nor error.
    if (job.action == Action::RECEIVE) return input;
    const std::string path = file_to_read(job.file);
    const ReadResult r = read_image_file(path);
    if (std::string failure = read_failure(path, r); !failure.empty()) {
        input.error = std::move(failure);
        return input;
    }
    // A dry run and a verify send nothing.
    if (core::dual_tone_without_encode(r.image) && job.action == Action::SEND && !dry_send(job)) {
        input.error = path + ": dual tone decode is enabled and channel 1 has no encode tone; not sent";
        return input;
    }
    // What a Send of the file puts on the line, and so what the repeater holds after it.
    core::Image image = r.image;
    // Done for a verify too: compared with the unprepared file, any byte this step changes would
    // show up as a difference.
    core::prepare_for_send(image, job.multi);
    input.image = image;
    return input;
}

JobResult run_job(const OnlineJob& job, const JobInput& input, Progress& progress, const ChangesShown& shown,
                  platform::Machine* machine) {
    JobResult result;
    result.outcome = "complete";
    core::SerialPort port(machine);  // no machine: its waits are plain polls
    // Taken before the port is opened, so a failed opening also gets its time.
    const std::int64_t start = port.now_ms();
    if (opened(job, port, result)) {
        core::JobHooks hooks;
        // The hooks hold references to progress, shown and result, which all outlive the
        // core::run_job call below.
        hooks.transfer.progress = [&progress](int g) { progress.group(g); };
        hooks.step = [&progress](core::JobStep step) { progress.stage(step_word(step)); };
        hooks.before_send = [&](const core::Differences& changes) {
            const std::vector<std::string> lines = difference_lines(changes, job.edition);
            if (shown) shown(lines);
            else result.lines.insert(result.lines.end(), lines.begin(), lines.end());
        };
        const core::JobResult r = core::run_job(core_job(job, input), port, PORT_NUMBER, std::move(hooks));
        // Without a comparison there is no firmware line either. Where there is one, the firmware
        // comes ahead of the differences, and both follow any changes before_send has kept in the
        // result.
        if (r.verified) {
            result.lines.push_back("firmware (byte 7, not compared): " + firmware_text(r.verified->after(core::B_FIRMWARE)));
            const std::vector<std::string> lines = difference_lines(*r.verified, job.edition);
            result.lines.insert(result.lines.end(), lines.begin(), lines.end());
        }
        // A remote line that dropped says so first: it is why the exchange failed.
        if (r.exchange != core::Outcome::COMPLETE && port.connection_lost()) {
            result.errors.push_back(job.device + ": connection lost");
        }
        result.errors.insert(result.errors.end(), r.errors.begin(), r.errors.end());
        result.status = status_of(r.end);
        result.outcome = outcome_of(job, r);
    }
    result.seconds = static_cast<double>(port.now_ms() - start) / 1000.0;
    // Reached after a failed opening as well, so the progress always gets an ending. The flag is
    // true for any status but DONE, including a verify that found differences.
    progress.outcome(result.outcome, result.status != DONE);
    return result;
}

}  // namespace image_tool
