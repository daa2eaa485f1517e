// How far the exchanges on the serial lines have got, on standard error: a
// bar of the 16 groups for a person at a terminal, a line a stage for a log.
#pragma once
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_size.h"

namespace image_tool {

// What one device's work has got to.
class Progress {
public:
    virtual ~Progress() = default;
    // "receiving", "sending", "verifying": a new exchange begins.
    virtual void stage(std::string_view what) = 0;
    // Group g (0 to 15) of the exchange is going or has come in.
    virtual void group(int g) = 0;
    // How the work ended, in words; failed when it did not do what was asked.
    virtual void outcome(std::string_view what, bool failed) = 0;
};

// BAR redraws in place (a terminal), LINES writes a line a stage, QUIET
// writes nothing but a failure's outcome.
enum class ProgressStyle { BAR, LINES, QUIET };

// BAR when standard error is a terminal.
ProgressStyle progress_style(bool quiet);

// The progress of a single device. A failure is left to the caller, who
// names the device with it.
std::unique_ptr<Progress> single_progress(ProgressStyle style, std::ostream& err);

// "[████░░░░░░░░░░░░]" with cells filled.
std::string bar_text(int cells);

// The room the board has when standard error is a terminal.
platform::TerminalSize room_on_standard_error();

// One row a device: in BAR style the rows stay on the screen and each is
// redrawn where it stands, the board fitting the terminal (names clipped to
// its width; a plan taller than it shows the rows still running and a count
// of the others); otherwise a line a stage, named by the device. The rows may
// be moved from threads of their own.
class Board {
public:
    Board(ProgressStyle style, std::ostream& err, std::vector<std::string> labels,
          platform::TerminalSize room = room_on_standard_error());
    std::unique_ptr<Progress> row(int index);

private:
    class Row;
    struct State {
        std::string text = "waiting";
        bool ended = false, failed = false;
    };
    void show(int index, std::string text, bool ended, bool failed);
    void line(int index, std::string_view text);
    std::vector<std::string> board_lines() const;
    std::string row_line(std::size_t index) const;

    ProgressStyle style_;
    std::ostream& err_;
    std::vector<std::string> labels_;  // in BAR style clipped to fit
    std::vector<State> states_;
    std::vector<std::string> shown_;  // each line of the board as it stands
    std::size_t label_width_ = 0;
    std::size_t columns_ = 0;  // of a line, short of the last column, where a terminal wraps
    std::size_t slots_ = 0;    // rows shown; when fewer than the labels, a count line follows
    std::mutex mutex_;
};

}  // namespace image_tool
