#include "tools/image/csv.h"

namespace image_tool {

namespace {

// Spreadsheets often put a byte order mark before the first field.
std::string_view without_mark(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

// LF, or a CR alone as old Mac exports end their lines; the CR of a CR LF
// is not a line end of its own.
bool line_end(char c, char next) { return c == '\n' || (c == '\r' && next != '\n'); }

}  // namespace

CsvReader::CsvReader(std::string_view text) : text_(without_mark(text)) {}

bool CsvReader::next_row() {
    while (more_) read_field(nullptr);
    first_left_ = false;
    while (at_ < text_.size()) {
        row_line_ = line_;
        first_.clear();
        read_field(&first_);
        // A line of one empty field is blank.
        if (more_ || !first_.empty()) return first_left_ = true;
    }
    return false;
}

bool CsvReader::next_field(std::string& field) {
    if (first_left_) {
        field = std::move(first_);
        first_left_ = false;
        return true;
    }
    if (!more_) return false;
    field.clear();
    read_field(&field);
    return true;
}

void CsvReader::read_field(std::string* into) {
    auto keep = [into](char c) {
        if (into) *into += c;
    };
    bool quoted = false;
    for (; at_ < text_.size(); ++at_) {
        const char c = text_[at_];
        const char next = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
        if (quoted) {
            if (c == '"' && next == '"') {
                keep('"');
                ++at_;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (line_end(c, next)) ++line_;
                keep(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',' || line_end(c, next)) {
            ++at_;
            if (c != ',') ++line_;
            more_ = c == ',';
            return;
        } else if (c != '\r') {  // the CR of a CR LF is left out
            keep(c);
        }
    }
    more_ = false;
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
