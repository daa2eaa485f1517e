// Channel values as a user writes them (in a CSV or JSON file), checked as
// the channel editor checks them: the band's ranges, the channel grid and the
// tone table. Nothing is moved silently: a value the editor would snap is
// refused with the reason.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/encoding.h"
#include "core/image.h"

namespace image_tool {

// A value, or the words that say why there is none.
template <typename T>
struct Checked {
    std::optional<T> value;
    std::string error;
};

// The frequency a text stands for, a point of the image's grid: the text is
// a number of MHz inside the band's transmit or receive range that is a
// channel of the grid to the four decimals the program shows ("155.0063"
// names 155.00625). "512.5000 is outside the UHF receive range 400-512".
Checked<double> channel_frequency(std::string_view text, bool transmit, const core::Image& img,
                                  const core::RunSettings& run);

// The CTCSS entry (5 characters) a tone text names exactly: "67.0", " 67.0",
// "0.0" for no tone. "67.05 is not a tone of the table".
Checked<std::string> channel_tone(std::string_view text);

}  // namespace image_tool
