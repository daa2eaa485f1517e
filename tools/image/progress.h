// How far the exchanges on the serial lines have got, on standard error: a
// bar of the 16 groups for a person at a terminal, a line a stage for a log.
#pragma once
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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

// One row a device: in BAR style the rows stay on the screen and each is
// redrawn where it stands; otherwise a line a stage, named by the device.
// The rows may be moved from threads of their own.
class Board {
public:
    Board(ProgressStyle style, std::ostream& err, std::vector<std::string> labels);
    std::unique_ptr<Progress> row(int index);

private:
    class Row;
    void draw(int index, const std::string& text);
    void line(int index, std::string_view text);

    ProgressStyle style_;
    std::ostream& err_;
    std::vector<std::string> labels_;
    std::size_t width_ = 0;  // of the widest label
    std::mutex mutex_;
};

}  // namespace image_tool
