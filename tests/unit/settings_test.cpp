/*
 * Checks how the settings live on between runs as one byte. A read result goes through
 * decode_settings into Settings, apply_switches lays the command line over that, and settings_byte
 * packs the outcome for write_settings_file. Two bits hold PC_COM and the other six hold one flag
 * each. The band is handed to settings_byte separately, because the band in effect may differ from
 * the stored one. Values outside Settings, such as DEBUG and FIRST_IF, last for one run.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

using app::Settings;
using app::Switched;

namespace {

// Left out, stored is a default Settings, so a test then sees the effect of the arguments alone.
Switched with_switches(const std::vector<std::string>& arguments, const Settings& stored = {}) {
    return app::apply_switches(stored, arguments);
}

// The run's band as VHF and EHM say it, both at once included.
core::RunSettings band(bool vhf, bool ehm) { return core::last_band({.PC_VHF = vhf, .PC_800 = ehm}); }

TEST(SettingsByte, MissingFileGivesTheDefaults) {
    const Settings s = app::decode_settings(std::nullopt);
    EXPECT_EQ(s.PC_COM, 2);
    EXPECT_EQ(s, Settings{});
    EXPECT_EQ(with_switches({}, s).run, core::RunSettings{});  // UHF, first IF 45, normal step
}

TEST(SettingsByte, BothBandBitsGiveVhfAndEhm) {
    // 193 is 128 + 64 + 1: both band bits and PC_COM 1, with the four flags between them clear.
    const Settings s = app::decode_settings(193);
    EXPECT_EQ(s.PC_COM, 1);
    EXPECT_EQ(s.PC_MULT + s.PC_DUAL + s.PC_KALVORI + s.PC_WQZ, 0);
    const core::RunSettings run = with_switches({}, s).run;
    EXPECT_TRUE(run.VHF());
    EXPECT_TRUE(run.EHM());
}

TEST(SettingsByte, EveryByteDecodesToFlagsAndBack) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const Settings s = app::decode_settings(byte);
        EXPECT_EQ(s.PC_COM, byte & 3);  // 0 and 3 are passed on as they are
        // Listed in bit order from bit 2 up, so flags[i] belongs to bit i + 2; 64, for example,
        // sets only flags[4], PC_VHF.
        const int flags[] = {s.PC_MULT, s.PC_DUAL, s.PC_KALVORI, s.PC_WQZ, s.PC_VHF, s.PC_800};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(flags[i], (byte >> (i + 2)) & 1);
        EXPECT_EQ(app::settings_byte(s, core::last_band(s)), byte);
    }
}

TEST(SettingsByte, ReadErrorSetsEveryBit) {
    // A failed read arrives as -1, whose bits are all ones, so PC_COM comes out as 3 and each flag
    // as 1.
    const Settings s = app::decode_settings(-1);
    EXPECT_EQ(s.PC_COM, 3);
    EXPECT_EQ(app::settings_byte(s, band(true, true)), 255);
}

TEST(SettingsByte, BandBitsComeFromTheBandInEffect) {
    const Settings s = app::decode_settings(64 + 1);  // last run ended in VHF
    // PC_VHF is still set in s here, yet the byte is 1: the two band bits are taken from the
    // second argument and not from the stored flags.
    EXPECT_EQ(app::settings_byte(s, band(false, false)), 1);
    EXPECT_EQ(app::settings_byte(s, band(false, true)), 128 + 1);
}

TEST(Switches, TableOfArguments) {
    const Switched defaults;
    struct Case {
        std::vector<std::string> arguments;
        Switched expected;
    };
    // Each row names only its differences from the defaults. The whole Switched is compared, so a
    // switch that also touches another field fails its row.
    auto changed = [&](auto change) {
        Switched s = defaults;
        change(s);
        return s;
    };
    // A later switch wins over an earlier one, and 2 is the default PC_COM, so "-C1", "-C2" ends
    // at the defaults. Only the character after c counts, which makes "-c12" the same as "-c1".
    // The on/off switches need their sign: "-d" alone changes nothing.
    const Case cases[] = {
        {{"-c1"}, changed([](Switched& s) { s.settings.PC_COM = 1; })},
        {{"-c12"}, changed([](Switched& s) { s.settings.PC_COM = 1; })},
        {{"-C2", "-c1"}, changed([](Switched& s) { s.settings.PC_COM = 1; })},
        {{"-C1", "-C2"}, defaults},
        {{"-c"}, defaults},
        {{"/c1"}, defaults},
        {{"c1"}, defaults},
        {{""}, defaults},
        {{"-debug"}, changed([](Switched& s) { s.DEBUG = true; })},
        {{"/Debugging"}, changed([](Switched& s) { s.DEBUG = true; })},
        {{"-d"}, defaults},
        {{"-d+"}, changed([](Switched& s) { s.settings.PC_DUAL = 1; })},
        {{"/D+", "/d-"}, defaults},
        {{"-m+"}, changed([](Switched& s) { s.settings.PC_MULT = 1; })},
        {{"/m+x"}, changed([](Switched& s) { s.settings.PC_MULT = 1; })},
        {{"-bw"}, changed([](Switched& s) { s.force_monochrome = true; })},
        {{"/b"}, defaults},
        {{"-o", "-48"}, changed([](Switched& s) { s.run.SPLINTER = true; s.run.FIRST_IF = 48; })},
        {{"-4"}, defaults},
        {{"-kalvorin+"}, changed([](Switched& s) { s.settings.PC_KALVORI = 1; })},
        {{"-kalvorin"}, defaults},
        {{"/kalvorin+"}, defaults},
        {{"-wqz+", "-wqz-"}, defaults},
        {{"-Wqz+"}, changed([](Switched& s) { s.settings.PC_WQZ = 1; })},
        {{"-HELP"}, changed([](Switched& s) { s.usage_requested = true; })},
        {{"-?"}, changed([](Switched& s) { s.usage_requested = true; })},
        {{"/h"}, defaults},
        // Switches before -h count, those after it are never looked at.
        {{"-b", "-h"}, changed([](Switched& s) { s.force_monochrome = true; s.usage_requested = true; })},
        {{"-h", "-b"}, changed([](Switched& s) { s.usage_requested = true; })},
        {{"-48", "-?", "-c1", "-o"}, changed([](Switched& s) { s.run.FIRST_IF = 48; s.usage_requested = true; })},
        // Only the first ten arguments are looked at.
        {{"x", "x", "x", "x", "x", "x", "x", "x", "x", "-48", "-o", "-c1"},
         changed([](Switched& s) { s.run.FIRST_IF = 48; })},
        {{"x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "-h", "-m+"}, defaults},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.arguments) joined += a + " ";
        SCOPED_TRACE(joined);
        EXPECT_EQ(with_switches(c.arguments), c.expected);
    }
}

TEST(Switches, KeptSwitchesCanBeUndone) {
    // 4 + 8 + 32 + 1 stores PC_MULT, PC_DUAL, PC_WQZ and PC_COM 1. The switches clear the three
    // flags and set PC_COM to 2, which leaves the byte 2.
    const Settings stored = app::decode_settings(4 + 8 + 32 + 1);
    const Settings s = with_switches({"-m-", "-D-", "-wqz-", "-c2"}, stored).settings;
    EXPECT_EQ(app::settings_byte(s, band(false, false)), 2);
}

TEST(Switches, KalvorinOverridesTheOtherEditions) {
    Settings s = with_switches({"-kalvorin+", "-m+", "-d+", "-wqz+"}).settings;
    // The override is a step of its own after the switches, so it does not depend on where
    // -kalvorin+ stood among them.
    app::apply_kalvorin(s);
    EXPECT_EQ(s.PC_KALVORI, 1);
    EXPECT_EQ(s.PC_MULT + s.PC_DUAL + s.PC_WQZ, 0);
    EXPECT_EQ(app::settings_byte(s, band(false, false)), 2 + 16);
    EXPECT_EQ(app::settings_byte(s, band(true, false)), 2 + 16 + 64);
    EXPECT_EQ(app::settings_byte(s, band(false, true)), 2 + 16 + 128);

    // From the byte alone as well: a stored 255 keeps only the KALVORIN edition.
    Settings stored = app::decode_settings(255);
    app::apply_kalvorin(stored);
    // 255 loses 4 + 8 + 32 and becomes 211; PC_COM and the band bits are not touched.
    EXPECT_EQ(app::settings_byte(stored, band(true, true)), 3 + 16 + 64 + 128);

    Settings plain = with_switches({"-m+", "-d+", "-wqz+"}).settings;
    // Without PC_KALVORI the call must leave the other three flags set.
    app::apply_kalvorin(plain);
    EXPECT_EQ(plain.PC_MULT + plain.PC_DUAL + plain.PC_WQZ, 3);
}

class SettingsFile : public testing::Test {
protected:
    // Members are built in the order declared and destroyed in reverse, so dir comes before files
    // and outlasts it.
    support::ScratchDir dir;

    native::Files files;
};

TEST_F(SettingsFile, MissingEmptyAndOneByte) {
    // A missing file and an empty one are told apart: the first gives no value, so the defaults
    // apply, while the second gives 32, which decodes to PC_WQZ with PC_COM 0.
    EXPECT_EQ(app::read_settings_file(files), std::nullopt);
    dir.write(app::SETTINGS_FILE, "");
    EXPECT_EQ(app::read_settings_file(files), 32);  // what F_READB gives at the end, on a fresh state
    dir.write(app::SETTINGS_FILE, "\xC1");
    EXPECT_EQ(app::read_settings_file(files), 193);
}

TEST_F(SettingsFile, WritingLeavesExactlyOneByte) {
    // The old content is longer than one byte, so a write that did not cut the file would leave
    // its tail behind.
    dir.write(app::SETTINGS_FILE, "older and longer");
    app::write_settings_file(0x85);
    EXPECT_EQ(dir.text(app::SETTINGS_FILE), "\x85");
}

TEST_F(SettingsFile, KeptSwitchesLastAcrossRunsOthersDoNot) {
    // First run: no file, then -m+ -48 -o -c1.
    const Settings first =
        with_switches({"-m+", "-48", "-o", "-c1", "-debug"}, app::decode_settings(app::read_settings_file(files))).settings;
    // The byte is 1 + 4 + 64 = 69: PC_COM 1, PC_MULT and the VHF band the run is taken to have
    // ended in.
    app::write_settings_file(app::settings_byte(first, band(true, false)));

    // Second run, no switches.
    native::Files later;
    // Read through a new Files, so the values can only have come from the file and not from state
    // kept by the first one.
    const Settings second = app::decode_settings(app::read_settings_file(later));
    EXPECT_EQ(second.PC_MULT, 1);
    EXPECT_EQ(second.PC_COM, 1);
    EXPECT_EQ(second.PC_VHF, 1);
    const Switched run = with_switches({}, second);
    // -debug, -48 and -o have no bit in the byte, so the second run is back at their defaults,
    // while the band returns through its stored bit.
    EXPECT_FALSE(run.DEBUG);
    EXPECT_EQ(run.run.FIRST_IF, 45);
    EXPECT_FALSE(run.run.SPLINTER);
    EXPECT_TRUE(run.run.VHF());
}

}  // namespace
