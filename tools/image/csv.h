// Comma-separated values as spreadsheets write them: fields quoted when they
// hold a comma, a quote or a line break, quotes doubled, lines ending in CR LF,
// LF or CR.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace image_tool {

// The rows of a text one at a time and each row field by field, so that a
// file of many rows, or a row of many fields, is never held whole. Blank
// lines and a leading UTF-8 byte order mark are left out; a quote left open
// runs to the end.
class CsvReader {
public:
    explicit CsvReader(std::string_view text);

    // Moves to the next row, past what is left of this one; false at the end.
    bool next_row();
    // Where the current row starts, from 1.
    int line() const { return row_line_; }
    // The current row's next field into field; false when it has no more.
    bool next_field(std::string& field);

private:
    // One field from here into into, or nowhere when null.
    void read_field(std::string* into);

    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;  // of at_
    int row_line_ = 0;
    std::string first_;       // read ahead to tell a blank line
    bool first_left_ = false; // first_ not yet given out
    bool more_ = false;       // the row goes on after the field read last
};

// A field quoted when it holds a comma, a double quote or a line break, its
// quotes doubled.
std::string csv_field(std::string_view text);

// The fields joined by commas, ending in CR LF.
std::string csv_line(const std::vector<std::string>& fields);

}  // namespace image_tool
