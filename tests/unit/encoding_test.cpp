/*
 * Checks the conversion between channel records in a radio image and frequencies and tones as
 * numbers and text. The divider stored in the image gives the channel step; ENCODE_CHANNEL turns
 * frequencies into step counts and tone texts into codes, and DECODE_CHANNEL reverses this using
 * the same band and first IF. The tests pin exact bytes, then require that words survive a round
 * trip and that a refused channel leaves the image unchanged. The last ones cover the helpers for
 * snapping, tone lookup and frequency text.
 */
#include "core/encoding.h"

#include <gtest/gtest.h>

#include <vector>

namespace core {
namespace {

RunSettings settings(Band band, int first_if = 45) {
    RunSettings run;
    set_band(run, band);
    run.FIRST_IF = first_if;
    return run;
}

// Stores the reference divider high byte first, so 2560 becomes 10 and 0. On VHF and 800 MHz the
// step is 12.8 MHz / R, on UHF 14.5 MHz / R: 2560 gives 0.005, 2048 gives 0.00625, and 1160 on UHF
// gives 0.0125.
Image with_divider(int r) {
    Image img;
    img(3) = static_cast<std::uint8_t>(r / 256);
    img(4) = static_cast<std::uint8_t>(r % 256);
    return img;
}

// The first two bytes of a record hold the transmit word, the next two the receive word.
std::array<int, 4> words_of(const Image& img, int k) {
    return {img(record_byte(k, 1)), img(record_byte(k, 2)), img(record_byte(k, 3)), img(record_byte(k, 4))};
}

// One channel with its expected record bytes and the texts it must decode to. The texts are listed
// apart from the numbers because four decimals can round: 819.19375 reads back as 819.1938.
struct Worked {
    const char* name;
    Band band;
    int r, first_if;
    double tx, rx;
    std::array<int, 4> bytes;
    const char* tx_text;
    const char* rx_text;
};

const std::vector<Worked> WORKED = {
    {"VHF 5k 45", Band::VHF, 2560, 45, 155.0, 155.0, {121, 24, 156, 64}, "155.0000", "155.0000"},
    {"VHF 5k 48", Band::VHF, 2560, 48, 155.0, 155.0, {121, 24, 158, 152}, "155.0000", "155.0000"},
    {"VHF 6.25k 45", Band::VHF, 2048, 45, 155.0125, 155.0125, {96, 226, 125, 2}, "155.0125", "155.0125"},
    {"UHF 45", Band::UHF, 1160, 45, 451.0125, 456.0125, {241, 140, 113, 128}, "451.0125", "456.0125"},
    {"800 45", Band::B800, 2048, 45, 851.0125, 806.0125, {19, 226, 219, 162}, "851.0125", "806.0125"},
    {"800 48", Band::B800, 2048, 48, 851.0125, 851.0125, {19, 226, 245, 226}, "851.0125", "851.0125"},
    // Both ends of the 800 MHz word: bit 15 clear is N from 131072, set is N below it.
    {"800 819.2", Band::B800, 2048, 45, 819.2, 864.2, {0, 0, 0, 0}, "819.2000", "864.2000"},
    {"800 819.19375", Band::B800, 2048, 45, 819.19375, 864.19375, {255, 255, 255, 255}, "819.1938", "864.1938"},
};

TEST(Encoding, WorkedExamples) {
    for (const Worked& w : WORKED) {
        SCOPED_TRACE(w.name);
        const RunSettings run = settings(w.band, w.first_if);
        Image img = with_divider(w.r);
        Channel ch{*channel_step(img, run), w.tx, w.rx, " 67.0", "100.0", "250.3"};
        ASSERT_EQ(ENCODE_CHANNEL(img, run, 3, ch, false), EncodeResult::OK);
        EXPECT_EQ(words_of(img, 3), w.bytes);
        EXPECT_EQ(img(record_byte(3, 5)), 1);
        EXPECT_EQ(img(record_byte(3, 6)), 13);
        EXPECT_EQ(img(record_byte(3, 7)), 0) << "ENC_TONE is written only when asked";

        // Decoding needs the same run settings, since the record does not tell which IF was added
        // or subtracted.
        const auto back = DECODE_CHANNEL(img, run, 3);
        ASSERT_TRUE(back);
        EXPECT_EQ(freq_text(back->TX_FREQ), w.tx_text);
        EXPECT_EQ(freq_text(back->RX_FREQ), w.rx_text);
        EXPECT_NEAR(back->TX_FREQ, w.tx, 1e-9);
        EXPECT_NEAR(back->RX_FREQ, w.rx, 1e-9);
        EXPECT_EQ(back->TX_TONE, " 67.0");
        EXPECT_EQ(back->RX_TONE, "100.0");
        EXPECT_EQ(back->ENC_TONE, "  0.0");
    }
}

// With the last argument true the third tone goes into byte 7 of the record, here code 39. Byte 16
// lies right behind it and must keep its default.
TEST(Encoding, EncodeToneWrittenInTheWqzEdition) {
    const RunSettings run = settings(Band::VHF);
    Image img = DEFAULT_IMAGE(run);
    auto ch = *DECODE_CHANNEL(img, run, 1);
    ch.ENC_TONE = "250.3";
    ASSERT_EQ(ENCODE_CHANNEL(img, run, 1, ch, true), EncodeResult::OK);
    EXPECT_EQ(img(record_byte(1, 7)), 39);
    EXPECT_EQ(img(16), 47) << "the time-out byte is not part of the channel";
}

TEST(Encoding, DefaultRecordsDecode) {
    struct Case {
        Band band;
        bool splinter;
        const char* freq;
        double step;
    };
    const std::vector<Case> cases = {
        {Band::VHF, false, "160.6100", 0.005},
        {Band::VHF, true, "160.6125", 0.00625},
        {Band::B800, false, "860.6125", 0.00625},
        {Band::UHF, false, "460.6125", 0.0125},
    };
    for (const Case& c : cases) {
        // The default receive words must allow for the chosen IF, or the decoded receive frequency
        // would differ between 45 and 48.
        for (int first_if : {45, 48}) {
            SCOPED_TRACE(testing::Message() << c.freq << " IF " << first_if);
            RunSettings run = settings(c.band, first_if);
            run.SPLINTER = c.splinter;
            const Image img = DEFAULT_IMAGE(run);
            for (int k = 1; k <= CHANNEL_COUNT; ++k) {
                const auto ch = DECODE_CHANNEL(img, run, k);
                ASSERT_TRUE(ch);
                EXPECT_DOUBLE_EQ(ch->STEP, c.step);
                EXPECT_EQ(freq_text(ch->TX_FREQ), c.freq);
                EXPECT_EQ(freq_text(ch->RX_FREQ), c.freq);
                EXPECT_EQ(ch->TX_TONE, "  0.0");
                EXPECT_EQ(ch->RX_TONE, " 67.0");
            }
        }
    }
}

// The image is built with the splinter option on and decoded with it off. The stored divider must
// win: 12.8 / 2048 = 0.00625, not the 0.005 the option would now suggest.
TEST(Encoding, StepComesFromTheImageNotTheOption) {
    RunSettings run = settings(Band::VHF);
    run.SPLINTER = true;
    const Image img = DEFAULT_IMAGE(run);  // R = 2048
    run.SPLINTER = false;
    const auto ch = DECODE_CHANNEL(img, run, 1);
    ASSERT_TRUE(ch);
    EXPECT_DOUBLE_EQ(ch->STEP, 0.00625);
    EXPECT_EQ(freq_text(ch->TX_FREQ), "160.6125");
}

// The channel editor writes the shown channel back on every key, so decoding
// and encoding must give back every word whatever divider a loaded image holds.
TEST(Encoding, EveryWordSurvivesDecodeAndEncode) {
    for (Band band : {Band::VHF, Band::UHF, Band::B800}) {
        for (int first_if : {45, 48}) {
            // The dividers run from a 12.8 MHz step at R = 1 to about 0.0002 MHz at 65535, so a
            // count cut off instead of rounded after the division would show up here.
            for (int r : {1, 3, 7, 1160, 2048, 2560, 4097, 65535}) {
                SCOPED_TRACE(testing::Message() << static_cast<int>(band) << " IF " << first_if << " R " << r);
                const RunSettings run = settings(band, first_if);
                Image img = with_divider(r);
                int failures = 0;
                // Stepping by five still reaches both ends, 0 and 65535, and takes the low byte
                // through each of its values. Five failures end one combination, to keep the
                // report short.
                for (int w = 0; w < 65536 && failures < 5; w += 5) {  // every fifth keeps it quick
                    const auto hi = static_cast<std::uint8_t>(w / 256), lo = static_cast<std::uint8_t>(w % 256);
                    // Channel 1 starts at byte 9. Its receive word gets the same two bytes
                    // swapped, so one pass tries two different words.
                    img(9) = hi;
                    img(10) = lo;
                    img(11) = lo;
                    img(12) = hi;
                    const Image before = img;
                    const auto ch = DECODE_CHANNEL(img, run, 1);
                    if (ENCODE_CHANNEL(img, run, 1, *ch, false) != EncodeResult::OK || img != before) {
                        ADD_FAILURE() << "word " << w;
                        ++failures;
                        // Puts the image back so that one failure does not carry into the next
                        // word.
                        img = before;
                    }
                }
            }
        }
    }
}

// A zero divider gives no step, so decoding yields nothing. Encoding must refuse a step of zero,
// below zero or NaN before it writes a byte.
TEST(Encoding, NoStepWithoutDivider) {
    const RunSettings run = settings(Band::VHF);
    Image img = DEFAULT_IMAGE(run);
    img(3) = 0;
    img(4) = 0;
    EXPECT_FALSE(channel_step(img, run));
    EXPECT_FALSE(DECODE_CHANNEL(img, run, 1));
    const Image before = img;
    Channel ch{0.0, 160.61, 160.61, "  0.0", " 67.0", "  0.0"};
    EXPECT_EQ(ENCODE_CHANNEL(img, run, 1, ch, true), EncodeResult::NO_STEP);
    ch.STEP = -0.005;
    EXPECT_EQ(ENCODE_CHANNEL(img, run, 1, ch, true), EncodeResult::NO_STEP);
    ch.STEP = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ENCODE_CHANNEL(img, run, 1, ch, true), EncodeResult::NO_STEP);
    EXPECT_EQ(img, before);
}

TEST(Encoding, StepCountOutsideTheWordIsRefused) {
    struct Case {
        const char* name;
        Band band;
        int r;
        double tx, rx;
        EncodeResult result;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The limit applies to the count after the IF is applied. On VHF 327.675 / 0.005 = 65535 still
    // fits and 327.68 does not; receiving 300.0 needs 345 / 0.005 = 69000. The 800 MHz word covers
    // 98304 to 163839, as bit 15 picks the half: 614.4 / 0.00625 is the lowest count and
    // 1023.99375 / 0.00625 the highest.
    const std::vector<Case> cases = {
        {"VHF N 819200", Band::VHF, 65535, 160.0, 160.0, EncodeResult::TX_UNFIT},
        {"VHF N 65536", Band::VHF, 2560, 327.68, 155.0, EncodeResult::TX_UNFIT},
        {"VHF N 65535 fits", Band::VHF, 2560, 327.675, 155.0, EncodeResult::OK},
        {"VHF rx injection too high", Band::VHF, 2560, 155.0, 300.0, EncodeResult::RX_UNFIT},
        {"UHF rx below the IF", Band::UHF, 1160, 451.0, 40.0, EncodeResult::RX_UNFIT},
        {"UHF negative tx", Band::UHF, 1160, -1.0, 451.0, EncodeResult::TX_UNFIT},
        {"800 below 98304", Band::B800, 2048, 614.39375, 851.0, EncodeResult::TX_UNFIT},
        {"800 98304 fits", Band::B800, 2048, 614.4, 851.0, EncodeResult::OK},
        {"800 163839 fits", Band::B800, 2048, 1023.99375, 851.0, EncodeResult::OK},
        {"800 163840", Band::B800, 2048, 1024.0, 851.0, EncodeResult::TX_UNFIT},
        {"800 rx beyond", Band::B800, 2048, 851.0, 1069.0, EncodeResult::RX_UNFIT},
        {"NaN frequency", Band::UHF, 1160, nan, 451.0, EncodeResult::TX_UNFIT},
        {"infinite frequency", Band::UHF, 1160, 451.0, 1e308 * 10, EncodeResult::RX_UNFIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunSettings run = settings(c.band);
        Image img = with_divider(c.r);
        // A marker in the first transmit byte. In the cases where only the receive side is unfit,
        // it shows that a good transmit word is not written before the refusal.
        img(9) = 0xAB;
        const Image before = img;
        const Channel ch{*channel_step(img, run), c.tx, c.rx, "  0.0", " 67.0", "  0.0"};
        EXPECT_EQ(ENCODE_CHANNEL(img, run, 1, ch, false), c.result);
        if (c.result != EncodeResult::OK) {
            EXPECT_EQ(img, before);
        }
    }
}

// Tone text must match the table exactly, five characters and right-aligned, so a trailing blank
// in place of the leading one fails. The encode tone is checked only when it is to be written.
TEST(Encoding, UnknownToneTextIsRefused) {
    const RunSettings run = settings(Band::UHF);
    Image img = DEFAULT_IMAGE(run);
    const Image before = img;
    Channel ch = *DECODE_CHANNEL(img, run, 2);
    ch.RX_TONE = "67.0 ";
    EXPECT_EQ(ENCODE_CHANNEL(img, run, 2, ch, false), EncodeResult::UNKNOWN_TONE);
    ch.RX_TONE = " 67.0";
    ch.ENC_TONE = "";
    EXPECT_EQ(ENCODE_CHANNEL(img, run, 2, ch, true), EncodeResult::UNKNOWN_TONE);
    EXPECT_EQ(img, before);
    EXPECT_EQ(ENCODE_CHANNEL(img, run, 2, ch, false), EncodeResult::OK) << "ENC_TONE is not looked at";
}

TEST(Encoding, SnapMovesDownOntoTheGrid) {
    struct Case {
        double f, step;
        const char* text;
    };
    // 155.0037 / 0.005 is 31000.74, which drops to 31000 steps or 155.0000. Values just short of
    // the next point, such as 155.0049, must still go down, so the rounding guard has to stay
    // small.
    const std::vector<Case> cases = {
        {155.0037, 0.005, "155.0000"}, {155.0049, 0.005, "155.0000"}, {155.0050, 0.005, "155.0050"},
        {160.6125, 0.005, "160.6100"}, {136.0100, 0.005, "136.0100"}, {155.0062, 0.00625, "155.0000"},
        {451.0124, 0.0125, "451.0000"}, {512.0, 0.0125, "512.0000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(freq_text(SNAP_FREQ(c.f, c.step)), c.text) << c.f;
    }
    // 155.00625 lies midway between two four-decimal texts, so the number itself is compared.
    EXPECT_NEAR(SNAP_FREQ(155.0063, 0.00625), 155.00625, 1e-9);
    // Without the guard the quotient falls just below its grid point.
    EXPECT_LT(136.01 / 0.005, 27202.0);
    EXPECT_DOUBLE_EQ(SNAP_FREQ(136.01, 0.005), 27202 * 0.005);
    // A zero step returns the frequency unchanged instead of dividing by it.
    EXPECT_EQ(SNAP_FREQ(155.0, 0.0), 155.0);
}

// Codes 0 to 39 index the table directly; others keep only their low five bits, so 40 becomes 8,
// 45 becomes 13, and 255 and -1 become 31.
TEST(Tones, CodeToText) {
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "  0.0"}, {1, " 67.0"}, {31, "186.2"}, {32, "192.8"}, {39, "250.3"},
        {40, " 85.4"}, {45, "100.0"}, {63, "186.2"}, {255, "186.2"}, {-1, "186.2"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(TONE_TEXT(code), text) << code;
}

// Tone bytes, unlike the frequency words, need not survive a round trip: 40 decodes to the text of
// code 8, and that is what gets written back.
TEST(Tones, HighCodesComeBackMasked) {
    const RunSettings run = settings(Band::VHF);
    Image img = DEFAULT_IMAGE(run);
    img(record_byte(1, 5)) = 40;
    img(record_byte(1, 6)) = 255;
    ASSERT_EQ(ENCODE_CHANNEL(img, run, 1, *DECODE_CHANNEL(img, run, 1), false), EncodeResult::OK);
    EXPECT_EQ(img(record_byte(1, 5)), 8);
    EXPECT_EQ(img(record_byte(1, 6)), 31);
}

TEST(Tones, TextToCode) {
    for (int code = 0; code < 40; ++code) EXPECT_EQ(TONE_CODE(CTCSS[code]), code);
    EXPECT_FALSE(TONE_CODE("67.0"));
    EXPECT_FALSE(TONE_CODE(" 67.0 "));
    EXPECT_FALSE(TONE_CODE(""));
}

// The result is a position counted from 1, one more than the tone code: 67.0 has code 1 and
// position 2. Outer blanks and further digits after a full tone are tolerated, while an unfinished
// entry such as 67 matches nothing.
TEST(Tones, MatchTyped) {
    const std::vector<std::pair<const char*, std::optional<int>>> cases = {
        {"67.0", 2},  {" 67.0", 2}, {"67.0 ", 2}, {"0.0", 1},   {"  0.0", 1},     {"67.05", 2},
        {"250.3", 40}, {"100.0", 14}, {"100.09", 14}, {"67", {}}, {"100", {}}, {"", {}},
        {"     ", {}}, {"6 7.0", {}}, {"A", {}},
    };
    for (const auto& [typed, pos] : cases) EXPECT_EQ(MATCH_TONE(typed), pos) << '"' << typed << '"';
}

// The width is tested after rounding to four decimals: 999.99996 would become 1000.0000, nine
// characters, and so turns into asterisks. A minus sign takes a place too, so -45.0000 just fits
// and -100.0000 does not.
TEST(FrequencyText, EightCharactersOrAsterisks) {
    const std::vector<std::pair<double, const char*>> cases = {
        {160.61, "160.6100"},    {5.5, "  5.5000"},     {0.0, "  0.0000"},       {999.99994, "999.9999"},
        {999.99996, "********"}, {1023.99375, "********"}, {-45.0, "-45.0000"}, {-100.0, "********"},
        {1e300, "********"},     {std::numeric_limits<double>::quiet_NaN(), "********"},
        {std::numeric_limits<double>::infinity(), "********"},
    };
    for (const auto& [f, text] : cases) EXPECT_EQ(freq_text(f), text) << f;
}

}  // namespace
}  // namespace core
