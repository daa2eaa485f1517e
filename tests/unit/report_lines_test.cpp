/*
 * Checks the printed settings report by building an Image with DEFAULT_IMAGE, changing a few bytes
 * where a test needs it, and comparing what report_lines returns with whole expected lines. The
 * form helper checks row numbers and width on the raw code page 437 text, then converts it to
 * UTF-8 so that expectations can be typed as they look. Tests that care about raw bytes call
 * report_lines directly. Lines are addressed by index, so adding or moving a report line shifts
 * the indexes used throughout.
 */
#include "core/report_lines.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/program_settings.h"
#include "platform/cp437.h"

namespace core {
namespace {

const Date DATE{2024, 3, 7};

// Index n is report row n + 5, so the 23 lines take rows 5 to 27. Index 16 is blank because dual
// tone detect is off in the default image; a setting that is not shown leaves an empty line, so
// the lines below keep their place.
const std::vector<std::string> DEFAULT_FORM = {
    "╔══════════════════════════════════════════════════════════════╗",
    "║                                                              ║",
    "║    QBT-610 VHF                                               ║",
    "║    File Name: QUORVEX                                        ║",
    "║    Date: 03/07/24                                            ║",
    "╟──────────────────────────────────────────────────────────────╢",
    "║    Mobile COR Polarity :          High                       ║",
    "║    Mobile Type:                   Conventional               ║",
    "║    On-Air Polarity                Low                        ║",
    "║    Tx Response (QBT-610->Mobile): De-Emphasis                ║",
    "║    Rx Response (Mobile->QBT-610): Flat                       ║",
    "║    System tone:                   682.5                      ║",
    "║    Local Mic Repeat:              No                         ║",
    "║    Courtesy Blip:                 No                         ║",
    "║    Priority Sampling:             Yes                        ║",
    "║    Interval:                      0.75 Seconds               ║",
    "║                                                              ║",
    "╟──────────────────────────────────────────────────────────────╢",
    "║                                                              ║",
    "║    CH    Transmit  Receive   Encode    Decode                ║",
    "║     1    160.6100  160.6100     0.0      67.0                ║",
    "║                                                              ║",
    "╚══════════════════════════════════════════════════════════════╝",
};
// Must stay below DEFAULT_FORM: globals in one file are initialized in the order written, and this
// copies one of its lines.
const std::string EMPTY = DEFAULT_FORM[1];

RunSettings vhf() {
    RunSettings run;
    run.band = Band::VHF;
    return run;
}

// The lines as UTF-8, after checking rows and the 64-byte width.
std::vector<std::string> form(const Image& img, const RunSettings& run, int pc_mult, const Date& date = DATE) {
    std::vector<std::string> out;
    int row = REPORT_FIRST_ROW;
    for (const ReportLine& line : report_lines(img, run, pc_mult, date)) {
        EXPECT_EQ(line.row, row++);
        // Measured before conversion: a frame character is one byte in code page 437 but three in
        // UTF-8, so the converted text is longer than 64.
        EXPECT_EQ(line.text.size(), 64u) << platform::utf8_of(line.text);
        out.push_back(platform::utf8_of(line.text));
    }
    return out;
}

TEST(ReportLines, DefaultImageSingleChannel) {
    const auto lines = form(DEFAULT_IMAGE(vhf()), vhf(), 0);
    EXPECT_EQ(lines, DEFAULT_FORM);
    EXPECT_EQ(report_lines(DEFAULT_IMAGE(vhf()), vhf(), 0, DATE).back().row, 27);
}

TEST(ReportLines, FrameBytesAreCodePage437) {
    const auto lines = report_lines(DEFAULT_IMAGE(vhf()), vhf(), 0, DATE);
    // The cast is needed because plain char may be signed, and byte 201 would then compare as -55.
    EXPECT_EQ(static_cast<unsigned char>(lines[0].text[0]), 201);
    EXPECT_EQ(static_cast<unsigned char>(lines[0].text[1]), 205);
    EXPECT_EQ(static_cast<unsigned char>(lines[0].text[63]), 187);
    EXPECT_EQ(static_cast<unsigned char>(lines[1].text[0]), 186);
    EXPECT_EQ(static_cast<unsigned char>(lines[5].text[0]), 199);
    EXPECT_EQ(static_cast<unsigned char>(lines[5].text[1]), 196);
    EXPECT_EQ(static_cast<unsigned char>(lines[5].text[63]), 182);
    EXPECT_EQ(static_cast<unsigned char>(lines.back().text[0]), 200);
    EXPECT_EQ(static_cast<unsigned char>(lines.back().text[63]), 188);
}

TEST(ReportLines, MultiChannelListsAllFourteen) {
    const auto lines = form(DEFAULT_IMAGE(vhf()), vhf(), 1);
    // That is 20 heading lines, 14 channels, a blank and the bottom frame. ASSERT stops the test
    // on a wrong count, before the indexes below can run past the end.
    ASSERT_EQ(lines.size(), 36u);  // rows 5 to 40
    for (int i = 0; i < 20; ++i) EXPECT_EQ(lines[i], DEFAULT_FORM[i]);
    for (int k = 1; k <= CHANNEL_COUNT; ++k) {
        char number[3];
        std::snprintf(number, sizeof number, "%2d", k);
        EXPECT_EQ(lines[19 + k], "║    " + std::string(number) + "    160.6100  160.6100     0.0      67.0                ║");
    }
    EXPECT_EQ(lines[34], EMPTY);
    EXPECT_EQ(lines[35], DEFAULT_FORM.back());
}

TEST(ReportLines, SettingsOffAndOn) {
    Image img = DEFAULT_IMAGE(vhf());
    img(1) = 0b1011'0110;  // COR low, trunking, on-air high, flat, pre-emphasis, no sampling, local mic
    // Bit 32 of byte 6 outranks bit 32 of byte 1, so it has to be cleared before tone 2 can show.
    // The default image has it set and prints 682.5.
    img(6) = static_cast<std::uint8_t>((img(6) & ~32) | 0x80);  // courtesy on, dual tone off, tone 2
    img(1) |= 32;
    auto lines = form(img, vhf(), 0);
    EXPECT_EQ(lines[6], "║    Mobile COR Polarity :          Low                        ║");
    EXPECT_EQ(lines[7], "║    Mobile Type:                   Trunking                   ║");
    EXPECT_EQ(lines[8], "║    On-Air Polarity                High                       ║");
    EXPECT_EQ(lines[9], "║    Tx Response (QBT-610->Mobile): Flat                       ║");
    EXPECT_EQ(lines[10], "║    Rx Response (Mobile->QBT-610): Pre-Emphasis               ║");
    EXPECT_EQ(lines[11], "║    System tone:                   847.5                      ║");
    EXPECT_EQ(lines[12], "║    Local Mic Repeat:              Yes                        ║");
    EXPECT_EQ(lines[13], "║    Courtesy Blip:                 Yes                        ║");
    EXPECT_EQ(lines[14], "║    Priority Sampling:             No                         ║");
    EXPECT_EQ(lines[15], EMPTY) << "no interval without priority sampling";
    EXPECT_EQ(lines[16], EMPTY) << "dual tone off";

    // Plain assignment also clears bit 32 of byte 1; with that bit clear in byte 6 too, the report
    // falls back to tone 1, 832.5.
    img(1) = 64;  // sampling back on, tone 1
    // The interval is held in hundredths of a second, so 250 prints as 2.50.
    img(5) = 250;
    img(6) = static_cast<std::uint8_t>((img(6) & ~32) | 0x40);
    lines = form(img, vhf(), 0);
    EXPECT_EQ(lines[11], "║    System tone:                   832.5                      ║");
    EXPECT_EQ(lines[15], "║    Interval:                      2.50 Seconds               ║");
    EXPECT_EQ(lines[16], "║    Dual Tone Detect:              Enabled                    ║");
}

TEST(ReportLines, BandWordFollowsTheRunSettings) {
    struct Case {
        bool vhf, ehm;
        const char* line;
    };
    const std::vector<Case> cases = {
        {true, true, "║    QBT-610 VHF                                               ║"},
        {false, true, "║    QBT-610 800                                               ║"},
        {false, false, "║    QBT-610 UHF                                               ║"},
    };
    for (const Case& c : cases) {
        // last_band gives VHF when its flag is set, whatever the 800 flag says, 800 when only that
        // flag is set, and UHF when neither is.
        const RunSettings run = last_band({.PC_VHF = c.vhf, .PC_800 = c.ehm});
        EXPECT_EQ(form(DEFAULT_IMAGE(run), run, 0)[2], c.line);
    }
}

TEST(ReportLines, ChannelsOfOtherBands) {
    RunSettings run;
    run.band = Band::B800;
    run.FIRST_IF = 48;
    Image img = DEFAULT_IMAGE(run);
    // 45 is 32 + 13 and reads as code 13. Byte 5 of the record fills the encode column and byte 6
    // the decode column, where 39 prints as 250.3.
    img(record_byte(1, 5)) = 45;  // counts as 100.0
    img(record_byte(1, 6)) = 39;
    EXPECT_EQ(form(img, run, 0)[20], "║     1    860.6125  860.6125   100.0     250.3                ║");
}

TEST(ReportLines, NameBytesGoOutAsTheyAre) {
    Image img = DEFAULT_IMAGE(vhf());
    const std::array<std::uint8_t, 8> name = {'A', 0, 7, 200, 'Z', 32, 255, 12};
    std::copy(name.begin(), name.end(), img.bytes.begin() + 120);
    const auto lines = report_lines(img, vhf(), 0, DATE);
    // The name starts at offset 16, after the frame, four spaces and the 11 characters of the
    // label. Building the string from iterators keeps the zero byte, where a C string would end.
    EXPECT_EQ(lines[3].text.substr(16, 8), std::string(name.begin(), name.end()));
    EXPECT_EQ(lines[3].text.size(), 64u);
}

TEST(ReportLines, ImageWithoutStepShowsAsterisks) {
    Image img = DEFAULT_IMAGE(vhf());
    // With bytes 3 and 4 zero there is no channel step to work out a frequency from, so both print
    // as asterisks. The tones come from the channel's own record and still show.
    img(3) = 0;
    img(4) = 0;
    EXPECT_EQ(form(img, vhf(), 0)[20], "║     1    ********  ********     0.0      67.0                ║");
}

TEST(ReportLines, DateIsMonthDayYear) {
    EXPECT_EQ(date_text({2024, 3, 7}), "03/07/24");
    EXPECT_EQ(date_text({1999, 12, 31}), "12/31/99");
    EXPECT_EQ(date_text({2000, 1, 1}), "01/01/00");
    EXPECT_EQ(form(DEFAULT_IMAGE(vhf()), vhf(), 0, {2031, 11, 20})[4],
              "║    Date: 11/20/31                                            ║");
}

}  // namespace
}  // namespace core
