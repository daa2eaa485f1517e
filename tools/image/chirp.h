// The CSV layout of CHIRP, the widely used radio programming tool, for the
// repeater's channels. CHIRP describes a channel by its receive frequency, a
// duplex with an offset for the transmit frequency, and a tone mode with two
// CTCSS tones: rToneFreq, the tone sent, is the repeater's transmit (encode)
// tone of record byte 5; cToneFreq, the tone listened for, is its receive
// (decode) tone of record byte 6.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/image.h"
#include "tools/image/csv.h"

namespace image_tool {

// The 14 channels in CHIRP's layout: Location 1 to 14, the frequencies in
// MHz with six decimals, lines ending in CR LF. Empty frequencies when the
// image has no step.
std::string chirp_csv(const core::Image& img);

// One CHIRP row as the repeater's values, each text with its column.
struct ChirpRow {
    int line = 0;
    std::string location, transmit, receive, transmit_tone, receive_tone;
    int location_column = 0, transmit_column = 0, receive_column = 0, transmit_tone_column = 0, receive_tone_column = 0;
};

// The rows of a CHIRP file, its columns found by the header's names; a row
// the repeater cannot hold (DCS, a transmitter off, a mode other than FM) is
// refused through refuse(line, column, reason) and left out.
std::vector<ChirpRow> chirp_rows(const std::vector<CsvRow>& csv,
                                 const std::function<void(int, int, const std::string&)>& refuse);

}  // namespace image_tool
