// Lists of numbers as the command line and the messages write them:
// "3,5,7", "1-14", "channels 2, 4-14"; channel numbers for --channels,
// CHIRP's Locations for --rows.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/image.h"

namespace image_tool {

// The channel 1 to 14 a text names, blanks around it allowed.
std::optional<int> channel_number(std::string_view text);

// What an option's list holds: its numbers' bounds and what they are called.
struct ListRule {
    std::string_view option;  // "--channels"
    std::string_view noun;    // "channel"
    int low, high;
    std::string_view example;  // a range such as "1-14"
};

inline constexpr ListRule CHANNEL_RULE{"--channels", "channel", 1, core::CHANNEL_COUNT, "1-14"};
// CHIRP numbers its memories from 0, in at most six digits.
inline constexpr ListRule LOCATION_RULE{"--rows", "Location", 0, 999999, "15-28"};

// A list of "3,5,7" or "15-28,40" as its ranges, in the order written.
class NumberList {
public:
    struct Range {
        int first, last;
    };
    // Each number within the rule's bounds and named once; empty with the
    // reason in error otherwise.
    static std::optional<NumberList> parse(std::string_view text, const ListRule& rule, std::string& error);

    // How many numbers it names.
    std::size_t size() const;
    // The place of n among them, from 0 in the order written.
    std::optional<std::size_t> place(int n) const;
    const std::vector<Range>& ranges() const { return ranges_; }

private:
    std::vector<Range> ranges_;
};

// The channels of "3,5,7" or "1-4,9" in the order written, each 1 to 14 and
// named once; empty with the reason in error otherwise.
std::optional<std::vector<int>> channel_list(std::string_view text, std::string& error);

// The numbers, ascending, with runs of three or more as ranges: "2, 4-14".
std::string number_list_text(const std::vector<int>& numbers);

// The channels as number_list_text writes them, named: "channels 2, 4-14",
// "channel 5".
std::string channel_list_text(const std::vector<int>& channels);

}  // namespace image_tool
