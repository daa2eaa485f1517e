// Any 128 bytes may arrive from a data file or the repeater: every reading rule,
// and writing back what was read, must hold for all of them under every band
// and first IF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/encoding.h"
#include "core/report_lines.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    core::Image image;
    std::memcpy(image.bytes.data(), data, std::min(size, image.bytes.size()));

    for (core::Band band : {core::Band::VHF, core::Band::UHF, core::Band::B800}) {
        for (int first_if : {45, 48}) {
            core::RunSettings run;
            core::set_band(run, band);
            run.FIRST_IF = first_if;

            for (int k = 1; k <= core::CHANNEL_COUNT; ++k) {
                const auto ch = core::DECODE_CHANNEL(image, run, k);
                check(ch.has_value() == (core::reference_divider(image) != 0));
                if (!ch) continue;
                check(core::freq_text(ch->TX_FREQ).size() == 8 && core::freq_text(ch->RX_FREQ).size() == 8);
                check(core::freq_text(core::SNAP_FREQ(ch->TX_FREQ, ch->STEP)).size() == 8);
                // A decoded record writes back its own words; tone codes come back masked.
                core::Image copy = image;
                check(core::ENCODE_CHANNEL(copy, run, k, *ch, true) == core::EncodeResult::OK);
                for (int b = 1; b <= 4; ++b) check(copy(core::record_byte(k, b)) == image(core::record_byte(k, b)));
                for (int b = 5; b <= 7; ++b) {
                    const int v = image(core::record_byte(k, b));
                    check(copy(core::record_byte(k, b)) == (v <= 39 ? v : (v & 31)));
                }
                check(core::MATCH_TONE(ch->TX_TONE) == core::TONE_CODE(ch->TX_TONE).value() + 1);
            }
            // The single-channel form is the same code with one channel line.
            for (const auto& line : core::report_lines(image, run, 1, {2024, 2, 29})) check(line.text.size() == 64);

            // The step option only decides the divider that band defaults write.
            for (bool splinter : {false, true}) {
                run.SPLINTER = splinter;
                core::Image banded = image;
                core::BAND_DEFAULTS(banded, band, run);
                check(core::DECODE_CHANNEL(banded, run, 14).has_value());
            }
        }
    }
    check(core::report_lines(image, core::RunSettings{}, 0, {1999, 12, 31}).size() == 23);

    const core::Common common = core::DECODE_COMMON(image);
    check(common.TONE >= 1 && common.TONE <= 3 && common.FILE.size() <= 8);
    core::Image copy = image;
    core::ENCODE_COMMON(copy, common);
    check(copy(5) == image(5) && copy(16) == image(16) && (copy(6) & 0x1F) == (image(6) & 0x1F));
    check(core::DECODE_COMMON(copy) == common);

    core::RunSettings loaded;
    core::BAND_FROM_IMAGE(image, loaded);
    core::Image fresh = core::DEFAULT_IMAGE(loaded);
    check(fresh(8) == core::CHECKSUM(fresh));

    // The typed-text paths: the input's tail as a tone field and as frequencies.
    if (size > image.bytes.size()) {
        const std::string_view typed(reinterpret_cast<const char*>(data) + image.bytes.size(),
                                     std::min<std::size_t>(size - image.bytes.size(), 16));
        if (const auto pos = core::MATCH_TONE(typed)) check(*pos >= 1 && *pos <= 40);
        double f = 0;
        std::memcpy(&f, data + image.bytes.size(), std::min<std::size_t>(size - image.bytes.size(), sizeof f));
        check(core::freq_text(f).size() == 8);
        core::Channel ch{0.005, f, f, "  0.0", " 67.0", "  0.0"};
        core::Image target = image;
        if (core::ENCODE_CHANNEL(target, loaded, 1, ch, false) != core::EncodeResult::OK) check(target == image);
        core::SNAP_FREQ(f, 0.00625);
    }
    return 0;
}
