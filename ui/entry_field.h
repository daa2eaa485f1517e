// The edit buffer of one entry field under its picture: what each position
// accepts, the cursor, and the editing keys. Drawing and the ending keys
// belong to the console.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ui/console_value.h"

namespace ui {

class FieldEditor {
public:
    // picture: "@" functions ("!" capitals, "K" blank on a first character),
    // then after a blank (or alone) a mask of "9" digits, "Y" yes/no and
    // literals such as the decimal point of a number.
    FieldEditor(std::string_view picture, const Value& value);

    // The buffer of a value, as the field shows it.
    static std::string show(std::string_view picture, const Value& value);

    const std::string& buffer() const { return buffer_; }
    int cursor() const { return cursor_; }
    Value value() const;  // the buffer as a value of the variable's kind

    // Starts the field (again) on a value: cursor at the first position, and
    // the next character typed counts as the first.
    void start(const Value& value);
    // A character typed at the cursor; refused characters change nothing.
    void type(int code, bool insert);
    // An editing key; false when code is none.
    bool edit(int code);
    // A key that is neither typed nor edits still ends the first-key rule.
    void key_seen() { first_key_ = false; }

private:
    bool editable(int pos) const;
    int first_pos() const;
    int last_pos() const;
    int next_pos(int pos) const;  // the next editable position, or pos at the end
    int prev_pos(int pos) const;
    int segment_end(int pos) const;  // one past the run of editable positions holding pos
    void delete_at(int pos, int n = 1);
    void to_decimals();
    void blank_from(int pos);  // the editable positions from pos on
    void blank_all() { blank_from(0); }

    bool number_ = false;
    bool upper_ = false;
    bool blank_first_ = false;
    std::string mask_;  // one character per position; empty: every position free
    std::string buffer_;
    int cursor_ = 0;
    bool first_key_ = true;
};

}  // namespace ui
