// import --csv: the channels of a CSV file (the tool's own layout or CHIRP's)
// into an image whose other bytes come from a base file or a default image.
#include <algorithm>
#include <map>

#include "core/encoding.h"
#include "core/rules_channel.h"
#include "tools/image/channel_check.h"
#include "tools/image/channel_list.h"
#include "tools/image/channel_row.h"
#include "tools/image/channel_text.h"
#include "tools/image/chirp.h"
#include "tools/image/commands.h"
#include "tools/image/csv.h"
#include "tools/image/image_file.h"
#include "tools/image/problems.h"

namespace image_tool {

namespace {

// The row's values checked as the channel editor checks them, then written
// into channel row.number when nothing is refused; returns whether it was.
// What the editor would have told of the tones as written goes to warnings.
bool put_row(ChannelRow& row, core::Image& img, const core::RunSettings& run, Edition edition,
             std::vector<Refusal>& warnings) {
    auto refuse = [&](int column, std::string why) { row.refusals.push_back({column, std::move(why)}); };
    auto frequency = [&](const std::optional<Field>& field, bool transmit) -> std::optional<double> {
        if (!field) return std::nullopt;
        const auto f = channel_frequency(field->text, transmit, img, run);
        if (!f.value) refuse(field->column, f.error);
        return f.value;
    };
    const auto tx = frequency(row.transmit, true), rx = frequency(row.receive, false);
    std::map<int, std::pair<std::string, int>> tones;  // record byte -> tone and its column
    for (const auto& [record_byte, field] : row.tones) {
        const auto tone = channel_tone(field.text);
        if (tone.value) tones[record_byte] = {*tone.value, field.column};
        else refuse(field.column, tone.error);
    }
    if (!row.refusals.empty() || row.number == 0 || !tx || !rx) return false;
    auto ch = core::DECODE_CHANNEL(img, run, row.number);
    if (!ch) return false;
    for (const auto& [record_byte, tone] : tones) (*ch).*core::tone_byte(record_byte).tone = tone.first;
    ch->TX_FREQ = *tx;
    ch->RX_FREQ = *rx;
    const core::EncodeResult result = core::ENCODE_CHANNEL(img, run, row.number, *ch, edition == Edition::WQZ);
    if (result != core::EncodeResult::OK) {
        refuse(row.transmit->column, std::string(core::encode_refusal(result)));
        return false;
    }
    if (const core::Check told = core::check_tones(ch->TX_TONE, ch->RX_TONE, edition)) {
        int column = 0;
        for (const auto& [record_byte, tone] : tones)
            if (core::tone_byte(record_byte).key == told->path) column = tone.second;
        warnings.push_back({column, told->reason});
    }
    return true;
}

// Checks every row and writes into img those nothing is refused in, each
// channel once. A refused row goes to problems, or with skip_invalid to told
// as left out; told also gets the tones kept against the editor's rules.
// Returns the channels written.
std::vector<int> put_rows(std::vector<ChannelRow>& rows, core::Image& img, const core::RunSettings& run, Edition edition,
                          bool skip_invalid, Problems& problems, Problems& told) {
    std::map<int, int> first_line;  // channel -> line
    std::vector<int> written;
    for (ChannelRow& row : rows) {
        if (row.number > 0) {
            if (const auto seen = first_line.find(row.number); seen != first_line.end()) {
                problems.add(row.line, row.channel.column, "channel " + std::to_string(row.number) + " again (first on line " +
                                                               std::to_string(seen->second) + ")");
                continue;
            }
            first_line[row.number] = row.line;
        }
        std::vector<Refusal> warnings;
        if (put_row(row, img, run, edition, warnings)) written.push_back(row.number);
        for (const Refusal& w : warnings) told.add(row.line, w.column, "warning: " + w.reason);
        // Once each, in the order of the columns: CHIRP's transmit and receive may be one field.
        std::stable_sort(row.refusals.begin(), row.refusals.end(), [](const Refusal& a, const Refusal& b) { return a.column < b.column; });
        row.refusals.erase(std::unique(row.refusals.begin(), row.refusals.end(),
                                       [](const Refusal& a, const Refusal& b) { return a.column == b.column && a.reason == b.reason; }),
                           row.refusals.end());
        for (const Refusal& r : row.refusals) {
            if (skip_invalid) told.add(row.line, r.column, r.reason + "; row left out");
            else problems.add(row.line, r.column, r.reason);
        }
    }
    return written;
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
            problems.add(csv[0].line, static_cast<int>(i + 1), "column '" + excerpt(got[i]) + "' is no tone of the " +
                                                                    std::string(edition_name(edition)) + " edition (" + names + ")");
        } else if (trimmed(got[i]) != header[i]) {
            problems.add(csv[0].line, static_cast<int>(i + 1), "column '" + excerpt(got[i]) + "' where '" + header[i] + "' belongs (" + names + ")");
        }
    }
    if (got.size() < header.size()) problems.add(csv[0].line, 0, "columns " + names + " expected");
    if (problems.any()) return {};
    std::vector<ChannelRow> rows;
    for (std::size_t r = 1; r < csv.size(); ++r) {
        const CsvRow& in = csv[r];
        ChannelRow row{in.line, {in.fields[0], 1}, channel_number(in.fields[0]).value_or(0), {}, {}, {}, {}};
        if (row.number == 0) row.refusals.push_back({1, "'" + excerpt(in.fields[0]) + "' is not a channel number 1 to 14"});
        if (in.fields.size() != header.size()) {
            // The first column the row lacks or has too many.
            row.refusals.push_back({static_cast<int>(std::min(in.fields.size(), header.size()) + 1),
                                    std::to_string(in.fields.size()) + " fields where the header has " + std::to_string(header.size())});
        } else {
            row.transmit = Field{in.fields[1], 2};
            row.receive = Field{in.fields[2], 3};
            for (std::size_t t = 0; t < tones.size(); ++t) row.tones.push_back({tones[t].record_byte, {in.fields[3 + t], static_cast<int>(4 + t)}});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The rows of the file in either layout; what it refuses of the file as a whole goes to problems.
std::vector<ChannelRow> file_rows(const ImportCommand& cmd, const std::vector<CsvRow>& csv, Problems& problems) {
    if (cmd.format == CsvFormat::NATIVE) return native_rows(csv, cmd.edition, problems);
    ChirpRows chirp = chirp_rows(csv, cmd.view, cmd.channels ? &*cmd.channels : nullptr);
    for (const auto& [line, refusal] : chirp.file_problems) problems.add(line, refusal.column, refusal.reason);
    return std::move(chirp.rows);
}

}  // namespace

int run_import(const ImportCommand& cmd, std::ostream& out, std::ostream& err) {
    core::Image img;
    core::RunSettings run = cmd.run;
    std::string base_name = "the default " + std::string(core::band_word(core::band_of(run))) + " image";
    if (!cmd.base.empty()) {
        base_name = file_to_read(cmd.base);
        const auto base = load_image(base_name, err);
        if (!base) return TROUBLE;
        img = *base;
        core::BAND_FROM_IMAGE(img, run);
    } else {
        img = core::DEFAULT_IMAGE(cmd.run);
    }
    const std::string csv_path = file_to_read(cmd.csv);
    std::string error;
    const auto text = read_text_file(csv_path, error);
    if (!text) {
        err << error << "\n";
        return TROUBLE;
    }
    Problems problems(csv_path), told(csv_path);
    const std::vector<CsvRow> csv = read_csv(*text);
    if (csv.empty() && cmd.format == CsvFormat::NATIVE) {
        problems.add(0, 0, "empty: a header line and a row for each of the 14 channels are needed");
        problems.tell(err);
        return TROUBLE;
    }
    std::vector<ChannelRow> rows = file_rows(cmd, csv, problems);
    const bool header_read = !problems.any();  // rows not read are not reported missing besides
    const std::vector<int> written = put_rows(rows, img, run, cmd.edition, cmd.skip_invalid, problems, told);
    std::vector<int> others;
    for (int k = 1; k <= core::CHANNEL_COUNT; ++k)
        if (std::find(written.begin(), written.end(), k) == written.end()) others.push_back(k);
    // The tool's own layout is written whole by export; a missing row is a mistake.
    if (cmd.format == CsvFormat::NATIVE && header_read) {
        std::vector<int> missing;
        for (int k = 1; k <= core::CHANNEL_COUNT; ++k)
            if (std::none_of(rows.begin(), rows.end(), [k](const ChannelRow& r) { return r.number == k; })) missing.push_back(k);
        if (!missing.empty()) problems.add(0, 0, "no row for " + channel_list_text(missing) + " (every channel 1 to 14 is needed)");
    }
    if (problems.any()) {
        problems.tell(err);
        err << cmd.path << ": not written\n";
        return TROUBLE;
    }
    img(core::B_CHECKSUM) = core::CHECKSUM(img);
    if (const std::string failure = write_image_file(cmd.path, img, cmd.force); !failure.empty()) {
        err << cmd.path << ": " << failure << "\n";
        return TROUBLE;
    }
    told.tell(err);
    out << cmd.path << ": " << written.size() << (written.size() == 1 ? " channel" : " channels") << " from " << csv_path;
    if (!others.empty()) out << "; " << channel_list_text(others) << " as in " << base_name;
    out << "\n";
    return 0;
}

}  // namespace image_tool
