#include "tools/image/chirp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "core/encoding.h"
#include "core/rules_channel.h"
#include "platform/letters.h"
#include "tools/image/channel_check.h"
#include "tools/image/channel_text.h"
#include "tools/image/csv.h"

namespace image_tool {

namespace {

constexpr std::array<std::string_view, 16> COLUMNS = {
    "Location", "Name",        "Frequency", "Duplex", "Offset", "Tone", "rToneFreq", "cToneFreq",
    "DtcsCode", "DtcsPolarity", "RxDtcsCode", "CrossMode", "Mode", "TStep", "Skip", "Comment",
};

// The columns read, those a row cannot be read without first; CrossMode and
// Mode are not among them, as CHIRP releases without them wrote files too.
constexpr std::array<std::string_view, 9> READ = {"Location", "Frequency", "Duplex", "Offset", "Tone",
                                                  "rToneFreq", "cToneFreq", "CrossMode", "Mode"};
constexpr std::size_t NEEDED = 7;

// CHIRP's placeholder for a tone that is not used.
constexpr std::string_view UNUSED_TONE = "88.5";

// CHIRP's cross mode where a file has none.
constexpr std::string_view DEFAULT_CROSS = "Tone->Tone";

long long hertz(double mhz) { return std::llround(mhz * 1e6); }

std::string mhz_text(long long hz) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%06lld", hz / 1000000, hz % 1000000);
    return buf;
}

bool all_digits(std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; }

// "146.940000" as 146940000 Hz; digits and one point only, six decimals at most.
std::optional<long long> hertz_of(std::string_view text) {
    text = trimmed(text);
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string_view part = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (text.empty() || whole.size() > 4 || part.size() > 6 || !all_digits(whole) || !all_digits(part)) return std::nullopt;
    long long hz = 0;
    for (const char c : whole) hz = hz * 10 + (c - '0');
    for (std::size_t i = 0; i < 6; ++i) hz = hz * 10 + (i < part.size() ? part[i] - '0' : 0);
    return hz;
}

// CHIRP reads a tone as a number, so "100" and "67.00" name 100.0 and 67.0;
// a text that names no table tone stays as written for the refusal.
std::string tone_of(const std::string& text) {
    const auto point = text.find('.');
    const std::string whole = text.substr(0, point);
    std::string part = point == std::string::npos ? "" : text.substr(point + 1);
    while (part.size() > 1 && part.back() == '0') part.pop_back();
    const std::string named = whole + "." + (part.empty() ? "0" : part);
    return channel_tone(named).value ? named : text;
}

// The encode and decode tones of channel k as CHIRP's tone mode and fields.
struct ChirpTones {
    std::string mode, rtone{UNUSED_TONE}, ctone{UNUSED_TONE}, cross{DEFAULT_CROSS};
};

ChirpTones chirp_tones(const std::string& encode, const std::string& decode) {
    const std::string_view none = trimmed(core::NO_TONE);
    const bool sends = encode != none, hears = decode != none;
    ChirpTones t;
    if (sends && hears && encode == decode) {
        t.mode = "TSQL";
        t.rtone = t.ctone = encode;
    } else if (sends && !hears) {
        t.mode = "Tone";
        t.rtone = encode;
    } else if (hears) {
        t.mode = "Cross";
        t.ctone = decode;
        if (sends) t.rtone = encode;
        else t.cross = "->Tone";
    }
    return t;
}

// A header's columns by name, 1 on, in READ's order; 0 for a column it lacks.
struct Columns {
    int location, frequency, duplex, offset, tone, rtone, ctone, cross, mode;
};

// Moves to the next row that is no comment, its first field into first.
bool next_data_row(CsvReader& csv, std::string& first) {
    while (csv.next_row()) {
        csv.next_field(first);
        if (!first.starts_with('#')) return true;
    }
    return false;
}

// The header's columns, from its first field on; without those a row needs,
// the refusal.
std::optional<Columns> header_columns(CsvReader& csv, std::string field, Problems& problems) {
    std::array<int, READ.size()> found{};
    int column = 1;
    do {
        for (std::size_t k = 0; k < READ.size(); ++k)
            if (found[k] == 0 && trimmed(field) == READ[k]) found[k] = column;
        ++column;
    } while (csv.next_field(field));
    std::string missing;
    for (std::size_t k = 0; k < NEEDED; ++k)
        if (found[k] == 0) missing += (missing.empty() ? "" : ", ") + std::string(READ[k]);
    if (!missing.empty()) {
        problems.add(csv.line(), 0, "not a CHIRP header: no column " + missing);
        return std::nullopt;
    }
    return Columns{found[0], found[1], found[2], found[3], found[4], found[5], found[6], found[7], found[8]};
}

// The fields of one row in the columns read, trimmed; empty where the row
// has none. Only those are kept, however many fields the row has.
class RowFields {
public:
    // The row read on from its first field.
    RowFields(CsvReader& csv, const Columns& c, std::string field) {
        const int read[] = {c.location, c.frequency, c.duplex, c.offset, c.tone, c.rtone, c.ctone, c.cross, c.mode};
        int column = 1;
        do {
            if (std::find(std::begin(read), std::end(read), column) != std::end(read)) kept_.emplace_back(column, trimmed(field));
            ++column;
        } while (csv.next_field(field));
    }
    std::string operator()(int c) const {
        for (const auto& [column, text] : kept_)
            if (column == c) return text;
        return {};
    }

private:
    std::vector<std::pair<int, std::string>> kept_;
};

// The transmit frequency the Duplex and Offset say, or the refusal.
void read_frequencies(const RowFields& field, const Columns& c, ChannelRow& row) {
    row.receive = Field{field(c.frequency), c.frequency};
    const std::string duplex = platform::lower(field(c.duplex));
    auto refuse = [&](int column, std::string why) { row.refusals.push_back({column, std::move(why)}); };
    if (duplex.empty()) {
        row.transmit = Field{field(c.frequency), c.frequency};
    } else if (duplex == "split") {
        row.transmit = Field{field(c.offset), c.offset};
    } else if (duplex == "+" || duplex == "-") {
        const auto rx = hertz_of(field(c.frequency)), off = hertz_of(field(c.offset));
        if (!off) refuse(c.offset, "offset '" + excerpt(field(c.offset)) + "' is not a number of MHz");
        // A receive frequency that is no number is refused on its own column.
        else if (rx) row.transmit = Field{mhz_text(duplex == "+" ? *rx + *off : *rx - *off), c.offset};
    } else if (duplex == "off") {
        refuse(c.duplex, "duplex off (receive only): the repeater transmits on every channel");
    } else {
        refuse(c.duplex, "duplex '" + excerpt(field(c.duplex)) + "' is not '', +, -, split");
    }
}

// The repeater holds CTCSS tones only: a sent tone and a tone listened for.
void read_tones(const RowFields& field, const Columns& c, ChannelRow& row) {
    const std::string tone = field(c.tone);
    const std::string cross = c.cross > 0 && !field(c.cross).empty() ? field(c.cross) : std::string(DEFAULT_CROSS);
    const Field none{std::string(trimmed(core::NO_TONE)), 0}, rtone{tone_of(field(c.rtone)), c.rtone}, ctone{tone_of(field(c.ctone)), c.ctone};
    auto tones = [&](const Field& sent, const Field& heard) { row.tones = {{5, sent}, {6, heard}}; };
    auto refuse = [&](int column, std::string why) { row.refusals.push_back({column, std::move(why)}); };
    if (tone.empty()) tones(none, none);
    else if (tone == "Tone") tones(rtone, none);
    else if (tone == "TSQL") tones(ctone, ctone);  // CHIRP's tone squelch sends and listens for cToneFreq
    else if (tone == "Cross" && cross == "Tone->Tone") tones(rtone, ctone);
    else if (tone == "Cross" && cross == "->Tone") tones(none, ctone);
    else if (tone == "Cross" && cross == "Tone->") tones(rtone, none);
    else if (tone == "Cross" && cross.find("DTCS") != std::string::npos)
        refuse(c.cross, "cross mode " + excerpt(cross) + ": the repeater has no DCS, only CTCSS tones");
    else if (tone == "Cross") refuse(c.cross, "cross mode '" + excerpt(cross) + "' is not Tone->Tone, ->Tone or Tone->");
    else if (tone.starts_with("DTCS")) refuse(c.tone, "tone mode " + excerpt(tone) + ": the repeater has no DCS, only CTCSS tones");
    else refuse(c.tone, "tone mode '" + excerpt(tone) + "' is not '', Tone, TSQL or Cross");
}

// The users' radios transmit where the repeater receives and send what it listens for.
void as_users(ChannelRow& row) {
    std::swap(row.transmit, row.receive);
    for (auto& [record_byte, field] : row.tones) record_byte = record_byte == 5 ? 6 : 5;
}

std::optional<int> location_number(const std::string& text) {
    if (text.empty() || text.size() > 6 || !all_digits(text)) return std::nullopt;
    return std::stoi(text);
}

// What placing the rows needs before the first: how many there are, and
// whether a Location 0 says the file counts from 0.
struct Survey {
    std::size_t rows = 0;
    bool from_zero = false;
};

Survey survey(std::string_view text, int location) {
    Columns only{};
    only.location = location;
    CsvReader csv(text);
    std::string first;
    Survey s;
    for (bool header = true; next_data_row(csv, first); header = false) {
        if (header) continue;
        ++s.rows;
        s.from_zero = s.from_zero || location_number(RowFields(csv, only, std::move(first))(location)) == 0;
    }
    return s;
}

// Location as a channel: the same number, or one more in a file that counts from 0.
void place_by_location(ChannelRow& row, bool from_zero) {
    const auto n = location_number(row.channel.text);
    const int k = n ? *n + (from_zero ? 1 : 0) : 0;
    if (!n) {
        row.refusals.push_back({row.channel.column, "Location '" + excerpt(row.channel.text) + "' is not a number"});
    } else if (k < 1 || k > core::CHANNEL_COUNT) {
        row.refusals.push_back({row.channel.column, "Location " + excerpt(row.channel.text) + " is no channel: " +
                                                        (from_zero ? "the file counts from 0, Locations 0 to 13 are channels 1 to 14"
                                                                   : "Locations 1 to 14 are channels 1 to 14")});
    } else {
        row.number = k;
    }
}

}  // namespace

ChirpExport chirp_csv(const core::Image& img, ChirpView view) {
    core::RunSettings run;
    core::BAND_FROM_IMAGE(img, run);
    ChirpExport out{csv_line({COLUMNS.begin(), COLUMNS.end()}), {}};
    const auto step = core::channel_step(img, run);
    char tstep[16] = "";
    if (step) std::snprintf(tstep, sizeof tstep, "%.2f", *step * 1000);
    const bool users = view == ChirpView::USERS;
    for (int k = 1; k <= core::CHANNEL_COUNT; ++k) {
        const auto ch = core::DECODE_CHANNEL(img, run, k);
        std::string frequency, duplex, offset = "0.000000";
        if (ch) {
            long long rx = hertz(ch->RX_FREQ), tx = hertz(ch->TX_FREQ);
            if (users) std::swap(rx, tx);
            frequency = mhz_text(rx);
            // Whole hertz on both sides, so the offset always says the transmit frequency exactly.
            if (tx != rx) {
                duplex = tx > rx ? "+" : "-";
                offset = mhz_text(tx > rx ? tx - rx : rx - tx);
            }
        }
        std::string encode = tone_text(img, k, 5), decode = tone_text(img, k, 6);
        if (users) std::swap(encode, decode);
        const ChirpTones t = chirp_tones(encode, decode);
        if (t.cross == "->Tone") out.listen_only.push_back(k);
        out.csv += csv_line({std::to_string(k), "", frequency, duplex, offset, t.mode, t.rtone, t.ctone, "023", "NN", "023",
                             t.cross, "FM", tstep, "", ""});
    }
    return out;
}

void chirp_rows(std::string_view text, ChirpView view, const std::vector<int>* channels, Problems& problems,
                const RowSink& each) {
    CsvReader csv(text);
    std::string first;
    if (!next_data_row(csv, first)) {
        problems.add(0, 0, "empty: a header line and a row for each channel to import are needed");
        return;
    }
    const std::optional<Columns> header = header_columns(csv, std::move(first), problems);
    if (!header) return;
    const Columns& c = *header;
    const Survey s = survey(text, c.location);
    if (s.rows == 0) problems.add(csv.line(), 0, "no rows after the header: no channel to import");
    const bool listed = channels && channels->size() == s.rows;
    if (channels && !listed) {
        problems.add(0, 0, std::to_string(s.rows) + (s.rows == 1 ? " row" : " rows") + " where --channels names " +
                               std::to_string(channels->size()) + " channels");
    }
    for (std::size_t index = 0; next_data_row(csv, first); ++index) {
        ChannelRow row;
        row.line = csv.line();
        const RowFields field(csv, c, std::move(first));
        row.channel = {field(c.location), c.location};
        if (const std::string mode = field(c.mode); !mode.empty() && mode != "FM" && mode != "NFM")
            row.refusals.push_back({c.mode, "mode " + excerpt(mode) + ": the repeater is FM only"});
        read_frequencies(field, c, row);
        read_tones(field, c, row);
        if (view == ChirpView::USERS) as_users(row);
        if (!channels) place_by_location(row, s.from_zero);
        else if (listed) row.number = (*channels)[index];
        each(row);
    }
}

}  // namespace image_tool
