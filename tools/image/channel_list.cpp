/*
 * Converts channel numbers between text and integers. channel_list cuts its text at the commas,
 * has channel_number judge each end of an item, and gives up at the first item it refuses, so a
 * caller gets a whole list or a reason. channel_list_text goes the other way and sorts a copy
 * first, because it finds runs by comparing neighbours.
 */
#include "tools/image/channel_list.h"

#include <algorithm>
#include <set>

#include "core/image.h"
#include "tools/image/channel_text.h"

namespace image_tool {

std::optional<int> channel_number(std::string_view text) {
    text = trimmed(text);
    // Three characters at most keep std::stoi far from overflow. Leading zeros pass, so "007" is
    // 7, while a sign is refused.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const int k = std::stoi(std::string(text));
    if (k < 1 || k > core::CHANNEL_COUNT) return std::nullopt;
    return k;
}

std::optional<std::vector<int>> channel_list(std::string_view text, std::string& error) {
    std::vector<int> channels;
    std::set<int> seen;
    // The test is <= so that an empty text or a trailing comma still yields an empty item, which
    // channel_number refuses: "3," gives "3" and then "".
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = text.substr(start, comma - start);
        start = comma + 1;
        const std::size_t dash = item.find('-');
        const auto first = channel_number(item.substr(0, dash));
        const auto last = dash == std::string_view::npos ? first : channel_number(item.substr(dash + 1));
        if (!first || !last) {
            error = "--channels: '" + std::string(item) + "' is not a channel 1 to 14 or a range such as 1-14";
            return std::nullopt;
        }
        if (*last < *first) {
            error = "--channels: '" + std::string(item) + "' runs backwards";
            return std::nullopt;
        }
        for (int k = *first; k <= *last; ++k) {
            if (!seen.insert(k).second) {
                error = "--channels: channel " + std::to_string(k) + " named twice";
                return std::nullopt;
            }
            channels.push_back(k);
        }
    }
    return channels;
}

std::string channel_list_text(const std::vector<int>& channels) {
    std::vector<int> sorted = channels;
    std::sort(sorted.begin(), sorted.end());
    std::string text;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t end = i;
        while (end + 1 < sorted.size() && sorted[end + 1] == sorted[end] + 1) ++end;
        if (!text.empty()) text += ", ";
        text += std::to_string(sorted[i]);
        // A run of two stays two numbers: 2, 3, 5, 6, 7 becomes "2, 3, 5-7".
        if (end >= i + 2) {
            text += "-" + std::to_string(sorted[end]);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return (sorted.size() == 1 ? "channel " : "channels ") + text;
}

}  // namespace image_tool
