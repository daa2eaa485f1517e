#include "tools/image/export.h"

#include <vector>

#include "core/encoding.h"
#include "tools/image/channel_text.h"
#include "tools/image/commands.h"
#include "tools/image/image_file.h"

namespace image_tool {

namespace {

constexpr std::string_view CSV_LINE_END = "\r\n";

std::string csv_line(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        line += csv_field(fields[i]);
    }
    return line += CSV_LINE_END;
}

}  // namespace

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string channels_csv(const core::Image& img, Edition edition) {
    core::RunSettings run;
    core::BAND_FROM_IMAGE(img, run);
    const std::vector<ToneColumn> tones = shown_tones(edition);

    std::vector<std::string> header = {"Channel", "Transmit", "Receive"};
    for (const ToneColumn& tone : tones) header.emplace_back(tone.label);
    std::string csv = csv_line(header);
    for (int k = 1; k <= core::CHANNEL_COUNT; ++k) {
        const auto ch = core::DECODE_CHANNEL(img, run, k);
        std::vector<std::string> fields = {std::to_string(k), ch ? frequency_text(ch->TX_FREQ) : "",
                                           ch ? frequency_text(ch->RX_FREQ) : ""};
        for (const ToneColumn& tone : tones) fields.push_back(tone_text(img, k, tone.record_byte));
        csv += csv_line(fields);
    }
    return csv;
}

int run_export(const ExportCommand& cmd, std::ostream& out, std::ostream& err) {
    const auto image = load_image(cmd.path, err);
    if (!image) return 1;
    if (!core::reference_divider(*image)) err << cmd.path << ": no channel step; frequencies left empty\n";
    out << channels_csv(*image, cmd.edition);
    return 0;
}

}  // namespace image_tool
