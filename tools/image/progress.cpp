/*
 * Shows how far exchanges have got, for a single device or for several on a board. Callers report
 * stages, groups and an outcome through the Progress interface, and the style chosen beforehand
 * decides what reaches the stream. On a board, each row keeps its own stage and cell count and
 * passes finished text to the board, which stores it, rebuilds its lines and rewrites those that
 * changed. Reports from rows go through the board's mutex, so they may come from different
 * threads, and the board must outlive its rows.
 */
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
        // The bar of the stage before stays on its own line and the new one starts below it.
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
        // "receiving" is padded from 9 to 10 columns; a longer word gets one blank, so the bar
        // never touches it. Redraws within a stage keep the same width, so a carriage return is
        // enough to cover the old text.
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
    // True while the cursor stands behind a bar, so a line break is still owed.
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
    // Judged by the descriptor itself, not by the stream that the progress is later given.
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

namespace {

// The stage word, the bar and an outcome after the label.
constexpr std::size_t ROW_TEXT = 10 + 2 + CELLS + 15;
constexpr std::size_t NARROWEST_LABEL = 12;

// UTF-8 text takes a column a character.
bool starts_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

std::size_t columns_of(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), starts_character));
}

// The text up to the character that would take column n + 1.
std::string first_columns(std::string_view text, std::size_t n) {
    // Counts the characters begun. With n = 3 the fourth start byte finds 3 here and the cut falls
    // before it, so the third character keeps all its bytes.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (starts_character(text[i]) && seen++ == n) return std::string(text.substr(0, i));
    return std::string(text);
}

// A device's name in at most width columns: its end tells devices apart
// (ttyUSB0, ttyUSB1, ...-port0), and no control byte reaches the terminal.
std::string clipped_label(std::string_view name, std::size_t width) {
    std::string label;
    for (const char c : name) label += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    if (columns_of(label) <= width) return label;
    // One column more than the excess goes, to make room for the ellipsis: 12 columns into a width
    // of 8 drop 5, and 7 remain behind it. The loop then also passes the continuation bytes of the
    // last character dropped.
    std::size_t drop = columns_of(label) - width + 1;
    std::size_t at = 0;
    while (drop > 0 || !starts_character(label[at])) drop -= starts_character(label[at++]) ? 1 : 0;
    return "\u2026" + label.substr(at);
}

std::string count_line(std::size_t hidden, std::size_t ended, std::size_t failed) {
    std::string text = "and " + std::to_string(hidden) + " more running; " + std::to_string(ended) + " ended";
    if (failed > 0) text += ", " + std::to_string(failed) + " failed";
    return text;
}

}  // namespace

platform::TerminalSize room_on_standard_error() { return platform::terminal_size(STANDARD_ERROR).value_or(platform::TerminalSize{}); }

class Board::Row : public Progress {
public:
    Row(Board& board, int index) : board_(board), index_(index) {}
    void stage(std::string_view what) override {
        what_ = what;
        cells_ = 0;
        if (board_.style_ == ProgressStyle::BAR) redraw("", false);
        else if (board_.style_ == ProgressStyle::LINES) board_.line(index_, what);
    }
    void group(int g) override {
        cells_ = g + 1;
        if (board_.style_ == ProgressStyle::BAR) redraw("", false);
    }
    void outcome(std::string_view what, bool failed) override {
        // QUIET still lets a failure through, since the board names the device itself.
        if (board_.style_ == ProgressStyle::BAR) redraw(what, failed);
        else if (board_.style_ == ProgressStyle::LINES || failed) board_.line(index_, what);
    }

private:
    void redraw(std::string_view end, bool failed) {
        std::string text = what_;
        // Exactly 10 columns, cutting a longer word, so that the bars of all rows line up.
        text.resize(10, ' ');
        // An empty end marks the row as still running, which decides whether it keeps a slot on a
        // crowded board.
        board_.show(index_, text + bar_text(cells_) + (end.empty() ? "" : " " + std::string(end)), !end.empty(), failed);
    }
    Board& board_;
    int index_;
    std::string what_ = "waiting";
    int cells_ = 0;
};

// labels_ is declared before states_, so it is already filled when its size sets the number of
// states. Outside BAR style the labels stay whole and nothing is drawn here.
Board::Board(ProgressStyle style, std::ostream& err, std::vector<std::string> labels, platform::TerminalSize room)
    : style_(style), err_(err), labels_(std::move(labels)), states_(labels_.size()) {
    if (style_ != ProgressStyle::BAR) return;
    columns_ = static_cast<std::size_t>(std::max(room.columns - 1, 1));
    // The board and the line below it, where the cursor waits, stay on the screen.
    const std::size_t rows = static_cast<std::size_t>(std::max(room.rows - 1, 1));
    // On a terminal of 24 rows, 23 labels all fit, while 30 get 22 slots and the count line.
    slots_ = labels_.size() <= rows ? labels_.size() : rows - 1;
    std::size_t widest = 0;
    for (const std::string& l : labels_) widest = std::max(widest, columns_of(l));
    // The test keeps the unsigned subtraction from wrapping on a narrow terminal. There the label
    // may still take NARROWEST_LABEL columns, and row_line cuts the end of the row instead.
    const std::size_t room_for_label = columns_ > ROW_TEXT + 2 ? columns_ - ROW_TEXT - 2 : 0;
    label_width_ = std::min(widest, std::max(NARROWEST_LABEL, room_for_label));
    for (std::string& l : labels_) l = clipped_label(l, label_width_);
    // The lines first, so that each can be reached from the line below them.
    shown_ = board_lines();
    for (const std::string& l : shown_) err_ << l << "\n";
    err_ << std::flush;
}

// The index is not checked: it must be from 0 to one less than the number of labels.
std::unique_ptr<Progress> Board::row(int index) { return std::make_unique<Row>(*this, index); }

std::string Board::row_line(std::size_t index) const {
    const std::string& label = labels_[index];
    // Padding goes by columns, as a label may hold characters of several bytes. Clipping left none
    // wider than label_width_, so the difference cannot wrap.
    return first_columns(label + std::string(label_width_ - columns_of(label) + 2, ' ') + states_[index].text, columns_);
}

std::vector<std::string> Board::board_lines() const {
    std::vector<std::string> lines;
    if (slots_ == labels_.size()) {
        for (std::size_t i = 0; i < labels_.size(); ++i) lines.push_back(row_line(i));
        return lines;
    }
    // With 30 labels, 22 slots and 5 ended, one of them failed, 25 still run and 3 find no slot:
    // "and 3 more running; 5 ended, 1 failed".
    std::size_t hidden = 0, ended = 0, failed = 0;
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        if (states_[i].ended) {
            ++ended;
            if (states_[i].failed) ++failed;
        } else if (lines.size() < slots_) {
            lines.push_back(row_line(i));
        } else {
            ++hidden;
        }
    }
    // The number of lines must never change, because show compares them with shown_ by position
    // and counts its cursor moves from it.
    lines.resize(slots_);  // a slot no running row needs stands empty
    lines.push_back(first_columns(count_line(hidden, ended, failed), columns_));
    return lines;
}

void Board::show(int index, std::string text, bool ended, bool failed) {
    // Held until the write is done, so that the cursor moves of two rows cannot mix and shown_
    // matches the screen.
    std::lock_guard lock(mutex_);
    states_[static_cast<std::size_t>(index)] = {std::move(text), ended, failed};
    const std::vector<std::string> lines = board_lines();
    // Moves start from the line below the board: of 3 lines, index 0 is 3 up. Each line is erased
    // before it is written, as the new text may be shorter.
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == shown_[i]) continue;
        // Up to the line, over it, and back below the board.
        const std::string up = std::to_string(lines.size() - i);
        out += "\x1b[" + up + "A\r\x1b[2K" + lines[i] + "\x1b[" + up + "B\r";
        shown_[i] = lines[i];
    }
    err_ << out << std::flush;
}

void Board::line(int index, std::string_view text) {
    std::lock_guard lock(mutex_);
    err_ << labels_[static_cast<std::size_t>(index)] << ": " << text << "\n" << std::flush;
}

}  // namespace image_tool
