// The repeater's rules, each stated once: every setting's bits, words and key,
// every range end, and what the checks say, held against what the image
// coding does with them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>

#include "core/dos_name.h"
#include "core/rules_channel.h"
#include "core/program_settings.h"
#include "core/report_lines.h"
#include "core/rules_common.h"
#include "core/tables.h"
#include "platform/cp437.h"

namespace {

using core::Setting;

// The common settings decoded from an image of zeros but for the bits set.
core::Common decoded_with(int byte, int bits) {
    core::Image img;
    img(byte) = static_cast<std::uint8_t>(bits);
    return core::DECODE_COMMON(img);
}

// A value written into an image and read back.
core::Common round_trip(const core::Common& common) {
    core::Image img;
    core::ENCODE_COMMON(img, common);
    return core::DECODE_COMMON(img);
}

// The report's line for a setting's label, from its first character after the label.
std::string report_value(const core::Image& img, std::string_view label) {
    // The first line holding the label wins. Report labels run up to the value column, padding
    // included, so what is left begins with the value itself, such as "0.75 Seconds" for the
    // interval.
    for (const core::ReportLine& line : core::report_lines(img, core::RunSettings{}, 0, {2024, 3, 7})) {
        const std::string text = platform::utf8_of(line.text);
        const auto at = text.find(label);
        if (at != std::string::npos) return text.substr(at + label.size());
    }
    return "(no line)";
}

// Walks the COMMON_SETTINGS table, so a setting added there is tested without a new case. Each
// value is a variant, and std::visit picks the lambda for its kind; a new kind needs a lambda of
// its own here before this compiles.
TEST(Rules, EachSettingsValuesComeBackThroughItsBits) {
    for (const core::CommonSetting& s : core::COMMON_SETTINGS) {
        SCOPED_TRACE(s.json_key);
        std::visit(core::Overloaded{
                       [&](const core::Text& t) {
                           core::Common c;
                           c.*t.member = std::string(static_cast<std::size_t>(t.size), 'Q');
                           EXPECT_EQ(round_trip(c).*t.member, c.*t.member);
                       },
                       [&](const core::Flag& f) {
                           // The bit alone reads as this setting alone, and is written back alone.
                           const core::Common on = decoded_with(s.bits.byte, s.bits.mask);
                           EXPECT_TRUE(on.*f.member);
                           // Clearing the one member must give the same Common as an image of
                           // zeros; if the bit also touched another setting, the two would differ.
                           core::Common off = on;
                           off.*f.member = false;
                           EXPECT_EQ(off, decoded_with(s.bits.byte, 0));
                           core::Image written;
                           core::ENCODE_COMMON(written, on);
                           EXPECT_EQ(written(s.bits.byte), s.bits.mask);
                           // Looks at the flag byte the setting does not live in, which must stay
                           // zero. This counts on a flag sitting in B_FLAGS_A or B_FLAGS_B; one in
                           // a third byte would need a wider check.
                           EXPECT_EQ(written(s.bits.byte == core::B_FLAGS_A ? core::B_FLAGS_B : core::B_FLAGS_A), 0);
                       },
                       [&](const core::Choice& ch) {
                           for (int v = 1; v <= static_cast<int>(ch.words.size()); ++v) {
                               core::Common c;
                               c.*ch.member = v;
                               EXPECT_EQ(round_trip(c).*ch.member, v) << v;
                               // Stepping goes round: with three words, 1 gives 2, 2 gives 3, and
                               // 3 gives 3 % 3 + 1 = 1.
                               EXPECT_EQ(core::next_choice(ch, v), v % static_cast<int>(ch.words.size()) + 1);
                           }
                       },
                       [&](const core::Number& n) {
                           for (int v = n.low; v <= n.high; v += n.step) {
                               core::Common c;
                               c.*n.member = v;
                               // A time-out the timer's counts cannot keep reads back as
                               // another, which its check tells; that one is kept.
                               const core::Common back = round_trip(c);
                               // Holds in both directions: a value may change on the way only if
                               // it is typed and has a finding, and a finding must mean that it
                               // changes. 45 seconds, for example, is stored as 18 and comes back
                               // as 46.
                               EXPECT_EQ(back.*n.member != v, n.typed && core::check_time_out(v)) << v;
                               // A second trip must change nothing more: 46 is stored as 18 again
                               // and stays 46.
                               EXPECT_EQ(round_trip(back), back) << v;
                           }
                       },
                   },
                   s.value);
    }
}

TEST(Rules, EachWordIsTheReportsAndEachKeyIsOnce) {
    std::set<std::string_view> keys, labels;
    for (const core::CommonSetting& s : core::COMMON_SETTINGS) {
        SCOPED_TRACE(s.json_key);
        EXPECT_TRUE(keys.insert(s.json_key).second);
        EXPECT_TRUE(labels.insert(s.diff_label).second);
        const auto* flag = std::get_if<core::Flag>(&s.value);
        // Other kinds have no on and off pair of words, and a flag without a report label has no
        // line to look for.
        if (!flag || s.report_label.empty()) continue;
        const core::Words& words = core::report_words(s);
        EXPECT_EQ(s.editor.on.size(), s.editor.off.size());  // the editor writes one over the other
        for (const bool on : {true, false}) {
            core::Image img = core::DEFAULT_IMAGE(core::RunSettings{});
            img(s.bits.byte) = static_cast<std::uint8_t>(on ? img(s.bits.byte) | s.bits.mask : img(s.bits.byte) & ~s.bits.mask);
            const std::string_view word = on ? words.on : words.off;
            // An empty word is a blank line: the label is not there at all.
            if (word.empty()) EXPECT_EQ(report_value(img, s.report_label), "(no line)");
            else EXPECT_TRUE(report_value(img, s.report_label).starts_with(word)) << word;
        }
    }
    for (std::size_t i = 0; i < core::LOCK.size(); ++i) {
        const std::string_view tone = core::LOCK[i];
        // Starts from the decoded defaults, so ENCODE_COMMON writes the other settings back as
        // they were and only the tone differs. The tone is spread over a bit in byte 1 and one in
        // byte 6, so setting it by hand would take both.
        core::Common c = core::DECODE_COMMON(core::DEFAULT_IMAGE(core::RunSettings{}));
        c.TONE = static_cast<int>(i) + 1;
        core::Image img = core::DEFAULT_IMAGE(core::RunSettings{});
        core::ENCODE_COMMON(img, c);
        EXPECT_TRUE(report_value(img, core::setting(Setting::SYSTEM_TONE).report_label).starts_with(tone)) << tone;
    }
    // The interval shows with its unit only while priority sampling is on.
    core::Image img = core::DEFAULT_IMAGE(core::RunSettings{});
    const std::string_view interval = core::setting(Setting::INTERVAL).report_label;
    EXPECT_TRUE(report_value(img, interval).starts_with("0.75 Seconds"));
    // Sampling is on in the default image. Dropping its bit removes the whole interval line,
    // though the interval's own byte is untouched.
    img(core::setting(Setting::PRISAMP).bits.byte) &= static_cast<std::uint8_t>(~core::setting(Setting::PRISAMP).bits.mask);
    EXPECT_EQ(report_value(img, interval), "(no line)");
}

TEST(Rules, TheRestOfTheCommonBytes) {
    struct Case {
        const char* what;
        core::Bits bits;
        int byte, mask;
    };
    // Pins the layout with plain numbers, so a constant moved by mistake fails here even if
    // encoding and decoding still agree with each other. The four masks in byte 6 share no bit.
    const Case cases[] = {
        {"band code", core::BAND_CODE, 6, 0x03},      {"spare pair", core::SPARE_BITS, 6, 0x0C},
        {"first IF 48", core::FIRST_IF_48, 6, 0x10},  {"system tone 2", core::SYSTEM_TONE_2, 1, 0x20},
        {"system tone 3", core::SYSTEM_TONE_3, 6, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.bits.byte, c.byte);
        EXPECT_EQ(c.bits.mask, c.mask);
    }
    // Byte 6's tone bit wins, and byte 1's is dropped under it.
    core::Image img;
    img(1) = 0x20;
    // 0x1F fills the band code, the spare pair and the first IF bit. Encoding the common settings
    // has to leave them as they were, so 0x20 for tone 3 plus 0x1F gives the 0x3F expected below.
    img(6) = 0x20 | 0x1F;
    const core::Common common = core::DECODE_COMMON(img);
    EXPECT_EQ(common.TONE, 3);
    core::ENCODE_COMMON(img, common);
    EXPECT_EQ(img(1), 0);
    EXPECT_EQ(img(6), 0x3F);
}

TEST(Rules, TheIntervalStepsAndItsCheck) {
    const core::CommonSetting& interval = core::setting(Setting::INTERVAL);
    const auto& steps = std::get<core::Number>(interval.value);
    struct Case {
        int rate;
        int next;
        bool on_a_step;
    };
    // Rates are hundredths of a second, 25 to 250 in steps of 25. A rate between steps moves to
    // the next one up, 29 to 50, and one at or past the top goes round to 25. Zero divides evenly
    // by 25 but lies below the range, so it is not a step.
    const Case cases[] = {
        {25, 50, true}, {75, 100, true}, {250, 25, true}, {0, 25, false}, {29, 50, false}, {255, 25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(core::next_step(steps, c.rate), c.next);
        EXPECT_EQ(!core::check_step(interval, c.rate), c.on_a_step);
    }
    EXPECT_EQ(*core::check_step(interval, 29),
              (core::Finding{"interval", "0.29 is not a step of the interval (0.25 to 2.50 Sec in steps of 0.25)"}));
}

TEST(Rules, TheTimeOutRangeAndItsCounts) {
    struct Case {
        int seconds;
        int byte;
        const char* finding;  // empty: taken as it is
    };
    // The bytes fit seconds / 2.56 rounded to the nearest count and held at 255: 45 / 2.56 is
    // 17.6, so 18. Reading back drops the fraction: 18 x 2.56 = 46.08 gives 46, and 12 x 2.56 =
    // 30.72 gives 30. That is why 30 is kept and 45 is not.
    const Case cases[] = {
        {30, 12, ""},
        {120, 47, ""},
        {110, 43, ""},
        {45, 18, "45 would read back as 46 (the timer counts 2.56 s): 43 or 46 are kept"},
        {29, 11, "29 is outside 30-120 Seconds"},
        {121, 47, "121 is outside 30-120 Seconds"},
        {5000, 255, "5000 is outside 30-120 Seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(core::time_out_byte(c.seconds), c.byte);
        const core::Check found = core::check_time_out(c.seconds);
        EXPECT_EQ(found ? found->reason : "", c.finding);
        EXPECT_EQ(found ? found->path : "time_out", "time_out");
    }
    EXPECT_EQ(core::time_out_seconds(47), 120);
    EXPECT_EQ(core::time_out_seconds(18), 46);
}

TEST(Rules, EachBandRangeEndAndTheExactGrid) {
    struct Case {
        core::Band band;
        bool transmit;
        double low, high;
    };
    // VHF is the one band whose upper end differs by direction, 175 for transmit and 174 for
    // receive, which is why the check needs to know the direction.
    const Case cases[] = {
        {core::Band::VHF, true, 136, 175},   {core::Band::VHF, false, 136, 174},
        {core::Band::UHF, true, 400, 512},   {core::Band::UHF, false, 400, 512},
        {core::Band::B800, true, 800, 950},  {core::Band::B800, false, 800, 950},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << core::band_word(c.band) << (c.transmit ? " transmit" : " receive"));
        // Both ends belong to the range; 0.0001 MHz, or 100 Hz, beyond either is already outside.
        EXPECT_FALSE(core::check_frequency_range(c.band, c.transmit, c.low));
        EXPECT_FALSE(core::check_frequency_range(c.band, c.transmit, c.high));
        EXPECT_TRUE(core::check_frequency_range(c.band, c.transmit, c.low - 0.0001));
        EXPECT_TRUE(core::check_frequency_range(c.band, c.transmit, c.high + 0.0001));
    }
    EXPECT_EQ(core::check_frequency_range(core::Band::UHF, false, 512.5)->reason,
              "512.5000 is outside the UHF receive range 400-512");

    core::RunSettings vhf;
    vhf.band = core::Band::VHF;
    core::RunSettings splinter = vhf;
    splinter.SPLINTER = true;
    // SPLINTER selects the 6.25 kHz grid in place of the 5 kHz one. Each image is built for its
    // own settings, so image and settings have to be passed as a pair.
    const core::Image five = core::DEFAULT_IMAGE(vhf);
    const core::Image six = core::DEFAULT_IMAGE(splinter);
    EXPECT_DOUBLE_EQ(core::exact_channel(155.005, true, five, vhf).mhz, 155.005);
    // 155.0063 is 155.00625, one 6.25 kHz step above 155, rounded to four decimals. exact_channel
    // takes it as that channel and returns the unrounded frequency.
    EXPECT_NEAR(core::exact_channel(155.0063, false, six, vhf).mhz, 155.00625, 1e-9);  // shown to four decimals
    const core::ChannelFrequency between = core::exact_channel(155.0037, true, five, vhf);
    ASSERT_TRUE(between.finding);
    EXPECT_EQ(*between.finding,
              (core::Finding{"transmit", "155.0037 is not a channel of the 5 kHz grid (155.0000 and 155.0050 are)"}));
    EXPECT_TRUE(core::exact_channel(175.0001, true, five, vhf).finding);
}

TEST(Rules, EveryBandsDefaultImageReadsBackAsItsBandOnItsGrid) {
    for (const core::BandRules& band : core::BANDS) {
        for (std::size_t step = 0; step < band.steps.size(); ++step) {
            for (const int first_if : core::FIRST_IF_MHZ) {
                SCOPED_TRACE(testing::Message() << band.word << " step " << band.steps[step].khz << " IF " << first_if);
                core::RunSettings run;
                core::set_band(run, band.band);
                // SPLINTER stands for a band's second step, so index 1 turns it on: for VHF, index
                // 0 is 5 kHz and index 1 is 6.25 kHz.
                run.SPLINTER = step == 1;
                run.FIRST_IF = first_if;
                const core::Image img = core::DEFAULT_IMAGE(run);
                EXPECT_EQ(img(core::B_CHECKSUM), core::CHECKSUM(img));
                core::RunSettings read;
                // Filled in beforehand, so the whole-struct comparison below turns on the band and
                // first IF that BAND_FROM_IMAGE reads from the image.
                read.SPLINTER = run.SPLINTER;
                core::BAND_FROM_IMAGE(img, read);
                EXPECT_EQ(read, run);
                // The step is in MHz, hence the factor 1000. The dereference counts on a default
                // image having a step at all.
                EXPECT_DOUBLE_EQ(*core::channel_step(img, run) * 1000, band.steps[step].khz);
                // Every default channel is in range, on the grid, and written back as it was.
                for (int k = 1; k <= core::CHANNEL_COUNT; ++k) {
                    const auto ch = core::DECODE_CHANNEL(img, run, k);
                    ASSERT_TRUE(ch);
                    EXPECT_FALSE(core::check_frequency_range(band.band, true, ch->TX_FREQ));
                    EXPECT_FALSE(core::exact_channel(ch->RX_FREQ, false, img, run).finding);
                    // A fresh copy for each channel, so a stray byte written by ENCODE_CHANNEL
                    // shows up in the whole-image comparison and cannot carry over to the next
                    // channel.
                    core::Image again = img;
                    EXPECT_EQ(core::ENCODE_CHANNEL(again, run, k, *ch, false), core::EncodeResult::OK);
                    EXPECT_EQ(again, img);
                }
            }
        }
        EXPECT_EQ(core::band_word(band.band), band.word);
    }
    // Code 3 reads as VHF and keeps 800's bit: only VHF leaves a band code bit free.
    core::Image both;
    both(core::BAND_CODE.byte) = core::BAND_CODE.mask;
    core::RunSettings run;
    core::BAND_FROM_IMAGE(both, run);
    EXPECT_TRUE(run.VHF());
    EXPECT_TRUE(run.EHM());
    // The result is a mask of the band code bits that can be set without changing the band: under
    // VHF that is the 800 bit, 0x02.
    EXPECT_EQ(core::band_code_free(core::Band::VHF), 0x02);
    EXPECT_EQ(core::band_code_free(core::Band::UHF), 0);
    EXPECT_EQ(core::band_code_free(core::Band::B800), 0);
    EXPECT_EQ(core::standard_steps_text(core::Band::VHF), "5 or 6.25");
    EXPECT_EQ(core::standard_steps_text(core::Band::UHF), "12.5");
}

TEST(Rules, TheSettingsByteKeepsEachSettingAndTheBand) {
    for (int byte = 0; byte < 256; ++byte) {
        // Runs through all 256 bytes: if a bit were dropped or two bits shared one setting, some
        // byte would come back different. settings_byte takes the band separately, so last_band
        // derives it from the same settings.
        const core::Settings s = core::settings_of_byte(byte);
        EXPECT_EQ(core::settings_byte(s, core::last_band(s)), byte) << byte;
    }
    for (const core::BandRules& band : core::BANDS) {
        core::RunSettings run;
        core::set_band(run, band.band);
        // The other way round: only the band differs from the defaults, and last_band must rebuild
        // the whole RunSettings from the byte.
        const core::Settings s = core::settings_of_byte(core::settings_byte(core::Settings{}, run));
        EXPECT_EQ(core::last_band(s), run) << band.word;
    }
}

TEST(Rules, TonesTheEditorWillNotStoreAsTyped) {
    // Codes up to 39 stand as they are. In the cases above that only the low five bits count: 40
    // is 32 + 8 and reads as 8, and 255 reads as 31.
    const std::pair<int, int> reads[] = {{0, 0}, {39, 39}, {40, 8}, {45, 13}, {63, 31}, {255, 31}};
    for (const auto& [code, read] : reads) EXPECT_EQ(core::tone_code_read(code), read) << code;
    EXPECT_EQ(core::TONE_CODE_BITS | core::TONE_HIGH_BITS, 0xFF);

    // Storing replaces a missing decode tone with 67.0, and check_decode_tone is what reports it.
    // Tone texts are five characters padded on the left and compared as text, so the spaces
    // matter.
    EXPECT_EQ(core::stored_decode_tone("  0.0"), " 67.0");
    EXPECT_EQ(core::stored_decode_tone("100.0"), "100.0");
    EXPECT_FALSE(core::check_decode_tone(" 67.0"));
    EXPECT_EQ(*core::check_decode_tone("  0.0"),
              (core::Finding{"rx_tone", "Sub-Audible Decode cannot be 0.0.  The QBT-610 must be tone protected on "
                                        "the handheld to base direction"}));

    EXPECT_FALSE(core::check_tone_conflict(" 67.0", "100.0", core::Edition::STANDARD));
    const std::pair<core::Edition, const char*> conflicts[] = {
        {core::Edition::STANDARD, "Sub-Audible Decode cannot be the same as Encode or the QBT-610 will not be able "
                                  "to tell the difference between the handhelds and other QBT-610s."},
        {core::Edition::KALVORIN, "Emergency tone cannot be the same as Repeat tone!!"},
        {core::Edition::WQZ, "\"S\" tone cannot be the same as \"C\" tone!!!"},
    };
    for (const auto& [edition, reason] : conflicts)
        EXPECT_EQ(core::check_tone_conflict("100.0", "100.0", edition)->reason, reason);

    // No decode tone is told first and alone, as the editor's one box.
    EXPECT_EQ(core::check_tones("  0.0", "  0.0", core::Edition::STANDARD), core::check_decode_tone("  0.0"));
    EXPECT_EQ(core::check_tones("100.0", "100.0", core::Edition::WQZ), core::check_tone_conflict("100.0", "100.0", core::Edition::WQZ));
    // The encode tone is the first argument and may be 0.0; only the decode tone, the second, has
    // to be there.
    EXPECT_FALSE(core::check_tones("  0.0", " 67.0", core::Edition::STANDARD));
}

TEST(Rules, TheNameRuleAndTheFirmwareText) {
    struct Case {
        const char* name;
        bool in_image;
        bool loadable;
    };
    // Upper-case names of up to eight characters pass, and so does the empty one. A space at the
    // end is accepted in an image but makes the name not loadable, while an inner space, lower
    // case or a dot is refused outright.
    const Case cases[] = {
        {"TEST", true, true},          {"QUORVEX ", true, false}, {"ABCDEFGH", true, true},
        {"ABCDEFGHI", false, false},   {"", true, true},          {"A B", false, false},
        {"test", false, false},        {"A.B", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::image_name(c.name), c.in_image);
        EXPECT_EQ(!core::check_image_name(c.name), c.in_image);
        EXPECT_EQ(core::loadable(c.name), c.loadable);
    }
    // The upper four bits are the number before the dot and the lower four the one after, with a
    // star for a half above 9: 33 is 0x21 and gives 2.1, 42 is 0x2A and gives 2.*.
    const std::pair<int, const char*> firmware[] = {{33, "2.1"}, {42, "2.*"}, {48, "3.0"}, {255, "*.*"}};
    for (const auto& [byte, text] : firmware) EXPECT_EQ(core::firmware_text(byte), text) << byte;
    EXPECT_FALSE(core::firmware_text(0));
    // The exact text reads back as its byte, every one.
    for (int byte = 0; byte < 256; ++byte) EXPECT_EQ(core::firmware_byte(core::firmware_exact(byte)), byte) << byte;
    EXPECT_EQ(core::firmware_exact(0x3A), "3.10");
    // A half holds 0 to 15, so 3.16 and 16.0 do not fit. The starred form that firmware_text shows
    // is refused too, since it does not tell which number was meant.
    for (const char* refused : {"0.0", "3", "3.", ".1", "3.16", "16.0", "3.0.1", " 3.0", "3.*", "-1.0"})
        EXPECT_FALSE(core::firmware_byte(refused)) << refused;
}

}  // namespace
