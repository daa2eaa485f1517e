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
#include "tools/image/channel_list.h"
#include "tools/image/channel_text.h"
#include "tools/image/csv.h"

namespace image_tool {

namespace {

// The order is the file's column order. chirp_csv writes its values by position, so a change here
// needs the same change in the csv_line call for the rows.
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

// Rounds instead of truncating, as a decimal fraction of a MHz is seldom exact in a double and
// truncation could lose a hertz.
long long hertz(double mhz) { return std::llround(mhz * 1e6); }

// The fraction is padded to six digits, without which 5000 Hz would read as 0.5000 instead of
// 0.005000.
std::string mhz_text(long long hz) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%06lld", hz / 1000000, hz % 1000000);
    return buf;
}

// True for an empty text as well, so callers that need a digit test for emptiness themselves.
bool all_digits(std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; }

// "146.940000" as 146940000 Hz; digits and one point only, six decimals at most.
std::optional<long long> hertz_of(std::string_view text) {
    text = trimmed(text);
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string_view part = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // The limits of four and six digits keep the result within ten digits, well inside a long
    // long. A second point ends up in part and fails the digit test, as does a sign.
    if (text.empty() || whole.size() > 4 || part.size() > 6 || !all_digits(whole) || !all_digits(part)) return std::nullopt;
    long long hz = 0;
    for (const char c : whole) hz = hz * 10 + (c - '0');
    // Missing decimals count as zeros, which scales the number to hertz without floating point:
    // "0.6" gives 0, then 6 and five zeros, 600000.
    for (std::size_t i = 0; i < 6; ++i) hz = hz * 10 + (i < part.size() ? part[i] - '0' : 0);
    return hz;
}

// CHIRP reads a tone as a number, so "100" and "67.00" name 100.0 and 67.0;
// a text that names no table tone stays as written for the refusal.
std::string tone_of(const std::string& text) {
    // Brings the number to the table's form with one decimal: "100" has no part and becomes
    // "100.0", "67.00" loses one zero and becomes "67.0". A second decimal other than zero stays,
    // so "67.05" is not rounded to a neighbouring tone.
    const auto point = text.find('.');
    const std::string whole = text.substr(0, point);
    std::string part = point == std::string::npos ? "" : text.substr(point + 1);
    while (part.size() > 1 && part.back() == '0') part.pop_back();
    const std::string named = whole + "." + (part.empty() ? "0" : part);
    return channel_tone(named).value ? named : text;
}

// The encode and decode tones of channel k as CHIRP's tone mode and fields.
struct ChirpTones {
    // The initial values are what a row without tones writes; chirp_tones overwrites just the
    // fields its mode uses.
    std::string mode, rtone{UNUSED_TONE}, ctone{UNUSED_TONE}, cross{DEFAULT_CROSS};
};

// Expects both tones trimmed, as they are compared with the trimmed no-tone text. Sending 67.0 and
// listening for 67.0 is TSQL; sending 67.0 alone is Tone; 67.0 with 71.9 is Cross with the default
// Tone->Tone; listening alone is Cross with ->Tone. No tone either way leaves the mode empty.
ChirpTones chirp_tones(const std::string& encode, const std::string& decode) {
    const std::string_view none = trimmed(core::NO_TONE);
    const bool sends = encode != none, hears = decode != none;
    ChirpTones t;
    if (sends && hears && encode == decode) {
        t.mode = "TSQL";
        // Both fields get the tone, though read_tones takes just ctone for TSQL, so the row reads
        // back to the same pair.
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
    // Filled by position in chirp_rows, so the order of these members must match the initializer
    // there.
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
    const bool cross_given = c.cross > 0 && !field(c.cross).empty();
    const std::string cross = cross_given ? field(c.cross) : std::string(DEFAULT_CROSS);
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
    // CHIRP writes its placeholder where a tone is not used, so a listen-only
    // channel saved by a release without CrossMode sends it when read back.
    row.sends_placeholder = tone == "Cross" && !cross_given && rtone.text == UNUSED_TONE;
}

// The users' radios transmit where the repeater receives and send what it listens for.
void as_users(ChannelRow& row) {
    // Must run after the row is read, since the duplex is relative to the row's own receive
    // frequency. Each Field keeps its column through the swap, so refusals still point at the
    // right place in the file.
    std::swap(row.transmit, row.receive);
    for (auto& [record_byte, field] : row.tones) record_byte = record_byte == 5 ? 6 : 5;
}

std::optional<int> location_number(const std::string& text) {
    // Six digits at most keep std::stoi in range; larger numbers count as no number.
    if (text.empty() || text.size() > 6 || !all_digits(text)) return std::nullopt;
    return std::stoi(text);
}

// What placing the rows needs before the first: how many are chosen,
// whether a Location 0 says the file counts from 0, and which Locations
// chosen no row has.
struct Survey {
    std::size_t rows = 0;
    bool from_zero = false;
    std::vector<int> absent;  // the first few
    std::size_t absent_count = 0;
};

constexpr std::size_t ABSENT_SHOWN = 10;

Survey survey(std::string_view text, int location, const std::optional<NumberList>& chosen) {
    Columns only{};
    only.location = location;
    CsvReader csv(text);
    std::string first;
    Survey s;
    std::vector<bool> found(chosen ? chosen->size() : 0);
    for (bool header = true; next_data_row(csv, first); header = false) {
        if (header) continue;
        const auto n = location_number(RowFields(csv, only, std::move(first))(location));
        s.from_zero = s.from_zero || n == 0;
        const auto place = chosen && n ? chosen->place(*n) : std::nullopt;
        // A row whose Location is no number is read, to be refused.
        if (!chosen || !n || place) ++s.rows;
        if (place) found[*place] = true;
    }
    if (!chosen) return s;
    std::size_t place = 0;
    for (const NumberList::Range& r : chosen->ranges()) {
        for (int n = r.first; n <= r.last; ++n, ++place) {
            if (found[place]) continue;
            if (s.absent_count++ < ABSENT_SHOWN) s.absent.push_back(n);
        }
    }
    return s;
}

// What refuses the choice of rows as a whole, or with skip_invalid is told:
// Locations no row has, and rows more or fewer than the channels they take.
void check_choice(const Survey& s, const ChirpPick& pick, Problems& problems, Problems& told) {
    Problems& to = pick.skip_invalid ? told : problems;
    if (s.absent_count > 0) {
        to.add(0, 0, "--rows names " + std::to_string(s.absent_count) + (s.absent_count == 1 ? " Location" : " Locations") +
                         " no row has: " + number_list_text(s.absent) + (s.absent_count > s.absent.size() ? ", ..." : ""));
    }
    // Kept rows take the channels in turn; those left over are left out.
    if (pick.skip_invalid) return;
    const std::string rows = std::to_string(s.rows) + (s.rows == 1 ? " row" : " rows") + (pick.rows ? " chosen by --rows" : "");
    if (pick.channels && pick.channels->size() != s.rows) {
        problems.add(0, 0, rows + " where --channels names " + std::to_string(pick.channels->size()) + " channels");
    } else if (!pick.channels && s.rows > static_cast<std::size_t>(core::CHANNEL_COUNT)) {
        problems.add(0, 0, rows + " where the repeater has " + std::to_string(core::CHANNEL_COUNT) +
                               " channels (--skip-invalid takes the first that fit)");
    }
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
    // Sets up the band in run, which channel_step and DECODE_CHANNEL below are given, so it comes
    // first.
    core::BAND_FROM_IMAGE(img, run);
    ChirpExport out{csv_line({COLUMNS.begin(), COLUMNS.end()}), {}};
    const auto step = core::channel_step(img, run);
    char tstep[16] = "";
    // The step is in MHz and CHIRP's TStep in kHz: 0.0125 is written as "12.50". Without a step
    // the text stays empty.
    if (step) std::snprintf(tstep, sizeof tstep, "%.2f", *step * 1000);
    const bool users = view == ChirpView::USERS;
    for (int k = 1; k <= core::CHANNEL_COUNT; ++k) {
        const auto ch = core::DECODE_CHANNEL(img, run, k);
        std::string frequency, duplex, offset = "0.000000";
        if (ch) {
            long long rx = hertz(ch->RX_FREQ), tx = hertz(ch->TX_FREQ);
            // Swapped before the sign is chosen. A repeater receiving on 150 and sending on 155 is
            // "150.000000", "+", "5.000000"; for its users the row is "155.000000", "-",
            // "5.000000".
            if (users) std::swap(rx, tx);
            frequency = mhz_text(rx);
            // Whole hertz on both sides, so the offset always says the transmit frequency exactly.
            if (tx != rx) {
                duplex = tx > rx ? "+" : "-";
                offset = mhz_text(tx > rx ? tx - rx : rx - tx);
            }
        }
        // Tones come straight from the record bytes, so a channel whose frequencies cannot be
        // decoded still exports its tones.
        std::string encode = tone_text(img, k, 5), decode = tone_text(img, k, 6);
        if (users) std::swap(encode, decode);
        const ChirpTones t = chirp_tones(encode, decode);
        if (t.cross == "->Tone") out.listen_only.push_back(k);
        // One value for each entry of COLUMNS, in that order; Name, Skip and Comment stay empty.
        out.csv += csv_line({std::to_string(k), "", frequency, duplex, offset, t.mode, t.rtone, t.ctone, "023", "NN", "023",
                             t.cross, "FM", tstep, "", ""});
    }
    return out;
}

void chirp_rows(std::string_view text, const ChirpPick& pick, Problems& problems, Problems& told, const RowSink& each) {
    CsvReader csv(text);
    std::string first;
    if (!next_data_row(csv, first)) {
        problems.add(0, 0, "empty: a header line and a row for each channel to import are needed");
        return;
    }
    const std::optional<Columns> header = header_columns(csv, std::move(first), problems);
    if (!header) return;
    const Columns& c = *header;
    const Survey s = survey(text, c.location, pick.rows);
    if (s.rows == 0 && !pick.rows) problems.add(csv.line(), 0, "no rows after the header: no channel to import");
    const bool in_turn = pick.rows || pick.channels;
    if (in_turn) check_choice(s, pick, problems, told);
    while (next_data_row(csv, first)) {
        ChannelRow row;
        row.line = csv.line();
        const RowFields field(csv, c, std::move(first));
        row.channel = {field(c.location), c.location};
        const auto location = location_number(row.channel.text);
        if (pick.rows && location && !pick.rows->place(*location)) continue;
        if (const std::string mode = field(c.mode); !mode.empty() && mode != "FM" && mode != "NFM")
            row.refusals.push_back({c.mode, "mode " + excerpt(mode) + ": the repeater is FM only"});
        read_frequencies(field, c, row);
        read_tones(field, c, row);
        if (pick.view == ChirpView::USERS) as_users(row);
        if (!in_turn) place_by_location(row, s.from_zero);
        else if (pick.rows && !location) row.refusals.push_back({c.location, "Location '" + excerpt(row.channel.text) + "' is not a number"});
        row.in_turn = in_turn;
        each(row);
    }
}

std::string placeholder_note(const std::vector<int>& channels, ChirpView view) {
    const bool users = view == ChirpView::USERS;
    return channel_list_text(channels) + ": Cross without CrossMode, which CHIRP reads as Tone->Tone: " +
           (users ? "the users' radios send" : "the repeater sends") + " rToneFreq " + std::string(UNUSED_TONE) +
           " Hz there, CHIRP's placeholder for no tone" + (users ? ", and the repeater listens for it" : "");
}

}  // namespace image_tool
