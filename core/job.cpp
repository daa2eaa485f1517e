#include "core/job.h"

#include <cerrno>
#include <utility>

#include "core/backups.h"
#include "core/data_file.h"
#include "platform/files.h"

namespace core {

namespace {

JobEnd end_of(Outcome outcome) {
    switch (outcome) {
    case Outcome::NOT_RESPONDING: return JobEnd::NOT_RESPONDING;
    case Outcome::TIMEOUT: return JobEnd::TIMEOUT;
    case Outcome::CHECKSUM_ERROR: return JobEnd::CHECKSUM_ERROR;
    case Outcome::COMPLETE: break;
    }
    return JobEnd::DONE;
}

// The work of one job on its open port, exchange after exchange.
class Runner {
public:
    Runner(const Job& job, SerialPort& port, int port_number, JobHooks& hooks, JobResult& result)
        : job_(job), hooks_(hooks), result_(result), transfer_(port, port_number, hooks.transfer) {}

    // The repeater's image, when it came in whole with its checksum right.
    std::optional<Image> receive(JobStep step) {
        at(step);
        std::optional<Image> received;
        const Outcome outcome = exchanged(transfer_.receive(received));
        if (received) result_.received = received;
        if (outcome == Outcome::COMPLETE) return received;
        return std::nullopt;
    }

    bool send(const Image& image) {
        at(JobStep::SENDING);
        return exchanged(transfer_.send(image)) == Outcome::COMPLETE;
    }

    // Whole or nothing: a failed write leaves no file.
    bool store(const std::string& path, const Image& image) {
        if (store_image(path, image, true)) return true;
        return fail(JobEnd::CANNOT_WRITE, path + ": cannot write: " + platform::error_text(errno));
    }

    // Into the backup folder; a kept image that cannot be written there fails
    // the job only where it was to stand in for the repeater's own.
    bool keep(const Image& image, BackupKind kind) {
        std::string error;
        if (!keep_backup(job_.backup_folder, job_.device, image, kind, error).empty()) return true;
        if (kind == BackupKind::RECEIVED) {
            result_.errors.push_back(std::move(error));
            return true;
        }
        return fail(JobEnd::CANNOT_WRITE, std::move(error));
    }

    // Nothing goes to a repeater whose image could not be kept first; what it
    // held is then known, and what the send changes.
    bool read_before_send() {
        const bool into_file = job_.backup.has_value();
        if (!into_file && !job_.read_first && !job_.dry_run) return true;
        const auto old = receive(JobStep::RECEIVING);
        const bool kept = old && (!into_file || store(*job_.backup, *old)) && (!job_.read_first || keep(*old, BackupKind::BEFORE_SEND));
        if (!kept) {
            // One line says it all: a failed read's own outcome goes into it.
            result_.errors.push_back(job_.device + ": not sent: the repeater's own image was not read and kept first" +
                                     (old ? "" : " (" + std::string(outcome_word(result_.exchange)) + ")"));
            return false;
        }
        result_.changes = differences(*old, job_.image);
        if (hooks_.before_send) hooks_.before_send(*result_.changes);
        return true;
    }

    void compare(const Image& expected, const Image& held) {
        result_.verified = differences(expected, held);
        if (!result_.verified->alike()) result_.end = JobEnd::DIFFERS;
    }

private:
    void at(JobStep step) {
        if (hooks_.step) hooks_.step(step);
    }
    Outcome exchanged(Outcome outcome) {
        result_.exchange = outcome;
        result_.end = end_of(outcome);
        return outcome;
    }
    bool fail(JobEnd end, std::string error) {
        result_.end = end;
        result_.errors.push_back(std::move(error));
        return false;
    }

    const Job& job_;
    JobHooks& hooks_;
    JobResult& result_;
    Transfer transfer_;
};

}  // namespace

std::string_view outcome_word(Outcome outcome) {
    switch (outcome) {
    case Outcome::NOT_RESPONDING: return "not responding";
    case Outcome::TIMEOUT: return "time-out";
    case Outcome::CHECKSUM_ERROR: return "checksum error";
    case Outcome::COMPLETE: break;
    }
    return "complete";
}

JobResult run_job(const Job& job, SerialPort& port, int port_number, JobHooks hooks) {
    if (!hooks.transfer.pause) hooks.transfer.pause = [&port](int ms) { port.pause(ms); };
    JobResult result;
    const std::int64_t start = port.now_ms();
    Runner run(job, port, port_number, hooks, result);
    [&] {
        switch (job.action) {
        case JobAction::RECEIVE:
            if (const auto image = run.receive(JobStep::RECEIVING); image && (job.file.empty() || run.store(job.file, *image)))
                run.keep(*image, BackupKind::RECEIVED);
            return;
        case JobAction::VERIFY:
            if (const auto held = run.receive(JobStep::VERIFYING)) run.compare(job.image, *held);
            return;
        case JobAction::SEND:
            if (!run.read_before_send()) return;
            if (job.dry_run) {
                if (!result.changes->alike()) result.end = JobEnd::DIFFERS;
                return;
            }
            if (!run.send(job.image) || !job.verify_after) return;
            if (const auto held = run.receive(JobStep::VERIFYING)) run.compare(job.image, *held);
            return;
        }
    }();
    result.ms = port.now_ms() - start;
    return result;
}

}  // namespace core
