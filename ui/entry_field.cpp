// The entry field: the edit buffer under its picture, and the console's entry.
#include "ui/entry_field.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/letters.h"
#include "ui/console.h"
#include "ui/keys.h"

namespace ui {

namespace {

// Turns a value into a fixed-width buffer under a mask, edits it key by key, and reads it back as
// a value. Console::get runs the loop: it draws the buffer, waits for a key, then stores the
// field, goes back to an earlier value or hands the key to the editor. The mask stays as the
// constructor made it and the buffer has its length, so a position means the same in both. Only
// start() sets the first-key flag, with the cursor on the first position.
constexpr char FREE = 'X';       // any character (the field of a text without a mask)
constexpr char DIGIT = '9';
constexpr char YES_NO = 'Y';
constexpr std::string_view NUMBER_MASK = "9999999999";  // a number without a mask

// Width and decimals both come from the mask, so the point lands where the mask has it: 12.5 under
// "999.99" prints as " 12.50".
std::string format_number(double n, std::string_view mask) {
    const auto dot = mask.find('.');
    const int decimals = dot == std::string_view::npos
                             ? 0
                             : static_cast<int>(std::count(mask.begin() + static_cast<long>(dot), mask.end(), DIGIT));
    const int width = static_cast<int>(mask.size());
    char text[400];
    int len = std::snprintf(text, sizeof text, "%*.*f", width, decimals, n);
    // A number that does not fit shows as asterisks, as a report would.
    if (len < 0 || len > width) return std::string(mask.size(), '*');
    return text;
}

std::string trim(std::string_view s) {
    auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

}  // namespace

FieldEditor::FieldEditor(std::string_view picture, const Value& value) : number_(value.is_number()) {
    std::string_view mask = picture;
    if (!picture.empty() && picture[0] == '@') {
        const auto blank = picture.find(' ');
        // "@K! XXX" has its blank at 3, so the functions are the 2 characters "K!" and the mask is
        // "XXX". With no blank, everything after "@" is functions and the mask is empty.
        const std::string_view functions = picture.substr(1, blank == std::string_view::npos ? blank : blank - 1);
        upper_ = functions.find('!') != std::string_view::npos;
        blank_first_ = functions.find('K') != std::string_view::npos;
        mask = blank == std::string_view::npos ? std::string_view{} : picture.substr(blank + 1);
    }
    // A text without a mask gets as many free positions as it has characters now, so it cannot
    // grow in the field.
    if (!mask.empty())
        mask_ = mask;
    else if (number_)
        mask_ = NUMBER_MASK;
    else
        mask_.assign(value.text().size(), FREE);
    start(value);
}

std::string FieldEditor::show(std::string_view picture, const Value& value) {
    return FieldEditor(picture, value).buffer();
}

void FieldEditor::start(const Value& value) {
    if (number_) {
        buffer_ = format_number(value.number(), mask_);
    } else {
        buffer_ = value.text();
        buffer_.resize(mask_.size(), ' ');
        for (std::size_t i = 0; i < mask_.size(); ++i)
            if (!editable(static_cast<int>(i))) buffer_[i] = mask_[i];
    }
    cursor_ = first_pos();
    first_key_ = true;
}

Value FieldEditor::value() const {
    if (!number_) return Value(buffer_);
    std::string digits;
    // Blanks are dropped wherever they stand: "4 5" reads as 45, and an empty field as 0 because
    // strtod finds nothing to convert.
    std::copy_if(buffer_.begin(), buffer_.end(), std::back_inserter(digits), [](char c) { return c != ' '; });
    return Value(std::strtod(digits.c_str(), nullptr));
}

bool FieldEditor::editable(int pos) const {
    // The range check lets callers ask about -1 or one past the end, as the word moves in edit()
    // do.
    if (pos < 0 || pos >= static_cast<int>(mask_.size())) return false;
    const char kind = mask_[static_cast<std::size_t>(pos)];
    return kind == FREE || kind == DIGIT || kind == YES_NO;
}

int FieldEditor::first_pos() const {
    for (int p = 0; p < static_cast<int>(mask_.size()); ++p)
        if (editable(p)) return p;
    // With no editable position the answer is still 0, so code that writes there has to ask
    // editable() first.
    return 0;
}

int FieldEditor::last_pos() const {
    for (int p = static_cast<int>(mask_.size()) - 1; p >= 0; --p)
        if (editable(p)) return p;
    return first_pos();
}

int FieldEditor::next_pos(int pos) const {
    for (int p = pos + 1; p < static_cast<int>(mask_.size()); ++p)
        if (editable(p)) return p;
    return pos;
}

int FieldEditor::prev_pos(int pos) const {
    for (int p = pos - 1; p >= 0; --p)
        if (editable(p)) return p;
    return pos;
}

int FieldEditor::segment_end(int pos) const {
    while (editable(pos)) ++pos;
    return pos;
}

void FieldEditor::delete_at(int pos, int n) {
    if (!editable(pos)) return;
    // Only the run holding pos closes up, so literals and what lies beyond them stay put: deleting
    // the 1 of "12.34" gives "2 .34".
    const int end = segment_end(pos);
    n = std::min(n, end - pos);
    auto b = buffer_.begin();
    std::copy(b + pos + n, b + end, b + pos);
    std::fill(b + end - n, b + end, ' ');
}

void FieldEditor::blank_from(int pos) {
    for (int p = pos; p < static_cast<int>(buffer_.size()); ++p)
        if (editable(p)) buffer_[static_cast<std::size_t>(p)] = ' ';
}

// The digits typed before the point become the whole part, right-aligned.
void FieldEditor::to_decimals() {
    const auto dot = static_cast<int>(mask_.find('.'));
    if (cursor_ < dot) {
        // Under "999.99", 45 and then a point turns "45 .  " into " 45.  " with the cursor at 4.
        // Whatever stood between the cursor and the point is dropped.
        const std::string whole = trim(std::string_view(buffer_).substr(0, static_cast<std::size_t>(cursor_)));
        buffer_.replace(0, static_cast<std::size_t>(dot),
                        std::string(static_cast<std::size_t>(dot) - whole.size(), ' ') + whole);
    }
    if (editable(dot + 1)) cursor_ = dot + 1;
}

void FieldEditor::type(int code, bool insert) {
    if (!key::printable(code)) return;
    const bool has_point = mask_.find('.') != std::string::npos;
    if (number_ && code == '.') {
        if (!has_point) return;
        if (first_key_) blank_all();
        first_key_ = false;
        to_decimals();
        return;
    }
    if (!editable(cursor_)) return;
    int ch = code;
    // Each refusal here returns before the blanking below, so a wrong first key does not wipe the
    // old value.
    switch (mask_[static_cast<std::size_t>(cursor_)]) {
    case YES_NO:
        ch = platform::upper(code);
        if (ch != 'Y' && ch != 'N') return;
        break;
    case DIGIT:
        // std::isdigit needs a code in unsigned char range, which the printable() test at the top
        // ensures.
        if (!std::isdigit(code) && !(number_ && (code == '+' || code == '-'))) return;
        break;
    default:
        if (upper_) ch = platform::upper(code);
    }
    // A number is typed anew, like a field with "K": typing 45 over 120 gives 45.
    if (first_key_ && (blank_first_ || number_)) blank_all();
    first_key_ = false;
    if (insert) {
        const int end = segment_end(cursor_);
        auto b = buffer_.begin();
        // The run moves right by one and its last character falls out: Z typed on the B of "ABCD"
        // gives "AZBC". The copy goes backward because source and target overlap.
        std::copy_backward(b + cursor_, b + end - 1, b + end);
    }
    buffer_[static_cast<std::size_t>(cursor_)] = static_cast<char>(ch);
    cursor_ = next_pos(cursor_);
}

bool FieldEditor::edit(int code) {
    const int width = static_cast<int>(buffer_.size());
    auto blank = [&](int p) { return buffer_[static_cast<std::size_t>(p)] == ' '; };
    switch (code) {
    case key::LEFT: cursor_ = prev_pos(cursor_); break;
    case key::RIGHT: cursor_ = next_pos(cursor_); break;
    case key::HOME: cursor_ = first_pos(); break;
    case key::END: cursor_ = last_pos(); break;
    case key::CTRL_LEFT: {
        // Back over blanks, then to the start of the word: in "AB CD" from D to C, then to A. With
        // only blanks to the left p reaches -1, and the cursor goes to the first position.
        int p = cursor_ - 1;
        while (p >= 0 && blank(p)) --p;
        while (p > 0 && !blank(p - 1)) --p;
        cursor_ = editable(p) ? p : first_pos();
        break;
    }
    case key::CTRL_RIGHT: {
        int p = cursor_;
        while (p < width && !blank(p)) ++p;
        while (p < width && blank(p)) ++p;
        if (editable(p)) cursor_ = p;
        break;
    }
    case key::BACKSPACE:
        // prev_pos() answers the same position when nothing editable lies before it, so Backspace
        // at the start deletes nothing.
        if (prev_pos(cursor_) != cursor_) {
            cursor_ = prev_pos(cursor_);
            delete_at(cursor_);
        }
        break;
    case key::DEL: delete_at(cursor_); break;
    case key::CTRL_T: {
        // Takes the rest of the word and the blanks after it, within the run: "AB CD" from A
        // becomes "CD   ".
        int p = cursor_;
        const int end = segment_end(cursor_);
        while (p < end && !blank(p)) ++p;
        while (p < end && blank(p)) ++p;
        delete_at(cursor_, p - cursor_);
        break;
    }
    case key::CTRL_Y: blank_from(cursor_); break;
    default: return false;
    }
    // Even a key that moved nothing counts: after Home, 4 typed over 120 under "999" gives 420,
    // not 4.
    first_key_ = false;
    return true;
}

int Console::say_get(int row, int column, std::string_view text, Value& variable, std::string_view name,
                     std::string_view picture, const Validation& valid) {
    screen.say(row, column, text);
    // One column stays free between text and field: "Name" at column 10 puts the field at 15.
    return get(row, column + static_cast<int>(text.size()) + 1, variable, name, picture, valid);
}

int Console::get(int row, int column, Value& variable, std::string_view name, std::string_view picture,
                 const Validation& valid) {
    WaitScope scope(*this, name);
    screen.write(row, column, FieldEditor::show(picture, variable), screen.color.unselected);
    FieldEditor field(picture, variable);
    Value started = variable;  // what Esc and Ctrl-U go back to
    Value shown = variable;    // a bound procedure that changes the variable changes the field
    auto accepted = [&] { return !valid || valid(field.value()); };

    int end = 0;
    while (end == 0) {
        screen.write(row, column, field.buffer(), screen.color.enhanced);
        screen.set_cursor(row, column + field.cursor());
        const int code = next_key();
        if (!(variable == shown)) {
            // Reloading before the key is handled makes the key act on the new value; typing not
            // yet stored is lost. started stays as it was, so Esc also undoes the procedure's
            // change.
            field.start(variable);
            shown = variable;
        }
        switch (code) {
        case key::ENTER:
        case key::PGUP:
        case key::PGDN:
        case key::CTRL_W:
            if (accepted()) {
                variable = field.value();
                end = code;
            }
            break;
        case key::UP:
        case key::DOWN:
        case key::CTRL_HOME:
            // Stores without leaving the field; from here on Esc and Ctrl-U go back to this value.
            if (accepted()) {
                variable = field.value();
                started = shown = variable;
                field.start(variable);
            }
            break;
        case key::ESC:
            variable = started;
            end = code;
            break;
        case key::INS:
            // The mode belongs to the console, not the field, so it outlasts this entry.
            insert_ = !insert_;
            field.key_seen();
            break;
        case key::CTRL_U: field.start(started); break;
        default:
            if (!field.edit(code)) {
                if (key::printable(code))
                    field.type(code, insert_);
                else
                    field.key_seen();
            }
        }
    }
    // Drawn from the variable, not the buffer, so after Esc the restored value shows.
    screen.write(row, column, FieldEditor::show(picture, variable), screen.color.unselected);
    return end;
}

}  // namespace ui
