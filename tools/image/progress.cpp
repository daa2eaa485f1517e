/*
 * Turns stages, groups and outcomes into text on a stream: one bar, a log of lines, or a board
 * with a row for each device. State shared with the writer changes inside its update, and a
 * compose callback later turns it into bytes, skipping what is already drawn. A board's Row
 * formats its own text and hands it to show or line. Each constructor creates its writer last,
 * since the writer's thread may compose at once, and a Row must not outlive its Board.
 */
#include "tools/image/progress.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "core/protocol.h"
#include "platform/files.h"

namespace image_tool {

namespace {

constexpr int STANDARD_ERROR = 2;
constexpr int CELLS = core::protocol::GROUP_COUNT;

// The stage word in 10 columns, then the bar.
std::string stage_text(std::string_view what, int cells) {
    std::string text(what);
    // At least one blank parts the word from the bar: "sending" is filled from 7 to 10 columns, a
    // word of 12 grows to 13.
    text.resize(std::max<std::size_t>(text.size() + 1, 10), ' ');
    return text + bar_text(cells);
}

// One line redrawn in place; a stage that ends leaves its line and starts the next.
class BarProgress : public Progress {
public:
    explicit BarProgress(std::ostream& err) { writer_.emplace(descriptor_of(err), err, [this] { return compose(); }); }
    void stage(std::string_view what) override {
        writer_->update([&] {
            // The line of the stage before is closed while what_ and cells_ still describe it; set
            // earlier, it would end with the new stage's word.
            end_line("");
            what_ = what;
            cells_ = 0;
            open_ = true;
        });
    }
    void group(int g) override { writer_->update([&] { cells_ = g + 1; }); }
    void outcome(std::string_view what, bool failed) override {
        writer_->update([&] {
            if (failed) end_line("");
            else if (open_) end_line(" " + std::string(what));
            else ended_ += std::string(what) + "\n";
        });
    }

private:
    // Whatever was drawn of the line, it ends as it stands now.
    void end_line(const std::string& after) {
        if (!open_) return;
        const std::string text = stage_text(what_, cells_) + after;
        // Where the writer drew exactly this text, a newline is enough; otherwise the line is
        // first written over from its start.
        ended_ += (text == drawn_ ? "" : "\r" + text) + "\n";
        drawn_.clear();
        open_ = false;
    }
    std::string compose() {
        // Ended lines go out before the open one, which is then drawn on the fresh line below
        // them.
        std::string out = std::move(ended_);
        ended_.clear();
        if (!open_) return out;
        const std::string text = stage_text(what_, cells_);
        if (text != drawn_) out += "\r" + text;
        drawn_ = text;
        return out;
    }
    std::string what_, drawn_, ended_;
    int cells_ = 0;
    bool open_ = false;
    std::optional<ProgressWriter> writer_;  // last: its thread reads all above
};

class LineProgress : public Progress {
public:
    LineProgress(std::ostream& err, bool quiet) : quiet_(quiet) {
        writer_.emplace(descriptor_of(err), err, [this] { return std::exchange(log_, {}); });
    }
    void stage(std::string_view what) override {
        if (!quiet_) writer_->update([&] { log_ += std::string(what) + "\n"; });
    }
    void group(int) override {}
    void outcome(std::string_view what, bool failed) override {
        if (!quiet_ && !failed) writer_->update([&] { log_ += std::string(what) + "\n"; });
    }

private:
    bool quiet_;
    std::string log_;
    std::optional<ProgressWriter> writer_;  // last: its thread reads all above
};

}  // namespace

// Compares the object itself, so another stream that shares standard error's buffer still has no
// descriptor here.
int descriptor_of(const std::ostream& err) { return &err == &std::cerr ? STANDARD_ERROR : -1; }

ProgressStyle progress_style(bool quiet, const std::ostream& err) {
    if (quiet) return ProgressStyle::QUIET;
    const int fd = descriptor_of(err);
    return fd >= 0 && platform::is_terminal(fd) ? ProgressStyle::BAR : ProgressStyle::LINES;
}

std::unique_ptr<Progress> single_progress(ProgressStyle style, std::ostream& err) {
    if (style == ProgressStyle::BAR) return std::make_unique<BarProgress>(err);
    return std::make_unique<LineProgress>(err, style == ProgressStyle::QUIET);
}

// A count of 0 or less fills no cell and one past CELLS fills them all, so the width stays the
// same. Group 3 arrives here as 4 filled cells.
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
    // The cut falls only before a character's first byte: with n 3, "abcd" stops at its fourth
    // character, where seen is 3, and gives "abc".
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
    // One column more is dropped to make room for the ellipsis: 20 columns into 12 drops 9 and
    // keeps the last 11. The loop runs on past continuation bytes, so the kept part begins with a
    // whole character.
    std::size_t drop = columns_of(label) - width + 1;
    std::size_t at = 0;
    while (drop > 0 || !starts_character(label[at])) drop -= starts_character(label[at++]) ? 1 : 0;
    return "\u2026" + label.substr(at);
}

std::string ended_text(std::size_t ended, std::size_t failed) {
    return std::to_string(ended) + " ended" + (failed > 0 ? ", " + std::to_string(failed) + " failed" : "");
}

std::string count_line(std::size_t hidden, std::size_t ended, std::size_t failed) {
    return "and " + std::to_string(hidden) + " more running; " + ended_text(ended, failed);
}

// Cursor n lines up (n > 0: a count of 0 moves one line on a terminal).
std::string up(std::size_t n) { return "\x1b[" + std::to_string(n) + "A"; }
std::string down(std::size_t n) { return "\x1b[" + std::to_string(n) + "B"; }
// Erasing leaves the cursor in its column, hence the return to the line's start first.
const std::string ERASE_LINE = "\r\x1b[2K";

}  // namespace

platform::TerminalSize room_on_standard_error() {
    return platform::terminal_size(STANDARD_ERROR).value_or(platform::TerminalSize{});
}

// The word and cells are kept outside the board's lock, so one row must be moved by one thread at
// a time. Different rows may move at once, because show and line take the lock.
class Board::Row : public Progress {
public:
    Row(Board& board, std::size_t index) : board_(board), index_(index) {}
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
        if (board_.style_ == ProgressStyle::BAR) redraw(what, failed);
        else if (board_.style_ == ProgressStyle::LINES || failed) board_.line(index_, what);
    }

private:
    void redraw(std::string_view end, bool failed) {
        std::string text = what_;
        // Cut as well as padded, unlike in stage_text, so that the bars of all rows start in the
        // same column.
        text.resize(10, ' ');
        board_.show(index_, text + bar_text(cells_) + (end.empty() ? "" : " " + std::string(end)), !end.empty(), failed);
    }
    Board& board_;
    std::size_t index_;
    std::string what_ = "waiting";
    int cells_ = 0;
};

Board::Board(ProgressStyle style, std::ostream& err, std::vector<std::string> labels, platform::TerminalSize room)
    : style_(style), labels_(std::move(labels)), states_(labels_.size()) {
    if (style_ == ProgressStyle::BAR) {
        columns_ = static_cast<std::size_t>(std::max(room.columns - 1, 1));
        // The board and the line below it, where the cursor waits, stay on the screen.
        const std::size_t rows = static_cast<std::size_t>(std::max(room.rows - 1, 1));
        // With 24 terminal rows, 23 lines fit: 23 labels get a slot each, but 30 labels get only
        // 22, the last line going to the count.
        slots_ = labels_.size() <= rows ? labels_.size() : rows - 1;
        std::size_t widest = 0;
        for (const std::string& l : labels_) widest = std::max(widest, columns_of(l));
        // On 80 columns, columns_ is 79 and ROW_TEXT 43, which leaves 34 for a label after its two
        // blanks. The test keeps the unsigned subtraction from wrapping round.
        const std::size_t room_for_label = columns_ > ROW_TEXT + 2 ? columns_ - ROW_TEXT - 2 : 0;
        label_width_ = std::min(widest, std::max(NARROWEST_LABEL, room_for_label));
        // From here on no label is wider than label_width_, which row_line relies on when it
        // subtracts.
        for (std::string& l : labels_) l = clipped_label(l, label_width_);
        slot_of_.assign(labels_.size(), NONE);
        for (std::size_t s = 0; s < slots_; ++s) in_slot_.push_back(s), slot_of_[s] = s;
        next_unshown_ = running_shown_ = slots_;
        shown_.resize(slots_ + (taller() ? 1 : 0));
        marked_.assign(shown_.size(), false);
    }
    writer_.emplace(descriptor_of(err), err, [this] { return compose(); });
}

std::unique_ptr<Progress> Board::row(int index) { return std::make_unique<Row>(*this, static_cast<std::size_t>(index)); }

std::string Board::row_line(std::size_t index) const {
    const std::string& label = labels_[index];
    return first_columns(label + std::string(label_width_ - columns_of(label) + 2, ' ') + states_[index].text, columns_);
}

std::string Board::line_text(std::size_t line) const {
    // Rows that ended and running rows on the screen are taken from the total: of 30, with 3 ended
    // and 22 shown, 5 are hidden.
    if (line == slots_) return first_columns(count_line(labels_.size() - ended_ - running_shown_, ended_, failed_), columns_);
    return in_slot_[line] == NONE ? std::string() : row_line(in_slot_[line]);
}

void Board::mark(std::size_t line) {
    // A line waits in dirty_ once however often it changes, so a slow reader cannot make the list
    // outgrow the board.
    if (marked_[line]) return;
    marked_[line] = true;
    dirty_.push_back(line);
}

// The slot's row has ended: it makes room for the next row still running.
void Board::end_in_slot(std::size_t slot) {
    slot_of_[in_slot_[slot]] = NONE;
    in_slot_[slot] = NONE;
    // next_unshown_ only rises, past rows that ended without being shown, so a row enters a slot
    // at most once. With none left, the slot stays NONE and its line goes blank.
    --running_shown_;
    while (next_unshown_ < labels_.size() && states_[next_unshown_].ended) ++next_unshown_;
    if (next_unshown_ < labels_.size()) {
        in_slot_[slot] = next_unshown_;
        slot_of_[next_unshown_++] = slot;
        ++running_shown_;
    }
}

void Board::show(std::size_t index, std::string text, bool ended, bool failed) {
    writer_->update([&] {
        // Read before the state is overwritten; afterwards the test could not be true and no
        // ending would be counted.
        const bool ends = ended && !states_[index].ended;
        states_[index] = {std::move(text), ended, failed};
        if (!taller()) return mark(index);
        if (ends) {
            ++ended_;
            if (failed) ++failed_;
            // Line slots_ is the count, which changes even when the row that ended is not on the
            // screen.
            mark(slots_);
            if (slot_of_[index] != NONE) {
                const std::size_t slot = slot_of_[index];
                end_in_slot(slot);
                mark(slot);
            }
        } else if (slot_of_[index] != NONE) {
            mark(slot_of_[index]);
        }
    });
}

std::string Board::compose() {
    if (style_ != ProgressStyle::BAR) return std::exchange(log_, {});
    std::string out;
    if (!drawn_) {
        // The lines first, so that each can be reached from the line below them.
        for (std::size_t i = 0; i < shown_.size(); ++i) out += (shown_[i] = line_text(i)) + "\n";
        drawn_ = true;
    }
    for (const std::size_t i : dirty_) {
        marked_[i] = false;
        std::string text = line_text(i);
        // A row that changed and changed back, or was marked before the first drawing, costs no
        // bytes.
        if (text == shown_[i]) continue;
        // Up to the line, over it, and back below the board.
        const std::size_t n = shown_.size() - i;
        out += up(n) + ERASE_LINE + text + down(n) + "\r";
        shown_[i] = std::move(text);
    }
    dirty_.clear();
    return out;
}

// A board taller than the terminal ends with the count on its first line
// and below it the rows that failed, so nothing is left but what needs reading.
std::string Board::compact_end() {
    // Its text must follow that of a last compose, which leaves the board drawn and the cursor
    // below it; the writer's finish joins them in that order.
    if (style_ != ProgressStyle::BAR || !taller()) return {};
    std::vector<std::string> lines = {first_columns(ended_text(ended_, failed_), columns_)};
    for (std::size_t i = 0; i < labels_.size(); ++i)
        if (states_[i].failed) lines.push_back(row_line(i));
    const std::size_t board = shown_.size();
    std::string out = "\r" + up(board);
    // Goes over old and new lines alike: a board of 23 with 2 failures writes 3 lines and clears
    // 20, then the cursor goes 20 up to just below the text. With more failures than the board has
    // room for, the lines run on below it.
    for (std::size_t i = 0; i < std::max(board, lines.size()); ++i) out += ERASE_LINE + (i < lines.size() ? lines[i] : "") + "\n";
    if (board > lines.size()) out += up(board - lines.size());
    return out;
}

void Board::finish() {
    writer_->finish([this] { return compact_end(); });
}

void Board::line(std::size_t index, std::string_view text) {
    writer_->update([&] { log_ += labels_[index] + ": " + std::string(text) + "\n"; });
}

}  // namespace image_tool
