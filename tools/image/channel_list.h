// Lists of channel numbers as the command line and the messages write them:
// "3,5,7", "1-14", "channels 2, 4-14".
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace image_tool {

// The channel 1 to 14 a text names, blanks around it allowed.
std::optional<int> channel_number(std::string_view text);

// The channels of "3,5,7" or "1-4,9" in the order written, each 1 to 14 and
// named once; empty with the reason in error otherwise.
std::optional<std::vector<int>> channel_list(std::string_view text, std::string& error);

// The channels, ascending, with runs of three or more as ranges:
// "channels 2, 4-14", "channel 5".
std::string channel_list_text(const std::vector<int>& channels);

}  // namespace image_tool
