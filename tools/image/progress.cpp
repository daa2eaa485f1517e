#include "tools/image/progress.h"

#include <algorithm>

#include "core/protocol.h"
#include "platform/files.h"

namespace image_tool {

namespace {

constexpr int STANDARD_ERROR = 2;
constexpr int CELLS = core::protocol::GROUP_COUNT;

class BarProgress : public Progress {
public:
    explicit BarProgress(std::ostream& err) : err_(err) {}
    void stage(std::string_view what) override {
        end_line();
        what_ = what;
        draw(0);
    }
    void group(int g) override { draw(g + 1); }
    void outcome(std::string_view what, bool failed) override {
        if (failed) return end_line();
        if (open_) err_ << " " << what << "\n" << std::flush;
        else err_ << what << "\n" << std::flush;
        open_ = false;
    }

private:
    void draw(int cells) {
        std::string label = what_;
        label.resize(std::max<std::size_t>(label.size() + 1, 10), ' ');
        err_ << "\r" << label << bar_text(cells) << std::flush;
        open_ = true;
    }
    void end_line() {
        if (open_) err_ << "\n" << std::flush;
        open_ = false;
    }
    std::ostream& err_;
    std::string what_;
    bool open_ = false;
};

class LineProgress : public Progress {
public:
    LineProgress(std::ostream& err, bool quiet) : err_(err), quiet_(quiet) {}
    void stage(std::string_view what) override {
        if (!quiet_) err_ << what << "\n" << std::flush;
    }
    void group(int) override {}
    void outcome(std::string_view what, bool failed) override {
        if (!quiet_ && !failed) err_ << what << "\n" << std::flush;
    }

private:
    std::ostream& err_;
    bool quiet_;
};

}  // namespace

ProgressStyle progress_style(bool quiet) {
    if (quiet) return ProgressStyle::QUIET;
    return platform::is_terminal(STANDARD_ERROR) ? ProgressStyle::BAR : ProgressStyle::LINES;
}

std::unique_ptr<Progress> single_progress(ProgressStyle style, std::ostream& err) {
    if (style == ProgressStyle::BAR) return std::make_unique<BarProgress>(err);
    return std::make_unique<LineProgress>(err, style == ProgressStyle::QUIET);
}

std::string bar_text(int cells) {
    std::string bar = "[";
    for (int i = 0; i < CELLS; ++i) bar += i < cells ? "\u2588" : "\u2591";
    return bar + "]";
}

class Board::Row : public Progress {
public:
    Row(Board& board, int index) : board_(board), index_(index) {}
    void stage(std::string_view what) override {
        what_ = what;
        cells_ = 0;
        if (board_.style_ == ProgressStyle::BAR) redraw("");
        else if (board_.style_ == ProgressStyle::LINES) board_.line(index_, what);
    }
    void group(int g) override {
        cells_ = g + 1;
        if (board_.style_ == ProgressStyle::BAR) redraw("");
    }
    void outcome(std::string_view what, bool failed) override {
        if (board_.style_ == ProgressStyle::BAR) redraw(what);
        else if (board_.style_ == ProgressStyle::LINES || failed) board_.line(index_, what);
    }

private:
    void redraw(std::string_view end) {
        std::string text = what_;
        text.resize(10, ' ');
        board_.draw(index_, text + bar_text(cells_) + (end.empty() ? "" : " " + std::string(end)));
    }
    Board& board_;
    int index_;
    std::string what_ = "waiting";
    int cells_ = 0;
};

Board::Board(ProgressStyle style, std::ostream& err, std::vector<std::string> labels)
    : style_(style), err_(err), labels_(std::move(labels)) {
    for (const std::string& l : labels_) width_ = std::max(width_, l.size());
    if (style_ != ProgressStyle::BAR) return;
    // The rows first, so that each can be reached from the line below them.
    for (const std::string& l : labels_) err_ << l << std::string(width_ - l.size() + 2, ' ') << "waiting\n";
    err_ << std::flush;
}

std::unique_ptr<Progress> Board::row(int index) { return std::make_unique<Row>(*this, index); }

void Board::draw(int index, const std::string& text) {
    const std::string& label = labels_[static_cast<std::size_t>(index)];
    const std::size_t up = labels_.size() - static_cast<std::size_t>(index);
    std::lock_guard lock(mutex_);
    // Up to the row, over it, and back below the board.
    err_ << "\x1b[" << up << "A\r\x1b[2K" << label << std::string(width_ - label.size() + 2, ' ') << text << "\x1b["
         << up << "B\r" << std::flush;
}

void Board::line(int index, std::string_view text) {
    std::lock_guard lock(mutex_);
    err_ << labels_[static_cast<std::size_t>(index)] << ": " << text << "\n" << std::flush;
}

}  // namespace image_tool
