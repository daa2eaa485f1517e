// One channel row of a CSV import, whichever layout it came in: the texts
// with the columns they came from, checked later as the channel editor
// checks them.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace image_tool {

// A value as the file gave it, with the column it came from (1 on).
struct Field {
    std::string text;
    int column = 0;
};

// A value refused, with its column (0 for the whole row).
struct Refusal {
    int column = 0;
    std::string reason;
};

struct ChannelRow {
    int line = 0;
    Field channel;   // the channel number, or CHIRP's Location
    int number = 0;  // the channel it goes to; 0 where that is refused
    bool in_turn = false;  // takes the next channel left once kept, rather than number
    // Absent where the row says none the repeater could hold, already refused.
    std::optional<Field> transmit, receive;
    std::vector<std::pair<int, Field>> tones;  // record byte and value
    std::vector<Refusal> refusals;             // found while reading the row
    bool sends_placeholder = false;  // a tone sent that the file most likely meant as none
};

// Where the rows of a file go as they are read, one at a time.
using RowSink = std::function<void(ChannelRow&)>;

}  // namespace image_tool
