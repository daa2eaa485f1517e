// The printed report's form: its framed 64-character lines, in code page 437.
#pragma once
#include <string>
#include <vector>

#include "core/image.h"

namespace core {

struct Date {
    int year = 0;   // four digits; printed as its last two
    int month = 1;
    int day = 1;
};

struct ReportLine {
    int row;           // printer row, from REPORT_FIRST_ROW
    std::string text;  // 64 bytes of code page 437, printed from REPORT_COLUMN
};

constexpr int REPORT_FIRST_ROW = 5;
constexpr int REPORT_COLUMN = 5;

// "MM/DD/YY".
std::string date_text(const Date& date);

// The form from its top frame (row 5) to its bottom frame (row 27, or 40 with
// PC_MULT 1, when all 14 channels are listed). The form feed after it is the
// printer's business. A channel of an image without a step shows asterisks for
// its frequencies and still its tones.
std::vector<ReportLine> report_lines(const Image& img, const RunSettings& run, int PC_MULT, const Date& date);

}  // namespace core
