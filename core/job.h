// One job on one serial line: a receive, a send or a verify, each exchange
// after another on the port and clock it is given, with the backups kept and
// the progress shown through hooks. The program's Receive, the companion's
// commands and its fleets run it alike.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/differences.h"
#include "core/image.h"
#include "core/serial.h"
#include "core/transfer.h"

namespace core {

enum class JobAction { RECEIVE, SEND, VERIFY };

struct Job {
    JobAction action = JobAction::RECEIVE;
    std::string device;  // names the backups
    Image image;         // of a send or a verify: as a Send puts it on the line
    std::string file;    // a receive's: written whole once it came in sound; empty for none
    std::optional<std::string> backup;  // send: the repeater's image first, into this file
    std::string backup_folder;          // where images received and replaced are kept
    bool read_first = true;             // send: the repeater's image first, into the folder
    bool verify_after = false;          // send: read back and compare
    bool dry_run = false;               // send: read first and compare; nothing goes
};

// The exchanges a job runs, in order.
enum class JobStep { RECEIVING, SENDING, VERIFYING };

struct JobHooks {
    TransferHooks transfer;  // an empty pause waits on the port's clock
    std::function<void(JobStep step)> step;
    // What a send will change on the repeater, once read and before it goes.
    std::function<void(const Differences& changes)> before_send;
};

// How a job ended: an exchange's outcome, or what came after it.
enum class JobEnd { DONE, NOT_RESPONDING, TIMEOUT, CHECKSUM_ERROR, DIFFERS, CANNOT_WRITE };

struct JobResult {
    JobEnd end = JobEnd::DONE;
    Outcome exchange = Outcome::COMPLETE;  // of the last exchange run
    std::optional<Image> received;  // the last image that came in whole, its checksum right or not
    std::optional<Differences> changes;   // send: the repeater's image against the one sent
    std::optional<Differences> verified;  // verify: the image expected against the one held
    std::vector<std::string> errors;      // a file that could not be written, a backup not kept
    std::int64_t ms = 0;                  // on the port's clock
};

// "complete", "not responding", "time-out", "checksum error".
std::string_view outcome_word(Outcome outcome);

// Runs the job on the open port.
JobResult run_job(const Job& job, SerialPort& port, int port_number, JobHooks hooks);

}  // namespace core
