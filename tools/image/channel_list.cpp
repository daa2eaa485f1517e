/*
 * Turns text such as "3,5,7" or "15-28,40" into checked numbers, and numbers back into text for
 * messages. Parsing keeps ranges rather than single numbers, so a list reaching up to 999999 stays
 * small, and size and place work by adding up range lengths. Both rely on parse having refused
 * overlaps: each number then has one place, counted in the order written, not in ascending order.
 * Only the text going out is sorted.
 */
#include "tools/image/channel_list.h"

#include <algorithm>

#include "core/image.h"
#include "tools/image/channel_text.h"

namespace image_tool {

namespace {

// The number from low to high a text names, blanks around it allowed.
std::optional<int> bounded_number(std::string_view text, int low, int high) {
    text = trimmed(text);
    // At most six digits keep std::stoi from overflowing. A sign is not a digit, so "-1" is
    // refused, while "007" passes as 7.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const int n = std::stoi(std::string(text));
    if (n < low || n > high) return std::nullopt;
    return n;
}

}  // namespace

std::optional<int> channel_number(std::string_view text) { return bounded_number(text, 1, core::CHANNEL_COUNT); }

std::optional<NumberList> NumberList::parse(std::string_view text, const ListRule& rule, std::string& error) {
    const std::string option(rule.option), noun(rule.noun);
    NumberList list;
    // With <= an empty text, or the end after a last comma, still yields one empty item, so "" and
    // "3," are refused rather than passed over.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = text.substr(start, comma - start);
        start = comma + 1;
        const std::size_t dash = item.find('-');
        const auto first = bounded_number(item.substr(0, dash), rule.low, rule.high);
        // A second dash stays in the right half: "1-2-3" leaves "2-3" there, which is no number.
        const auto last = dash == std::string_view::npos ? first : bounded_number(item.substr(dash + 1), rule.low, rule.high);
        if (!first || !last) {
            error = option + ": '" + std::string(item) + "' is not a " + noun + " " + std::to_string(rule.low) + " to " +
                    std::to_string(rule.high) + " or a range such as " + std::string(rule.example);
            return std::nullopt;
        }
        if (*last < *first) {
            error = option + ": '" + std::string(item) + "' runs backwards";
            return std::nullopt;
        }
        // The first number of this range that an earlier one named.
        std::optional<int> again;
        // Two ranges first meet at the larger of their firsts, and the smallest such number is
        // reported: in "9-12,3,1-14" the last item meets 9, then 3, so 3 is named.
        for (const Range& r : list.ranges_)
            if (r.first <= *last && *first <= r.last) again = std::min(again.value_or(*last), std::max(*first, r.first));
        if (again) {
            error = option + ": " + noun + " " + std::to_string(*again) + " named twice";
            return std::nullopt;
        }
        list.ranges_.push_back({*first, *last});
    }
    return list;
}

std::size_t NumberList::size() const {
    std::size_t n = 0;
    for (const Range& r : ranges_) n += static_cast<std::size_t>(r.last - r.first + 1);
    return n;
}

std::optional<std::size_t> NumberList::place(int n) const {
    std::size_t before = 0;
    for (const Range& r : ranges_) {
        // In "15-28,40" the number 16 has place 1, and 40 has place 14, the length of the range
        // before it.
        if (r.first <= n && n <= r.last) return before + static_cast<std::size_t>(n - r.first);
        before += static_cast<std::size_t>(r.last - r.first + 1);
    }
    return std::nullopt;
}

std::optional<std::vector<int>> channel_list(std::string_view text, std::string& error) {
    const auto list = NumberList::parse(text, CHANNEL_RULE, error);
    if (!list) return std::nullopt;
    std::vector<int> channels;
    // Writing out each number is cheap here, as the rule allows no more than core::CHANNEL_COUNT
    // of them.
    for (const NumberList::Range& r : list->ranges())
        for (int k = r.first; k <= r.last; ++k) channels.push_back(k);
    return channels;
}

std::string number_list_text(const std::vector<int>& numbers) {
    std::vector<int> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    std::string text;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t end = i;
        while (end + 1 < sorted.size() && sorted[end + 1] == sorted[end] + 1) ++end;
        if (!text.empty()) text += ", ";
        text += std::to_string(sorted[i]);
        // A run of two stays as single numbers: 2, 4, 5, 6, 8, 9 becomes "2, 4-6, 8, 9".
        if (end >= i + 2) {
            text += "-" + std::to_string(sorted[end]);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return text;
}

std::string channel_list_text(const std::vector<int>& channels) {
    return (channels.size() == 1 ? "channel " : "channels ") + number_list_text(channels);
}

}  // namespace image_tool
