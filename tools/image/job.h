// One job on one serial line: a receive, a send or a verify, each exchange
// after another through the program's own exchange in core, with its
// backups and its progress. The commands and a fleet's lines run it alike.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/image.h"
#include "tools/image/edition.h"
#include "tools/image/exit_status.h"
#include "tools/image/progress.h"

namespace image_tool {

enum class Action { RECEIVE, SEND, VERIFY };
std::string_view action_word(Action action);
std::optional<Action> action_named(std::string_view word);

// One device's work, as a command line or a line of a plan gives it.
struct OnlineJob {
    Action action = Action::RECEIVE;
    std::string device;  // the serial device's path
    std::string file;    // OUT of a receive, the image of a send or verify
    bool multi = false;  // the multi-channel edition's channel count goes in byte 2
    std::optional<std::string> backup;  // send: the repeater's image first, into this file
    std::string backup_folder;          // where images received and replaced are kept
    bool backup_before_send = true;     // send: the repeater's image first, into the folder
    bool verify_after = false;          // send: read back and compare
    std::optional<std::string> trace;   // the serial trace into this file
    Edition edition = Edition::STANDARD;  // the words of the differences
};

// What a job reads before any port is touched: the image of a send or a
// verify as a Send puts it on the line, or why there is none.
struct JobInput {
    std::optional<core::Image> image;
    std::string error;
};
JobInput read_job_input(const OnlineJob& job);

struct JobResult {
    int status = DONE;
    std::string outcome;              // "complete", "not responding", ...
    double seconds = 0;               // from the port's opening to the end
    std::vector<std::string> lines;   // for standard output: the firmware, the differences
    std::vector<std::string> errors;  // for standard error: a file or the port that failed
};

// Runs the job on a port of its own; only the progress is shown meanwhile.
JobResult run_job(const OnlineJob& job, const JobInput& input, Progress& progress);

// The differences a verify reports between the image expected and the one
// the repeater holds: every byte the checksum covers, in the words of diff,
// then the checksum. The firmware byte is the repeater's own and not compared.
std::vector<std::string> verify_differences(const core::Image& expected, const core::Image& held, Edition edition);

}  // namespace image_tool
