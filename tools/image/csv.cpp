/*
 * Reads CSV text into rows of fields and writes fields back as CSV. The reader passes over the
 * text once, character by character, carrying the open field, the open row and whether it is
 * inside quotes; the writer quotes only where the reader would otherwise split or misread a field.
 */
#include "tools/image/csv.h"

namespace image_tool {

std::vector<CsvRow> read_csv(std::string_view text) {
    // Spreadsheets often put a byte order mark before the first field.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<CsvRow> rows;
    CsvRow row;
    std::string field;
    bool quoted = false, in_row = false;
    int line = 1;
    auto end_row = [&] {
        row.fields.push_back(std::move(field));
        field.clear();
        // An empty line gives one empty field and is dropped; a line of a single comma gives two
        // and is kept.
        const bool blank = row.fields.size() == 1 && row.fields[0].empty();
        if (!blank) rows.push_back(std::move(row));
        row = CsvRow{};
        in_row = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Noted at the row's first character, since line breaks inside quotes move line on before
        // the row ends.
        if (!in_row) {
            row.line = line;
            in_row = true;
        }
        if (quoted) {
            // Tested before the closing quote, so "a ""b""" reads as a "b".
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (c == '\n') ++line;
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.fields.push_back(std::move(field));
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;  // the LF ends the row
        } else if (c == '\n') {
            end_row();
            ++line;
        } else {
            field += c;
        }
    }
    // Keeps a last row that has no line break after it.
    if (in_row) end_row();
    return rows;
}

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string csv_line(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        line += csv_field(fields[i]);
    }
    return line += "\r\n";
}

}  // namespace image_tool
