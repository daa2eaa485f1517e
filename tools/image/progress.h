// How far the exchanges on the serial lines have got, on standard error: a
// bar of the 16 groups for a person at a terminal, a line a stage for a log.
// What is shown is written by a writer of its own, so a terminal that stops
// reading never holds up an exchange.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_size.h"
#include "tools/image/progress_writer.h"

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

// The descriptor a stream writes to: standard error's for std::cerr, none
// (-1) for any other.
int descriptor_of(const std::ostream& err);

// BAR when err writes to a terminal.
ProgressStyle progress_style(bool quiet, const std::ostream& err);

// The progress of a single device. A failure is left to the caller, who
// names the device with it. Everything shown is out once the object is gone.
std::unique_ptr<Progress> single_progress(ProgressStyle style, std::ostream& err);

// "[████░░░░░░░░░░░░]" with cells filled.
std::string bar_text(int cells);

// The room the board has when standard error is a terminal.
platform::TerminalSize room_on_standard_error();

// One row a device: in BAR style the rows stay on the screen and each is
// redrawn where it stands, the board fitting the terminal (names clipped to
// its width; a plan taller than it shows rows still running and a count of
// the others, and ends with the count and the failed rows named at its
// top); otherwise a line a stage, named by the device. The rows may be moved
// from threads of their own; each move costs the rows it changes.
class Board {
public:
    Board(ProgressStyle style, std::ostream& err, std::vector<std::string> labels,
          platform::TerminalSize room = room_on_standard_error());
    std::unique_ptr<Progress> row(int index);
    // Writes what is left and the board's end, waiting for the reader; the
    // rows show nothing more.
    void finish();

private:
    class Row;
    struct State {
        std::string text = "waiting";
        bool ended = false, failed = false;
    };
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

    void show(std::size_t index, std::string text, bool ended, bool failed);
    void line(std::size_t index, std::string_view text);
    void end_in_slot(std::size_t slot);
    void mark(std::size_t line);
    bool taller() const { return slots_ < labels_.size(); }
    std::string line_text(std::size_t line) const;
    std::string row_line(std::size_t index) const;
    std::string compose();
    std::string compact_end();

    ProgressStyle style_;
    std::vector<std::string> labels_;  // in BAR style clipped to fit
    std::vector<State> states_;
    std::size_t label_width_ = 0;
    std::size_t columns_ = 0;  // of a line, short of the last column, where a terminal wraps
    std::size_t slots_ = 0;    // rows shown; when fewer than the labels, a count line follows
    // A taller plan keeps each running row in its slot until it ends; the
    // slot then takes the next row not yet shown.
    std::vector<std::size_t> in_slot_;  // the row each slot shows, or NONE
    std::vector<std::size_t> slot_of_;  // the slot each row is in, or NONE
    std::size_t next_unshown_ = 0, running_shown_ = 0;
    std::size_t ended_ = 0, failed_ = 0;
    bool drawn_ = false;               // the board's lines are out
    std::vector<std::string> shown_;   // each line of the board as written
    std::vector<std::size_t> dirty_;   // the lines changed since
    std::vector<bool> marked_;
    std::string log_;  // LINES and QUIET: the lines not yet written
    std::optional<ProgressWriter> writer_;  // last: its thread reads all above
};

}  // namespace image_tool
