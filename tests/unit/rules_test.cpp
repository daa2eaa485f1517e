// The repeater's rules, each stated once: every setting's bits, words and key,
// every range end, and what the checks say, held against what the image
// coding does with them.
#include <gtest/gtest.h>

#include <string>

#include "core/dos_name.h"
#include "core/rules_channel.h"
#include "core/rules_common.h"

namespace {

using core::Setting;

// One row of the table below, written out by hand so that a change in the rules shows up as a
// difference. Bytes are numbered from 1, as in img(n).
struct SettingCase {
    Setting setting;
    int byte;
    int mask;
    // Trailing blanks count in all four words. Each setting's two editor words have the same
    // length, so drawing one over the other leaves no letters behind.
    const char* editor_on;
    const char* editor_off;
    const char* report_on;
    // Empty for the dual tone setting, whose report line is left blank when it is off.
    const char* report_off;
    const char* key;
};

// Each setting's words as the editor and the report show them, and its key as
// the text form of the image names it today.
constexpr SettingCase SETTINGS[] = {
    {Setting::MCOR, 1, 0x01, "High", "Low ", "High", "Low ", "cor_polarity"},
    {Setting::TRUNK, 1, 0x02, "Trunking    ", "Conventional", "Trunking    ", "Conventional", "mobile_radio"},
    {Setting::ONAIR, 1, 0x04, "High", "Low ", "High", "Low ", "on_air_polarity"},
    {Setting::DEMP, 1, 0x08, "De-emp", "Flat  ", "De-Emphasis", "Flat       ", "tx_audio"},
    {Setting::PREMP, 1, 0x10, "Pre-emp", "Flat   ", "Pre-Emphasis", "Flat        ", "rx_audio"},
    {Setting::LOCMIC, 1, 0x80, "Yes", "No ", "Yes", "No ", "local_mic_repeat"},
    {Setting::COURTESY, 6, 0x80, "Yes", "No ", "Yes", "No ", "courtesy_blip"},
    {Setting::PRISAMP, 1, 0x40, "Yes", "No ", "Yes", "No ", "priority_sampling"},
    {Setting::DUAL_TONE, 6, 0x40, "Enable ", "Disable", "Enabled ", "", "dual_tone_decode"},
};

TEST(Rules, EachFlagIsItsOwnBitWithItsWords) {
    for (const SettingCase& c : SETTINGS) {
        const core::CommonSetting& s = core::setting(c.setting);
        SCOPED_TRACE(c.key);
        // The round trip below goes through s.flag, the pointer to the setting's member, so
        // another kind must end the test here.
        ASSERT_EQ(s.kind, core::Kind::FLAG);
        EXPECT_EQ(s.bits.byte, c.byte);
        EXPECT_EQ(s.bits.mask, c.mask);
        EXPECT_EQ(s.editor.on, c.editor_on);
        EXPECT_EQ(s.editor.off, c.editor_off);
        EXPECT_EQ(s.report.on, c.report_on);
        EXPECT_EQ(s.report.off, c.report_off);
        EXPECT_EQ(s.key, c.key);

        // The bit alone reads as this setting alone, and is written back alone.
        core::Image img;
        // Sets the setting's bit and no other, then decodes and encodes again. Masks recur across
        // the two bytes, for example 0x80 for the local mic in byte 1 and the courtesy blip in
        // byte 6, so a mix-up of bytes would be noticed.
        img(c.byte) = static_cast<std::uint8_t>(c.mask);
        const core::Common common = core::DECODE_COMMON(img);
        EXPECT_TRUE(common.*s.flag);
        core::Image written;
        core::ENCODE_COMMON(written, common);
        EXPECT_EQ(written(c.byte), c.mask);
        // The table uses only bytes 1 and 6, so this picks the one the setting does not live in,
        // which has to stay clear.
        EXPECT_EQ(written(c.byte == 1 ? 6 : 1), 0);
    }
}

TEST(Rules, TheRestOfTheCommonBytes) {
    struct Case {
        const char* what;
        core::Bits bits;
        int byte, mask;
    };
    // Together with the flags in SETTINGS these masks cover all eight bits of byte 1 and of byte
    // 6, and no bit is claimed twice. A new setting in either byte would have to take over a bit
    // that already has a use.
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
    // Sets the tone bit and every bit below it. The band code, the spare pair and the first IF bit
    // make up 0x1F, and encoding has to bring them back unchanged.
    img(6) = 0x20 | 0x1F;
    const core::Common common = core::DECODE_COMMON(img);
    EXPECT_EQ(common.TONE, 3);
    core::ENCODE_COMMON(img, common);
    EXPECT_EQ(img(1), 0);
    EXPECT_EQ(img(6), 0x3F);
    EXPECT_EQ(core::next_system_tone(1), 2);
    // The tones go round: 3 is followed by 1.
    EXPECT_EQ(core::next_system_tone(3), 1);
}

TEST(Rules, TheIntervalStepsAndItsCheck) {
    struct Case {
        int rate;
        int next;
        bool on_a_step;
    };
    // Rates are hundredths of a second in steps of 25. The next step is the first multiple of 25
    // above the rate, so 29 goes to 50, and from 250 upwards it starts again at 25. A byte can
    // hold 0, 29 or 255, so next_interval must cope with them although the check refuses them.
    const Case cases[] = {
        {25, 50, true}, {75, 100, true}, {250, 25, true}, {0, 25, false}, {29, 50, false}, {255, 25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(core::next_interval(c.rate), c.next);
        // A check returns nothing when the value is good, so the result is negated.
        EXPECT_EQ(!core::check_interval(c.rate), c.on_a_step);
    }
    EXPECT_EQ(*core::check_interval(29),
              (core::Finding{"interval", "0.29 is not a step of the interval (0.25 to 2.50 Sec in steps of 0.25)"}));
}

TEST(Rules, TheTimeOutRangeAndItsCounts) {
    struct Case {
        int seconds;
        int byte;
        const char* finding;  // empty: taken as it is
    };
    // A count is 2.56 s. Seconds are rounded to the nearest count when stored, and the fraction is
    // dropped when they are read back. 45 / 2.56 = 17.6 is stored as 18, which reads as 46.08, so
    // 46, and the typed value would change. 120 gives 46.9, stored as 47, which reads as 120.32
    // and so stays 120. Values too large for the byte stop at 255, as 5000 does.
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
        // With no finding there is no path to compare, so the expected one stands in and the check
        // passes.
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
    // Both ends belong to the range. VHF is the one band where the directions differ: transmit
    // reaches 175 but receive stops at 174.
    const Case cases[] = {
        {core::Band::VHF, true, 136, 175},   {core::Band::VHF, false, 136, 174},
        {core::Band::UHF, true, 400, 512},   {core::Band::UHF, false, 400, 512},
        {core::Band::B800, true, 800, 950},  {core::Band::B800, false, 800, 950},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << core::band_word(c.band) << (c.transmit ? " transmit" : " receive"));
        EXPECT_FALSE(core::check_frequency_range(c.band, c.transmit, c.low));
        EXPECT_FALSE(core::check_frequency_range(c.band, c.transmit, c.high));
        // 0.0001 MHz is the smallest difference that four decimals can show.
        EXPECT_TRUE(core::check_frequency_range(c.band, c.transmit, c.low - 0.0001));
        EXPECT_TRUE(core::check_frequency_range(c.band, c.transmit, c.high + 0.0001));
    }
    EXPECT_EQ(core::check_frequency_range(core::Band::UHF, false, 512.5)->reason,
              "512.5000 is outside the UHF receive range 400-512");

    core::RunSettings vhf;
    vhf.VHF = true;
    core::RunSettings splinter = vhf;
    splinter.SPLINTER = true;
    const core::Image five = core::DEFAULT_IMAGE(vhf);
    const core::Image six = core::DEFAULT_IMAGE(splinter);
    EXPECT_DOUBLE_EQ(core::exact_channel(155.005, true, five, vhf).mhz, 155.005);
    // The channel at 155.00625 is shown rounded to 155.0063. Typing the shown text must give back
    // the exact channel, not the rounded number, hence the tight tolerance.
    EXPECT_NEAR(core::exact_channel(155.0063, false, six, vhf).mhz, 155.00625, 1e-9);  // shown to four decimals
    const core::ChannelFrequency between = core::exact_channel(155.0037, true, five, vhf);
    ASSERT_TRUE(between.finding);
    EXPECT_EQ(*between.finding,
              (core::Finding{"transmit", "155.0037 is not a channel of the 5 kHz grid (155.0000 and 155.0050 are)"}));
    // Just above the transmit range, so a finding is due here as well as for a frequency between
    // two channels.
    EXPECT_TRUE(core::exact_channel(175.0001, true, five, vhf).finding);
}

TEST(Rules, TheBandsCodesReferencesAndDividers) {
    struct Case {
        core::Band band;
        bool splinter;
        const char* word;
        int code;
        int divider;
        double step_mhz;
    };
    // Divider and step belong together: their product is 12.8 in the VHF and 800 rows and 14.5 in
    // the UHF row. For example, 2560 x 0.005 = 12.8 and 1160 x 0.0125 = 14.5. Neither column can
    // change alone.
    const Case cases[] = {
        {core::Band::VHF, false, "VHF", 1, 2560, 0.005},
        {core::Band::VHF, true, "VHF", 1, 2048, 0.00625},
        {core::Band::UHF, false, "UHF", 0, 1160, 0.0125},
        {core::Band::B800, false, "800", 2, 2048, 0.00625},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divider);
        core::RunSettings run;
        core::set_band(run, c.band);
        run.SPLINTER = c.splinter;
        const core::Image img = core::DEFAULT_IMAGE(run);
        EXPECT_EQ(core::band_word(c.band), c.word);
        // Byte 6 also carries flags and a tone bit, so it is masked before the comparison.
        EXPECT_EQ(img(6) & core::BAND_CODE.mask, c.code);
        EXPECT_EQ(core::reference_divider(img), c.divider);
        EXPECT_DOUBLE_EQ(*core::channel_step(img, run), c.step_mhz);
    }

    // Code 3 reads as VHF: only VHF leaves a band code bit free.
    EXPECT_EQ(core::band_code_free(core::Band::VHF), 0x02);
    // UHF is code 0, where setting either bit gives another band. 800 is code 2, where setting the
    // low bit gives 3, read as VHF, and clearing the high one gives UHF.
    EXPECT_EQ(core::band_code_free(core::Band::UHF), 0);
    EXPECT_EQ(core::band_code_free(core::Band::B800), 0);
    EXPECT_EQ(core::standard_steps_text(core::Band::VHF), "5 or 6.25");
    EXPECT_EQ(core::standard_steps_text(core::Band::UHF), "12.5");
}

TEST(Rules, TonesTheEditorWillNotStoreAsTyped) {
    // Codes up to 39 are read as they are, and 40 to 63 as 32 less: 40 becomes 8 and 63 becomes
    // 31. 255 reads the same as 63, since the bits above the code are left out.
    const std::pair<int, int> reads[] = {{0, 0}, {39, 39}, {40, 8}, {45, 13}, {63, 31}, {255, 31}};
    for (const auto& [code, read] : reads) EXPECT_EQ(core::tone_code_read(code), read) << code;
    EXPECT_EQ(core::TONE_CODE_BITS | core::TONE_HIGH_BITS, 0xFF);

    // Tones are texts of five characters, padded on the left, so the blanks matter in these
    // comparisons. Storing replaces a decode tone of 0.0 with 67.0, and the check below still
    // reports the 0.0 that was typed.
    EXPECT_EQ(core::stored_decode_tone("  0.0"), " 67.0");
    EXPECT_EQ(core::stored_decode_tone("100.0"), "100.0");
    EXPECT_FALSE(core::check_decode_tone(" 67.0"));
    EXPECT_EQ(*core::check_decode_tone("  0.0"),
              (core::Finding{"rx_tone", "Sub-Audible Decode cannot be 0.0.  The QBT-610 must be tone protected on "
                                        "the handheld to base direction"}));

    EXPECT_FALSE(core::check_tone_conflict(" 67.0", "100.0", core::Edition::STANDARD));
    // The rule is the same in each edition and only its wording changes.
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
    // The encode tone comes first and the decode tone second. Encode may be 0.0; the ban applies
    // to decode alone.
    EXPECT_FALSE(core::check_tones("  0.0", " 67.0", core::Edition::STANDARD));
}

TEST(Rules, TheNameRuleAndTheFirmwareText) {
    struct Case {
        const char* name;
        bool in_image;
        bool loadable;
    };
    // A name may have up to eight characters, and an empty one passes both tests. A trailing blank
    // is accepted in the image but makes the name unfit for loading, while a blank inside, lower
    // case or a dot fails both.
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
    // The high and low four bits are the digits before and after the point, and a value above 9
    // shows as an asterisk. 33 is 0x21 and gives 2.1; 42 is 0x2A and gives 2.*.
    const std::pair<int, const char*> firmware[] = {{33, "2.1"}, {42, "2.*"}, {48, "3.0"}, {255, "*.*"}};
    for (const auto& [byte, text] : firmware) EXPECT_EQ(core::firmware_text(byte), text) << byte;
    // Byte 0 has no text at all, rather than reading as 0.0.
    EXPECT_FALSE(core::firmware_text(0));
}

}  // namespace
