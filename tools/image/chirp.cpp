#include "tools/image/chirp.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/encoding.h"
#include "tools/image/channel_text.h"

namespace image_tool {

namespace {

constexpr std::array<std::string_view, 16> COLUMNS = {
    "Location", "Name",        "Frequency", "Duplex", "Offset", "Tone", "rToneFreq", "cToneFreq",
    "DtcsCode", "DtcsPolarity", "RxDtcsCode", "CrossMode", "Mode", "TStep", "Skip", "Comment",
};

// CHIRP's placeholder for a tone that is not used.
constexpr std::string_view UNUSED_TONE = "88.5";

long long hertz(double mhz) { return std::llround(mhz * 1e6); }

std::string mhz_text(long long hz) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%06lld", hz / 1000000, hz % 1000000);
    return buf;
}

// "146.940000" as 146940000 Hz; digits and one point only, six decimals at most.
std::optional<long long> hertz_of(std::string_view text) {
    text = trimmed(text);
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string_view part = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    auto digits = [](std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; };
    if (text.empty() || whole.size() > 4 || part.size() > 6 || !digits(whole) || !digits(part)) return std::nullopt;
    long long hz = 0;
    for (const char c : whole) hz = hz * 10 + (c - '0');
    for (std::size_t i = 0; i < 6; ++i) hz = hz * 10 + (i < part.size() ? part[i] - '0' : 0);
    return hz;
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::string chirp_csv(const core::Image& img) {
    core::RunSettings run;
    core::BAND_FROM_IMAGE(img, run);
    std::string csv = csv_line({COLUMNS.begin(), COLUMNS.end()});
    const auto step = core::channel_step(img, run);
    char tstep[16] = "";
    if (step) std::snprintf(tstep, sizeof tstep, "%.2f", *step * 1000);
    for (int k = 1; k <= core::CHANNEL_COUNT; ++k) {
        const auto ch = core::DECODE_CHANNEL(img, run, k);
        std::string frequency, duplex, offset = "0.000000";
        if (ch) {
            const long long rx = hertz(ch->RX_FREQ), tx = hertz(ch->TX_FREQ);
            frequency = mhz_text(rx);
            // Whole hertz on both sides, so the offset always says the transmit frequency exactly.
            if (tx != rx) {
                duplex = tx > rx ? "+" : "-";
                offset = mhz_text(tx > rx ? tx - rx : rx - tx);
            }
        }
        const std::string encode = tone_text(img, k, 5), decode = tone_text(img, k, 6);
        const bool sends = encode != "0.0", hears = decode != "0.0";
        std::string mode, rtone(UNUSED_TONE), ctone(UNUSED_TONE), cross = "Tone->Tone";
        if (sends && hears && encode == decode) {
            mode = "TSQL";
            rtone = ctone = encode;
        } else if (sends && !hears) {
            mode = "Tone";
            rtone = encode;
        } else if (hears) {
            mode = "Cross";
            ctone = decode;
            if (sends) rtone = encode;
            else cross = "->Tone";
        }
        csv += csv_line({std::to_string(k), "", frequency, duplex, offset, mode, rtone, ctone, "023", "NN", "023", cross,
                         "FM", tstep, "", ""});
    }
    return csv;
}

std::vector<ChirpRow> chirp_rows(const std::vector<CsvRow>& csv,
                                 const std::function<void(int, int, const std::string&)>& refuse) {
    const CsvRow& header = csv[0];
    auto column = [&](std::string_view name) -> int {
        for (std::size_t i = 0; i < header.fields.size(); ++i)
            if (trimmed(header.fields[i]) == name) return static_cast<int>(i + 1);
        return 0;
    };
    bool complete = true;
    for (std::string_view name : {"Location", "Frequency", "Duplex", "Offset", "Tone", "rToneFreq", "cToneFreq"}) {
        if (column(name) == 0) {
            refuse(header.line, 0, "no column '" + std::string(name) + "': not a CHIRP file");
            complete = false;
        }
    }
    if (!complete) return {};
    const int c_location = column("Location"), c_frequency = column("Frequency"), c_duplex = column("Duplex"),
              c_offset = column("Offset"), c_tone = column("Tone"), c_rtone = column("rToneFreq"),
              c_ctone = column("cToneFreq"), c_cross = column("CrossMode"), c_mode = column("Mode");

    std::vector<ChirpRow> rows;
    for (std::size_t r = 1; r < csv.size(); ++r) {
        const CsvRow& in = csv[r];
        auto field = [&](int c) { return c > 0 && static_cast<std::size_t>(c) <= in.fields.size() ? std::string(trimmed(in.fields[static_cast<std::size_t>(c - 1)])) : std::string(); };
        auto no = [&](int c, const std::string& why) { refuse(in.line, c, why); };
        bool fine = true;

        const std::string mode = field(c_mode);
        if (!mode.empty() && mode != "FM" && mode != "NFM") {
            no(c_mode, "mode " + mode + ": the repeater is FM only");
            fine = false;
        }
        ChirpRow row;
        row.line = in.line;
        row.location = field(c_location);
        row.location_column = c_location;
        row.receive = field(c_frequency);
        row.receive_column = c_frequency;

        const std::string duplex = lower(field(c_duplex));
        row.transmit_column = duplex.empty() ? c_frequency : c_offset;
        if (duplex.empty()) {
            row.transmit = row.receive;
        } else if (duplex == "split") {
            row.transmit = field(c_offset);
        } else if (duplex == "+" || duplex == "-") {
            const auto rx = hertz_of(row.receive), off = hertz_of(field(c_offset));
            if (!off) {
                no(c_offset, "offset '" + field(c_offset) + "' is not a number of MHz");
                fine = false;
            } else if (rx) {
                row.transmit = mhz_text(duplex == "+" ? *rx + *off : *rx - *off);
            } else {
                row.transmit = row.receive;  // refused with the receive frequency
            }
        } else if (duplex == "off") {
            no(c_duplex, "duplex off (receive only): the repeater transmits on every channel");
            fine = false;
        } else {
            no(c_duplex, "duplex '" + field(c_duplex) + "' is not '', +, -, split");
            fine = false;
        }

        // The repeater holds CTCSS tones only: a sent tone and a tone listened for.
        const std::string tone = field(c_tone), cross = field(c_cross);
        const std::string none = "0.0";
        row.transmit_tone = row.receive_tone = none;
        row.transmit_tone_column = c_rtone;
        row.receive_tone_column = c_ctone;
        if (tone == "Tone") {
            row.transmit_tone = field(c_rtone);
        } else if (tone == "TSQL") {
            // CHIRP's tone squelch sends and listens for cToneFreq.
            row.transmit_tone = row.receive_tone = field(c_ctone);
            row.transmit_tone_column = c_ctone;
        } else if (tone == "Cross") {
            if (cross == "Tone->Tone") {
                row.transmit_tone = field(c_rtone);
                row.receive_tone = field(c_ctone);
            } else if (cross == "->Tone") {
                row.receive_tone = field(c_ctone);
            } else if (cross == "Tone->") {
                row.transmit_tone = field(c_rtone);
            } else if (cross.find("DTCS") != std::string::npos) {
                no(c_cross, "cross mode " + cross + ": the repeater has no DCS, only CTCSS tones");
                fine = false;
            } else {
                no(c_cross, "cross mode '" + cross + "' is not Tone->Tone, ->Tone or Tone->");
                fine = false;
            }
        } else if (tone.starts_with("DTCS")) {
            no(c_tone, "tone mode " + tone + ": the repeater has no DCS, only CTCSS tones");
            fine = false;
        } else if (!tone.empty()) {
            no(c_tone, "tone mode '" + tone + "' is not '', Tone, TSQL or Cross");
            fine = false;
        }
        if (fine) rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace image_tool
