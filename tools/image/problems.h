// The refusals of one input file, told as "IN.csv:5:3: reason": a screenful
// of them and how many more, however many the file holds.
#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace image_tool {

// A value as a message quotes it: control bytes (a NUL too, and C1) and bytes
// of no UTF-8 character as \xNN, and at most max bytes of it, cut short with
// "...", so a hostile value never makes a message of its size.
std::string excerpt(std::string_view value, std::size_t max = 40);

// The most of a whole reason a line tells, for reasons that quote a value whole.
constexpr std::size_t REASON_SHOWN = 240;

class Problems {
public:
    explicit Problems(std::string file) : file_(std::move(file)) {}
    // line and column 0 when the reason is of the whole file or line.
    void add(int line, int column, const std::string& reason);
    bool any() const { return count_ > 0; }
    void tell(std::ostream& err) const;

private:
    std::string file_;
    std::vector<std::string> lines_;  // the first ones only: the rest are counted
    std::size_t count_ = 0;
};

}  // namespace image_tool
