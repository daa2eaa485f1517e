// One device's work as the companion gives it to the job runner in core:
// what a command line or a line of a plan asks, the file it reads first, and
// the outcome in the companion's words and exit statuses.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/image.h"
#include "tools/image/edition.h"
#include "tools/image/exit_status.h"
#include "tools/image/progress.h"

namespace platform {
class Machine;
}

namespace image_tool {

enum class Action { RECEIVE, SEND, VERIFY };
std::string_view action_word(Action action);
std::optional<Action> action_named(std::string_view word);

struct OnlineJob {
    Action action = Action::RECEIVE;
    std::string device;  // the serial device's path
    std::string file;    // OUT of a receive, the image of a send or verify
    bool multi = false;  // the multi-channel edition's channel count goes in byte 2
    std::optional<std::string> backup;  // send: the repeater's image first, into this file
    std::string backup_folder;          // where images received and replaced are kept
    bool backup_before_send = true;     // send: the repeater's image first, into the folder
    bool verify_after = false;          // send: read back and compare
    bool dry_run = false;               // send: read first and list what would change; nothing goes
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

// Where a send's changes go as soon as they are known: a single command
// shows them before the image goes; a fleet keeps them for after its board.
using ChangesShown = std::function<void(const std::vector<std::string>& lines)>;

// Runs the job on a port of its own, its waits on machine's pump when one is
// given; only the progress (and a send's changes, to shown) go out meanwhile.
JobResult run_job(const OnlineJob& job, const JobInput& input, Progress& progress, const ChangesShown& shown = {},
                  platform::Machine* machine = nullptr);

}  // namespace image_tool
