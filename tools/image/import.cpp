// import --csv: the channels of a CSV file (the tool's own layout or CHIRP's)
// into an image whose other bytes come from a base file or a default image.
#include <algorithm>
#include <map>

#include "core/encoding.h"
#include "tools/image/channel_check.h"
#include "tools/image/channel_text.h"
#include "tools/image/chirp.h"
#include "tools/image/commands.h"
#include "tools/image/csv.h"
#include "tools/image/image_file.h"
#include "tools/image/problems.h"

namespace image_tool {

namespace {

// A value as the file gave it, with the column it came from (1 on).
struct Field {
    std::string text;
    int column = 0;
};

// One channel row, whichever layout it came in.
struct ChannelRow {
    int line = 0;
    Field channel, transmit, receive;
    std::vector<std::pair<int, Field>> tones;  // record byte and value
};

std::optional<int> channel_number(std::string_view text) {
    text = trimmed(text);
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const int k = std::stoi(std::string(text));
    if (k < 1 || k > core::CHANNEL_COUNT) return std::nullopt;
    return k;
}

// Writes the rows into img, every channel once; says on problems what it refused.
void put_rows(const std::vector<ChannelRow>& rows, core::Image& img, const core::RunSettings& run, bool write_enc,
              Problems& problems) {
    std::map<int, int> first_line;  // channel -> line
    for (const ChannelRow& row : rows) {
        const auto k = channel_number(row.channel.text);
        if (!k) {
            problems.add(row.line, row.channel.column, "'" + row.channel.text + "' is not a channel number 1 to 14");
            continue;
        }
        if (const auto seen = first_line.find(*k); seen != first_line.end()) {
            problems.add(row.line, row.channel.column, "channel " + std::to_string(*k) + " again (first on line " +
                                                           std::to_string(seen->second) + ")");
            continue;
        }
        first_line[*k] = row.line;
        bool fine = true;
        const auto tx = channel_frequency(row.transmit.text, true, img, run);
        if (!tx.value) problems.add(row.line, row.transmit.column, tx.error);
        const auto rx = channel_frequency(row.receive.text, false, img, run);
        if (!rx.value) problems.add(row.line, row.receive.column, rx.error);
        fine = tx.value && rx.value;
        auto ch = core::DECODE_CHANNEL(img, run, *k);
        for (const auto& [record_byte, field] : row.tones) {
            const auto tone = channel_tone(field.text);
            if (!tone.value) {
                problems.add(row.line, field.column, tone.error);
                fine = false;
                continue;
            }
            if (ch) (record_byte == 5 ? ch->TX_TONE : record_byte == 6 ? ch->RX_TONE : ch->ENC_TONE) = *tone.value;
        }
        if (!fine || !ch) continue;
        ch->TX_FREQ = *tx.value;
        ch->RX_FREQ = *rx.value;
        const core::EncodeResult result = core::ENCODE_CHANNEL(img, run, *k, *ch, write_enc);
        if (result != core::EncodeResult::OK) problems.add(row.line, row.transmit.column, encode_failure(result, *ch));
    }
    std::string missing;
    for (int k = 1; k <= core::CHANNEL_COUNT; ++k)
        if (!first_line.contains(k)) missing += (missing.empty() ? "" : ", ") + std::to_string(k);
    if (!missing.empty()) problems.add(0, 0, "no row for channel " + missing + " (every channel 1 to 14 is needed)");
}

// The tool's own layout, as export --csv writes it: a header naming the
// edition's columns, then one row a channel.
std::vector<ChannelRow> native_rows(const std::vector<CsvRow>& csv, Edition edition, Problems& problems) {
    const std::vector<ToneColumn> tones = shown_tones(edition);
    std::vector<std::string> header = {"Channel", "Transmit", "Receive"};
    for (const ToneColumn& t : tones) header.emplace_back(t.label);
    std::string names;
    for (const std::string& h : header) names += (names.empty() ? "" : ", ") + h;
    const std::vector<std::string>& got = csv[0].fields;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (i >= header.size()) {
            problems.add(csv[0].line, static_cast<int>(i + 1), "column '" + got[i] + "' is no tone of the " +
                                                                    std::string(edition_name(edition)) + " edition (" + names + ")");
        } else if (trimmed(got[i]) != header[i]) {
            problems.add(csv[0].line, static_cast<int>(i + 1), "column '" + got[i] + "' where '" + header[i] + "' belongs (" + names + ")");
        }
    }
    if (got.size() < header.size()) problems.add(csv[0].line, 0, "columns " + names + " expected");
    if (problems.any()) return {};
    std::vector<ChannelRow> rows;
    for (std::size_t r = 1; r < csv.size(); ++r) {
        const CsvRow& in = csv[r];
        if (in.fields.size() != header.size()) {
            problems.add(in.line, 0, std::to_string(in.fields.size()) + " fields where the header has " + std::to_string(header.size()));
            continue;
        }
        ChannelRow row{in.line, {in.fields[0], 1}, {in.fields[1], 2}, {in.fields[2], 3}, {}};
        for (std::size_t t = 0; t < tones.size(); ++t) row.tones.push_back({tones[t].record_byte, {in.fields[3 + t], static_cast<int>(4 + t)}});
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

int run_import(const ImportCommand& cmd, std::ostream& out, std::ostream& err) {
    core::Image img;
    core::RunSettings run = cmd.run;
    if (!cmd.base.empty()) {
        const auto base = load_image(cli::file_to_read(cmd.base), err);
        if (!base) return 1;
        img = *base;
        core::BAND_FROM_IMAGE(img, run);
    } else {
        img = core::DEFAULT_IMAGE(cmd.run);
    }
    const std::string csv_path = cli::file_to_read(cmd.csv);
    std::string error;
    const auto text = read_text_file(csv_path, error);
    if (!text) {
        err << error << "\n";
        return 1;
    }
    Problems problems(csv_path);
    const std::vector<CsvRow> csv = read_csv(*text);
    if (csv.empty()) {
        problems.add(0, 0, "empty: a header line and a row for each of the 14 channels are needed");
        problems.tell(err);
        return 1;
    }
    std::vector<ChannelRow> rows;
    if (cmd.format == CsvFormat::CHIRP) {
        for (const ChirpRow& c : chirp_rows(csv, [&](int line, int column, const std::string& why) { problems.add(line, column, why); })) {
            ChannelRow row{c.line, {c.location, c.location_column}, {c.transmit, c.transmit_column}, {c.receive, c.receive_column}, {}};
            row.tones.push_back({5, {c.transmit_tone, c.transmit_tone_column}});
            row.tones.push_back({6, {c.receive_tone, c.receive_tone_column}});
            rows.push_back(std::move(row));
        }
    } else {
        rows = native_rows(csv, cmd.edition, problems);
    }
    if (!problems.any()) put_rows(rows, img, run, cmd.edition == Edition::WQZ, problems);
    if (problems.any()) {
        problems.tell(err);
        err << cmd.path << ": not written\n";
        return 1;
    }
    img(core::B_CHECKSUM) = core::CHECKSUM(img);
    if (const std::string failure = write_image_file(cmd.path, img, cmd.force); !failure.empty()) {
        err << cmd.path << ": " << failure << "\n";
        return 1;
    }
    out << cmd.path << ": 14 channels from " << csv_path << "\n";
    return 0;
}

}  // namespace image_tool
