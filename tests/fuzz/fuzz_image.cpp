// Any 128 bytes may arrive from a data file or the repeater: every reading rule,
// and writing back what was read, must hold for all of them under every band
// and first IF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "model/encoding.h"
#include "model/report_lines.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    model::Image image;
    std::memcpy(image.bytes.data(), data, std::min(size, image.bytes.size()));

    for (model::Band band : {model::Band::VHF, model::Band::UHF, model::Band::B800}) {
        for (int first_if : {45, 48}) {
            model::RunSettings run;
            model::set_band(run, band);
            run.FIRST_IF = first_if;

            for (int k = 1; k <= model::CHANNEL_COUNT; ++k) {
                const auto ch = model::DECODE_CHANNEL(image, run, k);
                check(ch.has_value() == (model::reference_divider(image) != 0));
                if (!ch) continue;
                check(model::freq_text(ch->TX_FREQ).size() == 8 && model::freq_text(ch->RX_FREQ).size() == 8);
                check(model::freq_text(model::SNAP_FREQ(ch->TX_FREQ, ch->STEP)).size() == 8);
                // A decoded record writes back its own words; tone codes come back masked.
                model::Image copy = image;
                check(model::ENCODE_CHANNEL(copy, run, k, *ch, true) == model::EncodeResult::OK);
                for (int b = 1; b <= 4; ++b) check(copy(model::record_byte(k, b)) == image(model::record_byte(k, b)));
                for (int b = 5; b <= 7; ++b) {
                    const int v = image(model::record_byte(k, b));
                    check(copy(model::record_byte(k, b)) == (v <= 39 ? v : (v & 31)));
                }
                check(model::MATCH_TONE(ch->TX_TONE) == model::TONE_CODE(ch->TX_TONE).value() + 1);
            }
            // The single-channel form is the same code with one channel line.
            for (const auto& line : model::report_lines(image, run, 1, {2024, 2, 29})) check(line.text.size() == 64);

            // The step option only decides the divider that band defaults write.
            for (bool splinter : {false, true}) {
                run.SPLINTER = splinter;
                model::Image banded = image;
                model::BAND_DEFAULTS(banded, band, run);
                check(model::DECODE_CHANNEL(banded, run, 14).has_value());
            }
        }
    }
    check(model::report_lines(image, model::RunSettings{}, 0, {1999, 12, 31}).size() == 23);

    const model::Common common = model::DECODE_COMMON(image);
    check(common.TONE >= 1 && common.TONE <= 3 && common.FILE.size() <= 8);
    model::Image copy = image;
    model::ENCODE_COMMON(copy, common);
    check(copy(5) == image(5) && copy(16) == image(16) && (copy(6) & 0x1F) == (image(6) & 0x1F));
    check(model::DECODE_COMMON(copy) == common);

    model::RunSettings loaded;
    model::BAND_FROM_IMAGE(image, loaded);
    model::Image fresh = model::DEFAULT_IMAGE(loaded);
    check(fresh(8) == model::CHECKSUM(fresh));

    // The typed-text paths: the input's tail as a tone field and as frequencies.
    if (size > image.bytes.size()) {
        const std::string_view typed(reinterpret_cast<const char*>(data) + image.bytes.size(),
                                     std::min<std::size_t>(size - image.bytes.size(), 16));
        if (const auto pos = model::MATCH_TONE(typed)) check(*pos >= 1 && *pos <= 40);
        double f = 0;
        std::memcpy(&f, data + image.bytes.size(), std::min<std::size_t>(size - image.bytes.size(), sizeof f));
        check(model::freq_text(f).size() == 8);
        model::Channel ch{0.005, f, f, "  0.0", " 67.0", "  0.0"};
        model::Image target = image;
        if (model::ENCODE_CHANNEL(target, loaded, 1, ch, false) != model::EncodeResult::OK) check(target == image);
        model::SNAP_FREQ(f, 0.00625);
    }
    return 0;
}
