/*
 * Carries out one receive, send or verify with a repeater on a serial port. read_job_input first
 * turns the job's file into the image to send or compare; run_job then opens the port and takes
 * the exchanges in order through a Runner. The Runner's steps share one JobResult: a step that
 * fails records status, outcome and error there and returns false or nothing, which stops the
 * steps after it. For a send or verify, run_job needs an input that holds an image, so an input
 * with an error must not reach it.
 */
#include "tools/image/job.h"

#include <cerrno>

#include "core/data_file.h"
#include "core/protocol.h"
#include "core/serial.h"
#include "core/transfer.h"
#include "platform/files.h"
#include "platform/serial_device.h"
#include "platform/serial_ports.h"
#include "platform/system_clock.h"
#include "tools/image/backups.h"
#include "tools/image/channel_text.h"
#include "tools/image/cli.h"
#include "tools/image/diff.h"
#include "tools/image/image_file.h"

namespace image_tool {

namespace {

namespace p = core::protocol;

// The number the port's operations are called with; the device is named by its path.
constexpr int PORT_NUMBER = 1;

// The cases name every outcome and there is no default; a value without a case of its own would
// read as "complete".
std::string outcome_word(core::Outcome outcome) {
    switch (outcome) {
    case core::Outcome::NOT_RESPONDING: return "not responding";
    case core::Outcome::TIMEOUT: return "time-out";
    case core::Outcome::CHECKSUM_ERROR: return "checksum error";
    case core::Outcome::COMPLETE: break;
    }
    return "complete";
}

// Runs parallel to outcome_word: a new outcome needs a case in both, or it would end the job as
// DONE.
int status_of(core::Outcome outcome) {
    switch (outcome) {
    case core::Outcome::NOT_RESPONDING: return NOT_RESPONDING;
    case core::Outcome::TIMEOUT: return TIMED_OUT;
    case core::Outcome::CHECKSUM_ERROR: return CHECKSUM_FAILED;
    case core::Outcome::COMPLETE: break;
    }
    return DONE;
}

// The work of one job on its open port, exchange after exchange.
class Runner {
public:
    // hooks() is called while the Runner is still being built; its progress hook keeps this
    // pointer, so a Runner must stay where it was made and not be copied or moved.
    Runner(const OnlineJob& job, Progress& progress, JobResult& result)
        : job_(job), progress_(progress), result_(result), transfer_(port_, PORT_NUMBER, hooks()) {}

    bool open() {
        // The trace starts before the device is opened, so a trace file that cannot be written
        // ends the job with the port untouched.
        if (job_.trace && !port_.start_trace(*job_.trace)) {
            return fail(TROUBLE, "bad trace", *job_.trace + ": cannot write: " + platform::error_text(errno));
        }
        if (port_.open_device(PORT_NUMBER, job_.device, p::BAUD, p::DATA_BITS, p::PARITY, p::STOP_BITS) != 0) {
            return fail(NO_PORT, "cannot open", port_.open_failure());
        }
        return true;
    }

    // The repeater's image, when it came in whole with its checksum right.
    std::optional<core::Image> receive(std::string_view stage) {
        // The stage is a parameter because the same read serves a plain receive, the backup before
        // a send and the check after one.
        progress_.stage(stage);
        std::optional<core::Image> received;
        const core::Outcome outcome = transfer_.receive(received);
        if (outcome == core::Outcome::COMPLETE) return received;
        ended(outcome);
        return std::nullopt;
    }

    bool send(const core::Image& image) {
        progress_.stage("sending");
        const core::Outcome outcome = transfer_.send(image);
        if (outcome == core::Outcome::COMPLETE) return true;
        ended(outcome);
        return false;
    }

    // Whole or nothing: a failed write leaves no file.
    bool store(const std::string& path, const core::Image& image) {
        // The last argument is force: an existing file at path is replaced without asking.
        if (core::store_image(path, image, true)) return true;
        return fail(TROUBLE, "cannot write", path + ": cannot write: " + platform::error_text(errno));
    }

    // Into the backup folder; a kept image that cannot be written there fails
    // the job only where it was to stand in for the repeater's own.
    bool keep(const core::Image& image, bool required) {
        std::string error;
        // keep_backup answers with a non-empty string on success; an empty one means failure, with
        // the reason in error.
        if (!keep_backup(job_.backup_folder, job_.device, image, error).empty()) return true;
        if (!required) {
            // The error is listed but status and outcome stay as they were, so a receive whose
            // file was stored still counts as complete.
            result_.errors.push_back(std::move(error));
            return true;
        }
        return fail(TROUBLE, "cannot write", std::move(error));
    }

    // Nothing goes to a repeater whose image could not be kept first.
    bool keep_before_send() {
        const bool into_file = job_.backup.has_value();
        if (!into_file && !job_.backup_before_send) return true;
        // One read serves both places. The && chain runs in order and stops at the first failure:
        // read, then the named file, then the backup folder.
        const auto old = receive("receiving");
        const bool kept = old && (!into_file || store(*job_.backup, *old)) &&
                          (!job_.backup_before_send || keep(*old, true));
        // One line says it all: a failed read's own outcome goes into it.
        if (!kept) {
            // Status and outcome were already set by the step that failed, so only a line is
            // added. After a failed read it ends in that outcome, such as "(time-out)"; after a
            // failed write the reason already stands in a line of its own.
            result_.errors.push_back(job_.device + ": not sent: the repeater's own image was not read and kept first" +
                                     (old ? "" : " (" + result_.outcome + ")"));
        }
        return kept;
    }

    void compare(const core::Image& expected, const core::Image& held) {
        // Told even when the images agree, since the comparison itself leaves this byte out.
        result_.lines.push_back("firmware (byte 7, not compared): " + firmware_text(held(core::B_FIRMWARE)));
        const std::vector<std::string> lines = verify_differences(expected, held, job_.edition);
        result_.lines.insert(result_.lines.end(), lines.begin(), lines.end());
        // The error text is empty because the lines just added already say what differs; only
        // status and outcome change.
        if (!lines.empty()) fail(DIFFERENT, "differs", {});
    }

private:
    core::TransferHooks hooks() {
        core::TransferHooks h;
        h.progress = [this](int g) { progress_.group(g); };
        // Without a machine the pauses are plain sleeps.
        h.pause = [](int ms) { platform::sleep_ms(ms); };
        return h;
    }
    void ended(core::Outcome outcome) {
        // Only a lost connection adds an error line; otherwise the outcome word alone tells what
        // happened.
        fail(status_of(outcome), outcome_word(outcome), port_.connection_lost() ? job_.device + ": connection lost" : "");
    }
    // Returns false in every case so that a caller can fail and return in one statement. A later
    // call replaces status and outcome, while error lines add up.
    bool fail(int status, std::string outcome, std::string error) {
        result_.status = status;
        result_.outcome = std::move(outcome);
        if (!error.empty()) result_.errors.push_back(std::move(error));
        return false;
    }

    const OnlineJob& job_;
    Progress& progress_;
    JobResult& result_;
    // Must be declared before transfer_, which is built with it: members are built in the order of
    // declaration and destroyed in reverse.
    core::SerialPort port_;  // no machine: its waits are plain polls
    core::Transfer transfer_;
};

}  // namespace

std::string_view action_word(Action action) {
    switch (action) {
    case Action::SEND: return "send";
    case Action::VERIFY: return "verify";
    case Action::RECEIVE: break;
    }
    return "receive";
}

// Compares with action_word, so each word is spelled in one place. The match is exact: "send" is
// found, "Send" is not. A new action must also join this list.
std::optional<Action> action_named(std::string_view word) {
    for (const Action a : {Action::RECEIVE, Action::SEND, Action::VERIFY})
        if (action_word(a) == word) return a;
    return std::nullopt;
}

JobInput read_job_input(const OnlineJob& job) {
    JobInput input;
    // For a receive the file is where the image will go, so it is not read and the input stays
    // without image or error.
    if (job.action == Action::RECEIVE) return input;
    const std::string path = file_to_read(job.file);
    const ReadResult r = read_image_file(path);
    if (std::string failure = read_failure(path, r); !failure.empty()) {
        input.error = std::move(failure);
        return input;
    }
    if (core::dual_tone_without_encode(r.image)) {
        input.error = path + ": dual tone decode is enabled and channel 1 has no encode tone; not sent";
        if (job.action == Action::SEND) return input;
        input.error.clear();  // a verify sends nothing
    }
    // What a Send of the file puts on the line, and so what the repeater holds after it.
    core::Image image = r.image;
    // The prepared copy, not the file's raw bytes, is what a verify compares with; otherwise
    // changes made by this preparation would show up as differences.
    core::prepare_for_send(image, job.multi);
    input.image = image;
    return input;
}

std::vector<std::string> verify_differences(const core::Image& expected, const core::Image& held, Edition edition) {
    // Firmware and checksum are overwritten in a copy with the expected values, so
    // image_differences finds nothing to say about them. The checksum is then compared on its own
    // from the untouched held image: 17 expected and 18 held give "checksum: 17 -> 18". A
    // different firmware byte alone gives no line.
    core::Image covered = held;
    covered(core::B_FIRMWARE) = expected(core::B_FIRMWARE);
    covered(core::B_CHECKSUM) = expected(core::B_CHECKSUM);
    std::vector<std::string> lines = image_differences(expected, covered, edition);
    if (held(core::B_CHECKSUM) != expected(core::B_CHECKSUM)) {
        lines.push_back("checksum: " + std::to_string(expected(core::B_CHECKSUM)) + " -> " +
                        std::to_string(held(core::B_CHECKSUM)));
    }
    return lines;
}

JobResult run_job(const OnlineJob& job, const JobInput& input, Progress& progress) {
    JobResult result;
    // Set before any step runs, because only a failure writes an outcome; success leaves this word
    // in place.
    result.outcome = "complete";
    const std::int64_t start = platform::monotonic_now_ms();
    Runner run(job, progress, result);
    // The steps run in a lambda called at once, so that each return leaves only the steps, and the
    // time and the final outcome below are still recorded.
    [&] {
        if (!run.open()) return;
        switch (job.action) {
        case Action::RECEIVE:
            // The backup copy is made only after the job's own file is stored, and is not required
            // here: losing it does not fail the receive.
            if (const auto image = run.receive("receiving"); image && run.store(job.file, *image)) run.keep(*image, false);
            return;
        case Action::VERIFY:
            if (const auto held = run.receive("verifying")) run.compare(*input.image, *held);
            return;
        case Action::SEND:
            if (!run.keep_before_send()) return;
            // A failed send skips the verify, so its outcome is not replaced by that of a further
            // read. If the send succeeds and the read after it fails, the job ends with the read's
            // failure although the image was sent.
            if (!run.send(*input.image) || !job.verify_after) return;
            if (const auto held = run.receive("verifying")) run.compare(*input.image, *held);
            return;
        }
    }();
    // Milliseconds to seconds: 1500 becomes 1.5. The time covers opening the port and any backup
    // or verify, not just the transfer.
    result.seconds = static_cast<double>(platform::monotonic_now_ms() - start) / 1000.0;
    progress.outcome(result.outcome, result.status != DONE);
    return result;
}

}  // namespace image_tool
