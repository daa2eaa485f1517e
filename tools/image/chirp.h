// The CSV layout of CHIRP, the widely used radio programming tool, for the
// repeater's channels. CHIRP describes a channel by its receive frequency, a
// duplex with an offset for the transmit frequency, and a tone mode with two
// CTCSS tones: rToneFreq, the tone sent, is the repeater's transmit (encode)
// tone of record byte 5; cToneFreq, the tone listened for, is its receive
// (decode) tone of record byte 6.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/image.h"
#include "tools/image/channel_list.h"
#include "tools/image/channel_row.h"
#include "tools/image/problems.h"

namespace image_tool {

// Whose radio the rows describe: the repeater's, or the users' radios that
// work through it, which transmit where the repeater receives and send the
// tone it listens for.
enum class ChirpView { REPEATER, USERS };

struct ChirpExport {
    std::string csv;
    std::vector<int> listen_only;  // channels written as Cross ->Tone
};

// The 14 channels in CHIRP's layout: Location 1 to 14, the frequencies in
// MHz with six decimals, lines ending in CR LF. Empty frequencies when the
// image has no step.
ChirpExport chirp_csv(const core::Image& img, ChirpView view);

// Which rows of a CHIRP file are read, whose radio they describe and where
// they go.
struct ChirpPick {
    ChirpView view = ChirpView::REPEATER;
    std::optional<NumberList> rows;            // only the rows of these Locations
    std::optional<std::vector<int>> channels;  // the channels the rows take in turn
    bool skip_invalid = false;                 // rows the repeater cannot hold left out, taking no channel
};

// The rows of a CHIRP file, one at a time to each in the repeater's view,
// '#' lines left out, its columns found by the header's names. Each row goes
// to the channel its Location names (a file with a Location 0 counts from 0)
// or, given pick.rows or pick.channels, takes the next channel in turn once
// kept. A row the repeater cannot hold (DCS, a transmitter off, a mode other
// than FM) carries the refusal. What refuses the file as a whole goes to
// problems before any row, or with skip_invalid what is only told to told;
// a bad header gives no rows.
void chirp_rows(std::string_view text, const ChirpPick& pick, Problems& problems, Problems& told, const RowSink& each);

// The line that names the channels whose Cross row had no CrossMode and so,
// Tone->Tone as CHIRP reads it, sends rToneFreq's 88.5 placeholder.
std::string placeholder_note(const std::vector<int>& channels, ChirpView view);

}  // namespace image_tool
