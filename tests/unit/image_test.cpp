/*
 * Checks how a radio image of 128 bytes is built from run settings, how its band part is rewritten
 * and read back, and how the common fields are decoded and encoded. An image has eight header
 * bytes, then records of eight bytes, then an eight-byte name. Calling an image with a number
 * counts bytes from 1, while its bytes member counts from 0. Decoding and encoding work on the
 * same image, so bits that belong to other fields must survive the trip.
 */
#include "core/image.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/program_settings.h"

namespace core {
namespace {

RunSettings settings(Band band, bool splinter, int first_if) {
    RunSettings run;
    set_band(run, band);
    run.SPLINTER = splinter;
    run.FIRST_IF = first_if;
    return run;
}

// Expected bytes for one combination of band, step and first IF. The arrays count from 0, so image
// byte n is compared with header[n - 1].
struct DefaultCase {
    const char* name;
    RunSettings run;
    std::array<int, 8> header;  // bytes 1 to 8
    std::array<int, 4> words;   // bytes 1 to 4 of every record
};

// The last header figure is the checksum and so depends on the whole image. In the first row the
// other header bytes add up to 192, the 14 records to 14 * 570 + 47 = 8027 and the name to 602;
// 8821 modulo 256 is 117. Byte 6 combines the band code in its low two bits, 16 for IF48 and 32
// for the tone selector: 49 is 32 + 16 + 1.
const std::vector<DefaultCase> DEFAULTS = {
    {"VHF 5k IF45", settings(Band::VHF, false, 45), {73, 1, 10, 0, 75, 33, 0, 117}, {125, 122, 160, 162}},
    {"VHF 5k IF48", settings(Band::VHF, false, 48), {73, 1, 10, 0, 75, 49, 0, 113}, {125, 122, 162, 250}},
    {"VHF 6.25k IF45", settings(Band::VHF, true, 45), {73, 1, 8, 0, 75, 33, 0, 69}, {100, 98, 128, 130}},
    {"VHF 6.25k IF48", settings(Band::VHF, true, 48), {73, 1, 8, 0, 75, 49, 0, 177}, {100, 98, 130, 98}},
    {"800 IF45", settings(Band::B800, false, 45), {73, 1, 8, 0, 75, 34, 0, 130}, {25, 226, 253, 194}},
    {"800 IF48", settings(Band::B800, false, 48), {73, 1, 8, 0, 75, 50, 0, 54}, {25, 226, 251, 226}},
    {"UHF IF45", settings(Band::UHF, false, 45), {73, 1, 4, 136, 75, 32, 0, 52}, {241, 143, 225, 129}},
    {"UHF IF48", settings(Band::UHF, false, 48), {73, 1, 4, 136, 75, 48, 0, 22}, {241, 143, 241, 128}},
    // SPLINTER only changes the VHF divider.
    {"800 with SPLINTER", settings(Band::B800, true, 45), {73, 1, 8, 0, 75, 34, 0, 130}, {25, 226, 253, 194}},
    {"UHF with SPLINTER", settings(Band::UHF, true, 45), {73, 1, 4, 136, 75, 32, 0, 52}, {241, 143, 225, 129}},
};

TEST(DefaultImage, EveryBandStepAndFirstIf) {
    for (const DefaultCase& c : DEFAULTS) {
        SCOPED_TRACE(c.name);
        const Image img = DEFAULT_IMAGE(c.run);
        for (int n = 1; n <= 8; ++n) EXPECT_EQ(img(n), c.header[n - 1]) << "byte " << n;
        for (int k = 1; k <= CHANNEL_COUNT; ++k) {
            for (int b = 1; b <= 4; ++b) EXPECT_EQ(img(record_byte(k, b)), c.words[b - 1]) << "record " << k;
            EXPECT_EQ(img(record_byte(k, 5)), 0);
            EXPECT_EQ(img(record_byte(k, 6)), 1);
            EXPECT_EQ(img(record_byte(k, 7)), 0);
            // Byte 8 of record 1 is image byte 16, the time-out shared by the whole image: 47
            // units stand for 120 seconds.
            EXPECT_EQ(img(record_byte(k, 8)), k == 1 ? 47 : 0);
        }
        const std::array<int, 8> name = {81, 85, 79, 82, 86, 69, 88, 32};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(img(121 + i), name[i]);
        // Can be compared after byte 8 is filled in, because the sum leaves that byte out.
        EXPECT_EQ(img(8), CHECKSUM(img));
    }
}

TEST(DefaultImage, VhfIsAskedBeforeEhm) {
    const RunSettings both = last_band({.PC_VHF = 1, .PC_800 = 1});
    EXPECT_EQ(DEFAULT_IMAGE(both), DEFAULT_IMAGE(settings(Band::VHF, false, 45)));
}

TEST(Checksum, SumsAllButBytesSevenAndEight) {
    Image img;
    EXPECT_EQ(CHECKSUM(img), 0);
    img.bytes.fill(255);
    // 126 bytes of 255 each count as -1 modulo 256, and 256 - 126 is 130. Clearing one counted
    // byte takes one -1 away, giving 131.
    EXPECT_EQ(CHECKSUM(img), 130);
    img(7) = 0;
    img(8) = 0;
    EXPECT_EQ(CHECKSUM(img), 130);
    img(128) = 0;  // the last byte counts
    EXPECT_EQ(CHECKSUM(img), 131);
}

TEST(BandDefaults, RewritesOnlyTheBandPart) {
    struct Case {
        Band band;
        RunSettings run;
        int r_high, r_low, code;
        std::array<int, 4> words;
    };
    // The settings name a different band from the one asked for, so the result shows that the band
    // argument decides, while step and first IF come from the settings.
    const std::vector<Case> cases = {
        {Band::VHF, settings(Band::UHF, false, 45), 10, 0, 1, {125, 122, 160, 162}},
        {Band::VHF, settings(Band::UHF, true, 48), 8, 0, 1, {100, 98, 130, 98}},
        {Band::UHF, settings(Band::VHF, true, 45), 4, 136, 0, {241, 143, 225, 129}},
        {Band::B800, settings(Band::VHF, false, 48), 8, 0, 2, {25, 226, 251, 226}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.band));
        Image before;
        // The odd factor gives the 128 bytes different values, so a byte moved or overwritten by
        // mistake shows up.
        for (int n = 1; n <= IMAGE_SIZE; ++n) before(n) = static_cast<std::uint8_t>(n * 37 + 11);
        before(6) = 0xFF;  // every bit but the band code must survive
        Image img = before;
        BAND_DEFAULTS(img, c.band, c.run);

        EXPECT_EQ(img(3), c.r_high);
        EXPECT_EQ(img(4), c.r_low);
        EXPECT_EQ(img(6), (0xFF & ~3) | c.code);
        // Byte 8 is among the bytes kept: BAND_DEFAULTS does not renew the checksum, so a caller
        // that needs a valid one must compute it afterwards.
        for (int n : {1, 2, 5, 7, 8}) EXPECT_EQ(img(n), before(n)) << "byte " << n;
        for (int n = 121; n <= 128; ++n) EXPECT_EQ(img(n), before(n)) << "byte " << n;
        for (int k = 1; k <= CHANNEL_COUNT; ++k) {
            for (int b = 1; b <= 4; ++b) EXPECT_EQ(img(record_byte(k, b)), c.words[b - 1]);
            EXPECT_EQ(img(record_byte(k, 5)), 0);
            EXPECT_EQ(img(record_byte(k, 6)), 1);
            EXPECT_EQ(img(record_byte(k, 7)), before(record_byte(k, 7))) << "ENC_TONE of record " << k;
            EXPECT_EQ(img(record_byte(k, 8)), before(record_byte(k, 8))) << "record " << k;
        }
    }
}

TEST(BandFromImage, ReadsByteSix) {
    struct Case {
        int byte6;
        bool vhf, ehm;
        int first_if;
        Band band;
    };
    // Bit 0 sets VHF, bit 1 sets EHM and bit 4 selects IF 48; the other bits have no say. 0xEE has
    // bit 1 but neither bit 0 nor bit 4, which gives 800 with IF 45. With both band bits set, VHF
    // wins.
    const std::vector<Case> cases = {
        {0, false, false, 45, Band::UHF},  {1, true, false, 45, Band::VHF},  {2, false, true, 45, Band::B800},
        {3, true, true, 45, Band::VHF},    {16, false, false, 48, Band::UHF}, {35, true, true, 45, Band::VHF},
        {0xEE, false, true, 45, Band::B800}, {0xFF, true, true, 48, Band::VHF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte6);
        Image img;
        img(6) = static_cast<std::uint8_t>(c.byte6);
        // Starts with IF 48, so the rows that expect 45 prove that the value is written and not
        // just left alone.
        RunSettings run = settings(Band::UHF, true, 48);
        BAND_FROM_IMAGE(img, run);
        EXPECT_EQ(run.VHF(), c.vhf);
        EXPECT_EQ(run.EHM(), c.ehm);
        EXPECT_EQ(run.FIRST_IF, c.first_if);
        EXPECT_EQ(band_of(run), c.band);
        EXPECT_TRUE(run.SPLINTER) << "a file never sets the step option";
    }
}

TEST(Common, DefaultImageDecodes) {
    const Common c = DECODE_COMMON(DEFAULT_IMAGE(RunSettings{}));
    // Fields not set here must decode to the defaults of Common, since the whole struct is
    // compared.
    Common want;
    want.FILE = "QUORVEX ";
    want.MCOR = true;
    want.DEMP = true;
    want.PRISAMP = true;
    want.TONE = 3;
    want.RATE = 75;
    want.TOT = 120;
    EXPECT_EQ(c, want);
}

TEST(Common, SystemToneSelectorBits) {
    struct Case {
        int byte1, byte6, tone, byte1_after, byte6_after;
    };
    // Bit 5 of byte 1 means tone 2 and bit 5 of byte 6 means tone 3. The row with 35 also carries
    // band code 3 in byte 6, which encoding must keep.
    const std::vector<Case> cases = {
        {0, 0, 1, 0, 0},
        {32, 0, 2, 32, 0},
        {0, 32, 3, 0, 32},
        {32, 32, 3, 0, 32},  // byte 6 wins, and byte 1 bit 5 is written clear
        {0, 35, 3, 0, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.byte1 << "/" << c.byte6);
        Image img;
        img(1) = static_cast<std::uint8_t>(c.byte1);
        img(6) = static_cast<std::uint8_t>(c.byte6);
        const Common common = DECODE_COMMON(img);
        EXPECT_EQ(common.TONE, c.tone);
        ENCODE_COMMON(img, common);
        EXPECT_EQ(img(1), c.byte1_after);
        EXPECT_EQ(img(6), c.byte6_after);
    }
}

TEST(Common, TimeOutIsStoredToTheNearestUnit) {
    struct Case {
        int seconds, stored, read_back;
    };
    // One unit is a little over two and a half seconds, so not every time survives: 45 seconds is
    // nearest to 18 units, which read back as 46. The largest byte, 255, stands for 652 seconds.
    const std::vector<Case> cases = {
        {120, 47, 120}, {45, 18, 46}, {30, 12, 30}, {35, 14, 35}, {110, 43, 110}, {0, 0, 0}, {652, 255, 652},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        Image img;
        Common common = DECODE_COMMON(img);
        common.TOT = c.seconds;
        ENCODE_COMMON(img, common);
        EXPECT_EQ(img(16), c.stored);
        EXPECT_EQ(DECODE_COMMON(img).TOT, c.read_back);
    }
}

TEST(Common, OutOfRangeNumbersSaturateInsteadOfWrapping) {
    Image img;
    Common common = DECODE_COMMON(img);
    // Cut to eight bits, 256 would become 0 and -1 would become 255, the opposite end of the
    // range.
    common.RATE = 256;
    common.TOT = 100000;
    ENCODE_COMMON(img, common);
    EXPECT_EQ(img(5), 255);
    EXPECT_EQ(img(16), 255);
    common.RATE = -1;
    common.TOT = -50;
    ENCODE_COMMON(img, common);
    EXPECT_EQ(img(5), 0);
    EXPECT_EQ(img(16), 0);
}

TEST(Common, NameStopsAtTheFirstZero) {
    struct Case {
        std::array<std::uint8_t, 8> bytes;
        std::string file;
        std::array<std::uint8_t, 8> written;
    };
    // Blanks belong to the name and are kept, but bytes after the first zero are dropped on
    // reading and written back as zeros. Control codes and bytes above 127 pass unchanged.
    const std::vector<Case> cases = {
        {{65, 66, 67, 0, 0, 0, 0, 0}, "ABC", {65, 66, 67, 0, 0, 0, 0, 0}},
        {{65, 66, 67, 32, 32, 32, 32, 32}, "ABC     ", {65, 66, 67, 32, 32, 32, 32, 32}},
        {{0, 66, 67, 0, 0, 0, 0, 0}, "", {0, 0, 0, 0, 0, 0, 0, 0}},
        {{65, 0, 67, 68, 69, 70, 71, 72}, "A", {65, 0, 0, 0, 0, 0, 0, 0}},
        {{200, 1, 255, 9, 10, 13, 12, 127}, "\xC8\x01\xFF\x09\x0A\x0D\x0C\x7F", {200, 1, 255, 9, 10, 13, 12, 127}},
    };
    for (const Case& c : cases) {
        Image img;
        // Offset 120 in the zero-based array is image byte 121, where the name starts.
        std::copy(c.bytes.begin(), c.bytes.end(), img.bytes.begin() + 120);
        const Common common = DECODE_COMMON(img);
        EXPECT_EQ(common.FILE, c.file);
        ENCODE_COMMON(img, common);
        EXPECT_TRUE(std::equal(c.written.begin(), c.written.end(), img.bytes.begin() + 120)) << c.file;
    }
    Image img;
    Common common = DECODE_COMMON(img);
    common.FILE = "TOOLONGNAME";
    ENCODE_COMMON(img, common);
    EXPECT_EQ(DECODE_COMMON(img).FILE, "TOOLONGN");
}

// Opening and closing the common editor without a change must leave any image
// as it was, bar the one selector bit and what follows a zero in the name.
TEST(Common, RoundTripKeepsEveryOtherByte) {
    for (int seed = 0; seed < 256; ++seed) {
        Image img;
        for (int n = 1; n <= IMAGE_SIZE; ++n) img(n) = static_cast<std::uint8_t>((n * 73 + seed * 151) ^ (seed >> 1));
        for (int n = 121; n <= 128; ++n) img(n) |= 1;  // no zero in the name
        // With both selector bits set, encoding clears the one in byte 1, so such an image could
        // not come back equal.
        if (img(6) & 32) img(1) &= static_cast<std::uint8_t>(~32);
        Image copy = img;
        // Byte 8 holds an arbitrary value here, so equality also shows that ENCODE_COMMON leaves
        // the checksum alone.
        ENCODE_COMMON(copy, DECODE_COMMON(img));
        ASSERT_EQ(copy, img) << "seed " << seed;
    }
}

TEST(Common, RateText) {
    // The rate is held in hundredths; 5 needs a filled zero to read 0.05 and not 0.5.
    EXPECT_EQ(rate_text(75), "0.75");
    EXPECT_EQ(rate_text(29), "0.29");
    EXPECT_EQ(rate_text(250), "2.50");
    EXPECT_EQ(rate_text(5), "0.05");
    EXPECT_EQ(rate_text(255), "2.55");
}

TEST(ToneTables, Shape) {
    for (std::string_view t : CTCSS) EXPECT_EQ(t.size(), 5u) << t;
    EXPECT_EQ(CTCSS.front(), "  0.0");
    EXPECT_EQ(CTCSS[1], " 67.0");
    EXPECT_EQ(CTCSS.back(), "250.3");
    // Starts at 2 because the first two entries are pinned above. Strict order also rules out
    // duplicates.
    for (std::size_t i = 2; i < CTCSS.size(); ++i) EXPECT_LT(std::stod(std::string(CTCSS[i - 1])), std::stod(std::string(CTCSS[i])));
    // These are not in rising order, so the position of each entry matters and the table must not
    // be sorted.
    EXPECT_EQ(LOCK[0], "832.5");
    EXPECT_EQ(LOCK[1], "847.5");
    EXPECT_EQ(LOCK[2], "682.5");
}

}  // namespace
}  // namespace core
