/*
 * Writes an image's channels as CSV, either in the program's own columns or in CHIRP's. run_export
 * loads the image, warns when it has no step, then sends the chosen CSV to out. Notes go to err,
 * so that redirected output holds CSV alone.
 */
#include "tools/image/export.h"

#include <vector>

#include "core/encoding.h"
#include "tools/image/channel_list.h"
#include "tools/image/channel_text.h"
#include "tools/image/chirp.h"
#include "tools/image/commands.h"
#include "tools/image/csv.h"
#include "tools/image/image_file.h"

namespace image_tool {

std::string channels_csv(const core::Image& img, Edition edition) {
    core::RunSettings run;
    // DECODE_CHANNEL below reads frequencies with run, so the image's band and first IF must be in
    // it first.
    core::BAND_FROM_IMAGE(img, run);
    const std::vector<ToneColumn> tones = shown_tones(edition);

    std::vector<std::string> header = {"Channel", "Transmit", "Receive"};
    for (const ToneColumn& tone : tones) header.emplace_back(tone.label);
    std::string csv = csv_line(header);
    for (int k = 1; k <= core::CHANNEL_COUNT; ++k) {
        const auto ch = core::DECODE_CHANNEL(img, run, k);
        // Without a step ch is empty and both frequencies become empty fields, so the tones still
        // fall under their own headings.
        std::vector<std::string> fields = {std::to_string(k), ch ? frequency_text(ch->TX_FREQ) : "",
                                           ch ? frequency_text(ch->RX_FREQ) : ""};
        for (const ToneColumn& tone : tones) fields.push_back(tone_text(img, k, tone.record_byte));
        csv += csv_line(fields);
    }
    return csv;
}

int run_export(const ExportCommand& cmd, std::ostream& out, std::ostream& err) {
    const std::string path = file_to_read(cmd.path);
    const auto image = load_image(path, err);
    if (!image) return TROUBLE;
    // A missing step is no failure here: the export goes on and the status stays 0.
    if (!core::reference_divider(*image)) err << path << ": no channel step; frequencies left empty\n";
    if (cmd.format == CsvFormat::NATIVE) {
        out << channels_csv(*image, cmd.edition);
        return 0;
    }
    const ChirpExport chirp = chirp_csv(*image, cmd.view);
    out << chirp.csv;
    // The CSV stays right for a CHIRP that reads CrossMode; the note is for one that does not.
    if (!chirp.listen_only.empty()) {
        err << path << ": " << channel_list_text(chirp.listen_only)
            << " listen for a tone and send none (Cross, CrossMode ->Tone); a CHIRP without the CrossMode column sends 88.5 Hz there\n";
    }
    return 0;
}

}  // namespace image_tool
