// import --csv: the channels of a CSV file (the tool's own layout or CHIRP's)
// into an image whose other bytes come from a base file or a default image.
#include <algorithm>
#include <array>
#include <map>
#include <string_view>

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

// Takes the rows one at a time and writes into the image those nothing is
// refused in, each channel once. A refused row goes to problems, or with
// skip_invalid to told as left out; told also gets the tones kept against the
// editor's rules. Of the rows it keeps only which channels they named.
class ChannelWriter {
public:
    ChannelWriter(core::Image& img, const core::RunSettings& run, const ImportCommand& cmd, Problems& problems, Problems& told)
        : img_(img), run_(run), cmd_(cmd), problems_(problems), told_(told) {
        if (cmd.chirp.channels) turns_ = *cmd.chirp.channels;
        else for (int k = 1; k <= core::CHANNEL_COUNT; ++k) turns_.push_back(k);
    }

    void take(ChannelRow& row) {
        if (row.in_turn) {
            if (turn_ == turns_.size()) {
                if (left_over_++ == 0) left_over_line_ = row.line;
                return;
            }
            row.number = turns_[turn_];
        } else if (row.number > 0) {
            int& first = first_line_[static_cast<std::size_t>(row.number)];
            if (first > 0) {
                problems_.add(row.line, row.channel.column,
                              "channel " + std::to_string(row.number) + " again (first on line " + std::to_string(first) + ")");
                return;
            }
            first = row.line;
        }
        std::vector<Refusal> warnings;
        if (put_row(row, img_, run_, cmd_.edition, warnings)) {
            written_.push_back(row.number);
            if (row.in_turn) ++turn_;
            if (row.sends_placeholder) placeholder_.push_back(row.number);
        }
        for (const Refusal& w : warnings) told_.add(row.line, w.column, "warning: " + w.reason);
        // Once each, in the order of the columns: CHIRP's transmit and receive may be one field.
        std::stable_sort(row.refusals.begin(), row.refusals.end(), [](const Refusal& a, const Refusal& b) { return a.column < b.column; });
        row.refusals.erase(std::unique(row.refusals.begin(), row.refusals.end(),
                                       [](const Refusal& a, const Refusal& b) { return a.column == b.column && a.reason == b.reason; }),
                           row.refusals.end());
        for (const Refusal& r : row.refusals) {
            if (cmd_.chirp.skip_invalid) told_.add(row.line, r.column, r.reason + "; row left out");
            else problems_.add(row.line, r.column, r.reason);
        }
    }
    // What is told once the rows are in: those no channel was left for, the placeholders sent.
    void finish(ChirpView view) {
        if (left_over_ > 0) {
            told_.add(left_over_line_, 0, std::to_string(left_over_) + (left_over_ == 1 ? " row" : " rows") +
                                              " left out from here on: " + channel_list_text(turns_) + " taken");
        }
        if (!placeholder_.empty()) told_.add(0, 0, placeholder_note(placeholder_, view));
    }
    const std::vector<int>& written() const { return written_; }
    // Whether a row named channel k, refused or not.
    bool named(int k) const { return first_line_[static_cast<std::size_t>(k)] > 0; }

private:
    core::Image& img_;
    const core::RunSettings& run_;
    const ImportCommand& cmd_;
    Problems &problems_, &told_;
    std::array<int, core::CHANNEL_COUNT + 1> first_line_{};  // by channel; 0 before its first row
    std::vector<int> written_;
    // The channels rows take in turn: --channels, or all in order.
    std::vector<int> turns_;
    std::size_t turn_ = 0;
    std::size_t left_over_ = 0;  // rows kept once every channel was taken
    int left_over_line_ = 0;     // the first of them
    std::vector<int> placeholder_;
};

// The tool's own layout, as export --csv writes it: a header naming the
// edition's columns, then one row a channel; false when the header is refused.
bool native_rows(std::string_view text, Edition edition, Problems& problems, const RowSink& each) {
    const std::vector<ToneColumn> tones = shown_tones(edition);
    std::vector<std::string> header = {"Channel", "Transmit", "Receive"};
    for (const ToneColumn& t : tones) header.emplace_back(t.label);
    std::string names;
    for (const std::string& h : header) names += (names.empty() ? "" : ", ") + h;
    CsvReader csv(text);
    csv.next_row();  // the header, which the caller has seen is there
    std::string got;
    std::size_t count = 0;
    for (; csv.next_field(got); ++count) {
        if (count >= header.size()) {
            problems.add(csv.line(), static_cast<int>(count + 1), "column '" + excerpt(got) + "' is no tone of the " +
                                                                      std::string(edition_name(edition)) + " edition (" + names + ")");
        } else if (trimmed(got) != header[count]) {
            problems.add(csv.line(), static_cast<int>(count + 1), "column '" + excerpt(got) + "' where '" + header[count] + "' belongs (" + names + ")");
        }
    }
    if (count < header.size()) problems.add(csv.line(), 0, "columns " + names + " expected");
    if (problems.any()) return false;
    std::vector<std::string> fields;
    while (csv.next_row()) {
        // Only as many fields as the header has are kept; the rest are counted.
        fields.assign(header.size(), std::string());
        count = 0;
        while (csv.next_field(count < fields.size() ? fields[count] : got)) ++count;
        ChannelRow row;
        row.line = csv.line();
        row.channel = {fields[0], 1};
        row.number = channel_number(fields[0]).value_or(0);
        if (row.number == 0) row.refusals.push_back({1, "'" + excerpt(fields[0]) + "' is not a channel number 1 to 14"});
        if (count != header.size()) {
            // The first column the row lacks or has too many.
            row.refusals.push_back({static_cast<int>(std::min(count, header.size()) + 1),
                                    std::to_string(count) + " fields where the header has " + std::to_string(header.size())});
        } else {
            row.transmit = Field{fields[1], 2};
            row.receive = Field{fields[2], 3};
            for (std::size_t t = 0; t < tones.size(); ++t) row.tones.push_back({tones[t].record_byte, {fields[3 + t], static_cast<int>(4 + t)}});
        }
        each(row);
    }
    return true;
}

// What the first channel written became, in the repeater's terms, so a file
// read in the wrong view shows at once.
std::string first_channel_line(const core::Image& img, const core::RunSettings& run, const std::vector<int>& written,
                               ChirpView view) {
    const int k = *std::min_element(written.begin(), written.end());
    const auto ch = core::DECODE_CHANNEL(img, run, k);
    return "channel " + std::to_string(k) + ": the repeater transmits " + frequency_text(ch->TX_FREQ) + ", receives " +
           frequency_text(ch->RX_FREQ) + (view == ChirpView::USERS ? " (users' view)" : " (repeater's view)");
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
    if (cmd.format == CsvFormat::NATIVE && !CsvReader(*text).next_row()) {
        problems.add(0, 0, "empty: a header line and a row for each of the 14 channels are needed");
        problems.tell(err);
        return TROUBLE;
    }
    ChannelWriter writer(img, run, cmd, problems, told);
    const RowSink each = [&writer](ChannelRow& row) { writer.take(row); };
    const std::vector<int>& written = writer.written();
    if (cmd.format == CsvFormat::CHIRP) {
        chirp_rows(*text, cmd.chirp, problems, told, each);
        writer.finish(cmd.chirp.view);
    } else if (native_rows(*text, cmd.edition, problems, each)) {
        // The tool's own layout is written whole by export; a missing row is a mistake.
        std::vector<int> missing;
        for (int k = 1; k <= core::CHANNEL_COUNT; ++k)
            if (!writer.named(k)) missing.push_back(k);
        if (!missing.empty()) problems.add(0, 0, "no row for " + channel_list_text(missing) + " (every channel 1 to 14 is needed)");
    }
    if (!problems.any() && written.empty()) {
        told.tell(err);  // the rows left out, which say why
        problems.add(0, 0, "no row becomes a channel: nothing to import");
    }
    std::vector<int> others;
    for (int k = 1; k <= core::CHANNEL_COUNT; ++k)
        if (std::find(written.begin(), written.end(), k) == written.end()) others.push_back(k);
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
    if (cmd.format == CsvFormat::CHIRP) out << first_channel_line(img, run, written, cmd.chirp.view) << "\n";
    return 0;
}

}  // namespace image_tool
