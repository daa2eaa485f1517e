/*
 * Prints rows in two passes, since no cell can be padded before the widest in its column is known.
 * Rows may differ in length. Beside "long", the cell "a" gets 5 blanks: 3 to match, 2 between.
 */
#include "tools/image/table.h"

#include <algorithm>

namespace image_tool {

void print_table(std::ostream& out, const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            out << row[i];
            if (i + 1 < row.size()) out << std::string(widths[i] - row[i].size() + 2, ' ');
        }
        out << "\n";
    }
}

}  // namespace image_tool
