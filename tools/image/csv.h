// Comma-separated values as spreadsheets write them: fields quoted when they
// hold a comma, a quote or a line break, quotes doubled, lines ending in CR LF
// or LF.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace image_tool {

struct CsvRow {
    int line = 0;  // where the row starts, from 1
    std::vector<std::string> fields;
};

// The rows of text, blank lines and a leading UTF-8 byte order mark left
// out. A quote left open runs to the end.
std::vector<CsvRow> read_csv(std::string_view text);

// A field quoted when it holds a comma, a double quote or a line break, its
// quotes doubled.
std::string csv_field(std::string_view text);

// The fields joined by commas, ending in CR LF.
std::string csv_line(const std::vector<std::string>& fields);

}  // namespace image_tool
