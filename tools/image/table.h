// Columns of text for standard output, each as wide as its widest cell.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace image_tool {

// A row a line, cells two blanks apart; the last cell is not padded.
void print_table(std::ostream& out, const std::vector<std::vector<std::string>>& rows);

}  // namespace image_tool
