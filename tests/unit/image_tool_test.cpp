// qbt610-image as a technician runs it: new, show, check, diff, export.
#include <regex>

#include "tests/support/images.h"
#include "tests/unit/image_tool_fixture.h"

namespace {

using namespace image_tool_test;

// The bytes of a captured data file.
std::string data_file(std::string_view name) { return slurp(support::data_path(name)); }


// One call of new: the options given, the settings whose default image must result, and the first
// channel's row in show.
struct NewCase {
    std::vector<std::string> options;
    core::RunSettings run;
    std::string channel_line;  // as show prints it
};

// An omitted --if means 45, and an omitted --step means 5 kHz on VHF. The default VHF channel
// depends on the step: 160.6100 lies on the 5 kHz grid and 160.6125 on the 6.25 kHz one. Letter
// case of the band and order of the options vary to show that neither matters.
const std::vector<NewCase> NEW_CASES = {
    {{"--band", "vhf"}, settings(core::Band::VHF, false, 45), "║     1    160.6100  160.6100     0.0      67.0                ║"},
    {{"--band", "vhf", "--if", "48"}, settings(core::Band::VHF, false, 48), "║     1    160.6100  160.6100     0.0      67.0                ║"},
    {{"--band", "VHF", "--step", "6.25"}, settings(core::Band::VHF, true, 45), "║     1    160.6125  160.6125     0.0      67.0                ║"},
    {{"--if", "48", "--step", "6.25", "--band", "vhf"}, settings(core::Band::VHF, true, 48), "║     1    160.6125  160.6125     0.0      67.0                ║"},
    {{"--band", "800"}, settings(core::Band::B800, false, 45), "║     1    860.6125  860.6125     0.0      67.0                ║"},
    {{"--band", "800", "--if", "48"}, settings(core::Band::B800, false, 48), "║     1    860.6125  860.6125     0.0      67.0                ║"},
    {{"--band", "uhf", "--if", "45"}, settings(core::Band::UHF, false, 45), "║     1    460.6125  460.6125     0.0      67.0                ║"},
    {{"--band", "uhf", "--if", "48"}, settings(core::Band::UHF, false, 48), "║     1    460.6125  460.6125     0.0      67.0                ║"},
};

// show derives band and first IF from the file, so a file made with IF 48
// decodes to the same frequencies only if show read bit 4 of byte 6.
TEST_F(ImageTool, NewWritesTheDefaultImageAndShowDecodesIt) {
    for (const NewCase& c : NEW_CASES) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        const Ran made = run(joined({{"new"}, c.options, {"T.QB6"}}));
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(slurp(dir_ / "T.QB6"), default_file(c.run));
        // The directory must hold the image and nothing else, so a leftover temporary file would
        // fail here.
        EXPECT_EQ(listing(), std::vector<std::string>{"T.QB6"});

        const Ran shown = run({"show", "T.QB6"});
        ASSERT_EQ(shown.status, 0) << shown.err;
        const auto lines = lines_of(shown.out);
        ASSERT_EQ(lines.size(), 23u);
        EXPECT_EQ(lines[2], "║    QBT-610 " + std::string(core::band_word(core::band_of(c.run))) +
                                "                                               ║");
        EXPECT_EQ(lines[20], c.channel_line);
        // The date changes with the day of the run, so its form and the width of the line are
        // checked, not its value.
        EXPECT_TRUE(std::regex_match(lines[4], std::regex("║    Date: \\d\\d/\\d\\d/\\d\\d {44}║"))) << lines[4];
        EXPECT_EQ(run({"check", "T.QB6"}).status, 0);
        // new refuses a file that exists, so the next case needs the name free.
        fs::remove(dir_ / "T.QB6");
    }
}

// Plain show prints 23 lines with channel 1 at index 20. The other 13 channels make it 36 lines
// and put channel 14 at index 33.
TEST_F(ImageTool, ShowAllListsFourteenChannels) {
    ASSERT_EQ(run({"new", "--band", "uhf", "U.QB6"}).status, 0);
    const auto lines = lines_of(run({"show", "--all", "U.QB6"}).out);
    ASSERT_EQ(lines.size(), 36u);
    EXPECT_EQ(lines[33], "║    14    460.6125  460.6125     0.0      67.0                ║");
}

// Refusal must leave the old contents untouched and add no file; --force then replaces them with
// the full default image.
TEST_F(ImageTool, NewKeepsAnExistingFileUnlessForced) {
    put("OLD.QB6", "keep me");
    const Ran refused = run({"new", "--band", "vhf", "OLD.QB6"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "OLD.QB6: exists; give --force to replace it\n");
    EXPECT_EQ(slurp(dir_ / "OLD.QB6"), "keep me");
    EXPECT_EQ(listing(), std::vector<std::string>{"OLD.QB6"});

    EXPECT_EQ(run({"new", "--force", "--band", "vhf", "OLD.QB6"}).status, 0);
    EXPECT_EQ(slurp(dir_ / "OLD.QB6"), default_file(settings(core::Band::VHF, false, 45)));
    EXPECT_EQ(listing(), std::vector<std::string>{"OLD.QB6"});
}

TEST_F(ImageTool, NewFailsCleanlyWhereItCannotWrite) {
    const Ran r = run({"new", "--band", "vhf", "no/such/dir/X.QB6"});
    EXPECT_EQ(r.status, 2);
    // What follows "cannot write: " is left open, so the test does not depend on the wording of
    // the reason.
    EXPECT_NE(r.err.find("no/such/dir/X.QB6: cannot write: "), std::string::npos) << r.err;
    EXPECT_TRUE(listing().empty());
    // A directory under the target's name makes even a forced write fail, which tests the removal
    // of whatever was written on the way.
    fs::create_directory(dir_ / "D.QB6");
    EXPECT_EQ(run({"new", "--force", "--band", "vhf", "D.QB6"}).status, 2);
    EXPECT_EQ(listing(), std::vector<std::string>{"D.QB6"}) << "no temporary file left behind";
}

TEST_F(ImageTool, BadArgumentsGiveUsageAndWriteNothing) {
    // The cases cover missing and unknown commands, options without a value, values out of range,
    // options that belong to another command, and too few or too many files. The 6.25 kHz step is
    // refused outside VHF. In the export case ending in --edition X.QB6, the file name is taken as
    // the edition, so no file remains.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"make"},
        {"new", "X.QB6"},
        {"new", "--band", "hf", "X.QB6"},
        {"new", "--band"},
        {"new", "--band", "uhf", "--step", "6.25", "X.QB6"},
        {"new", "--band", "800", "--step", "6.25", "X.QB6"},
        {"new", "--band", "vhf", "--step", "12.5", "X.QB6"},
        {"new", "--band", "vhf", "--if", "47", "X.QB6"},
        {"new", "--band", "vhf", "--if"},
        {"new", "--band", "vhf"},
        {"new", "--band", "vhf", "X.QB6", "Y.QB6"},
        {"new", "--band", "vhf", "--all", "X.QB6"},
        {"show"},
        {"show", "--force", "X.QB6"},
        {"check", "--all", "X.QB6"},
        {"show", "X.QB6", "Y.QB6"},
        {"diff"},
        {"diff", "X.QB6"},
        {"diff", "X.QB6", "Y.QB6", "Z.QB6"},
        {"diff", "--csv", "X.QB6", "Y.QB6"},
        {"diff", "--edition", "pro", "X.QB6", "Y.QB6"},
        {"diff", "X.QB6", "Y.QB6", "--edition"},
        {"export", "X.QB6"},
        {"export", "--csv"},
        {"export", "--csv", "X.QB6", "Y.QB6"},
        {"export", "--csv", "--all", "X.QB6"},
        {"export", "--csv", "--edition", "X.QB6"},
        {"export", "--csv", "--edition", "motorola", "X.QB6"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Ran r = run(args);
        EXPECT_EQ(r.status, 2);
        // A command's own usage is pointed at once the command is known.
        const std::string help = args.empty() || args[0] == "make" ? "qbt610-image" : "qbt610-image " + args[0];
        // The hint is searched for because the text before it differs with the mistake.
        EXPECT_NE(r.err.find("Try '" + help + " --help' for more information."), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(listing().empty());
    }
    const Ran help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: qbt610-image"), std::string::npos);
}

// Status 1 means the file was read and found wrong, status 2 that it could not be read at all. An
// empty file counts as too short and so gives 1.
TEST_F(ImageTool, CheckSaysWhatIsWrong) {
    std::string good = data_file("vhf_default.qb6");  // checksum 117
    std::string bad = good;
    // Index 7 counts from 0 and is byte 8, the stored checksum. The computed value stays 117 in
    // the message for BAD.QB6, so this byte does not enter the sum.
    bad[7] = 12;
    put("GOOD.QB6", good);
    put("LONG.QB6", good + "trailing bytes are not read");
    put("BAD.QB6", bad);
    put("SHORT.QB6", good.substr(0, 100));
    put("EMPTY.QB6", "");
    fs::create_directory(dir_ / "DIR.QB6");

    expect_calls(std::vector<Call>{
        {{"check", "GOOD.QB6"}, 0, "GOOD.QB6: checksum 117 correct\n", ""},
        {{"check", "LONG.QB6"}, 1, "", "LONG.QB6: too long: 155 bytes, a data file holds 128\n"},
        {{"check", "BAD.QB6"}, 1, "", "BAD.QB6: checksum stored 12 computed 117\n"},
        {{"check", "SHORT.QB6"}, 1, "", "SHORT.QB6: too short: 100 bytes, a data file holds 128\n"},
        {{"check", "EMPTY.QB6"}, 1, "", "EMPTY.QB6: too short: 0 bytes, a data file holds 128\n"},
        {{"check", "GONE.QB6"}, 2, "", "GONE.QB6: not found\n"},
        {{"check", "DIR.QB6"}, 2, "", "DIR.QB6: cannot read: Is a directory\n"},
    });
}

// A short file is no image, as the program's load refuses it.
TEST_F(ImageTool, ShowRefusesAShortFileAsALoadDoes) {
    // 120 bytes hold the eight header bytes and all 14 records of eight, so just the name is
    // missing, and the file is still refused. Unlike check, show ends with status 2 for it.
    std::string bytes = data_file("uhf_default.qb6").substr(0, 120);
    put("S.QB6", bytes);
    const Ran r = run({"show", "S.QB6"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "S.QB6: too short: 120 bytes, a data file holds 128\n");
    EXPECT_EQ(run({"show", "GONE.QB6"}).err, "GONE.QB6: not found\n");
}

TEST_F(ImageTool, DiffOfFilesThatShowAlikeSaysNothing) {
    const std::string vhf = data_file("vhf_default.qb6");
    put("A.QB6", vhf);
    // diff takes the first 128 bytes and accepts a longer file, which check reports as an error.
    put("B.QB6", vhf + "trailing bytes are not read");
    const Ran r = run({"diff", "A.QB6", "B.QB6"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

// Each case changes the VHF 5 kHz default (bytes 1-8: 73 1 10 0 75 33 0 117;
// records 125 122 160 162 0 1 0 0) and lists what diff must say about it.
TEST_F(ImageTool, DiffSaysEachChangeInWords) {
    struct Case {
        std::string name;
        std::vector<std::string> options;
        // Both patches are applied to the same default image, so a case can differ from it on
        // either side. An empty patch leaves that side as the default.
        Patch before, after;
        std::string out;
    };
    // Words are stored high byte first. Channel 3 goes from 121, 24 (31000 steps of 5 kHz,
    // 155.0000 MHz) to 121, 224, which is 200 steps or 1 MHz more. Receive is stored with the
    // first IF added: 156, 64 is 40000 steps, 200 MHz, less 45 gives 155.0000. Firmware 33 is
    // nibbles 2 and 1; in 42 the low nibble is 10, no digit, so it prints as * with the byte in
    // brackets. Bytes are patched without mending the checksum, so a checksum line appears just
    // where byte 8 differs.
    const std::vector<Case> cases = {
        {"channel frequency", {}, {{25, 121}, {26, 24}}, {{25, 121}, {26, 224}},
         "channel 3 transmit: 155.0000 -> 156.0000\n"},
        {"receive and tone", {}, {}, {{19, 156}, {20, 64}, {22, 13}},
         "channel 2 receive: 160.6100 -> 155.0000\nchannel 2 Decode: 67.0 -> 100.0\n"},
        {"common setting", {}, {}, {{1, 72}}, "COR polarity (mobile): High -> Low\n"},
        {"name", {}, {{121, 'T'}, {122, 'E'}, {123, 'S'}, {124, 'T'}, {125, ' '}, {126, ' '}, {127, ' '}, {128, ' '}},
         {{121, 'P'}, {122, 'L'}, {123, 'A'}, {124, 'N'}, {125, 'T'}, {126, '7'}, {127, ' '}, {128, ' '}},
         "name: \"TEST    \" -> \"PLANT7  \"\n"},
        {"name with a quote and a control byte", {}, {}, {{121, '"'}, {122, 7}, {123, 0}},
         "name: \"QUORVEX \" -> \"\\\"\\x07\"\n"},
        {"several common settings", {}, {}, {{1, 75}, {5, 100}, {6, 1 + 64 + 128}, {16, 12}},
         "mobile radio: Conventional -> Trunking\ncourtesy blip: No -> Yes\ndual tone decode: Disable -> Enable\n"
         "system tone: 682.5 -> 832.5\ninterval: 0.75 s -> 1.00 s\ntime-out timer: 120 s -> 30 s\n"},
        {"firmware, checksum, channel count", {}, {{7, 33}}, {{2, 14}, {7, 48}, {8, 12}},
         "channel count: 1 -> 14\nfirmware: 2.1 -> 3.0\nchecksum: 117 -> 12\n"},
        {"firmware beyond digits", {}, {}, {{7, 42}}, "firmware: none -> 2.* (42)\n"},
        // Shown alike, stored apart: the bytes themselves are named.
        {"masked tone code", {}, {{13, 8}}, {{13, 40}}, "byte 13: 8 -> 40\n"},
        {"tone bit the system tone ignores", {}, {}, {{1, 73 + 32}}, "byte 1: 73 -> 105\n"},
        {"unused record byte", {}, {}, {{48, 9}}, "byte 48: 0 -> 9\n"},
        {"byte 6 spare bits", {}, {}, {{6, 33 + 4}}, "byte 6: 33 -> 37\n"},
        {"transmit tone of byte 7", {}, {}, {{15, 1}}, "channel 1 Tx PL: 0.0 -> 67.0\n"},
        {"WQZ labels", {"--edition", "WQZ"}, {}, {{21, 2}, {22, 3}, {23, 4}},
         "channel 2 \"C\" PL: 0.0 -> 69.3\nchannel 2 \"S\" PL: 67.0 -> 71.9\nchannel 2 Tx PL: 0.0 -> 74.4\n"},
        {"KALVORIN labels", {"--edition", "kalvorin"}, {}, {{21, 2}, {22, 3}},
         "channel 2 EMG PL: 0.0 -> 69.3\nchannel 2 RPT PL: 67.0 -> 71.9\n"},
        {"no step", {}, {}, {{3, 0}, {4, 0}, {9, 1}},
         "step: 5 kHz -> none\n" + [] {
             // Losing the step changes the reading of all 14 channels, though the channel count in
             // byte 2 is 1. The patched byte 9 gets no line of its own, since channel 1's transmit
             // line already tells of it.
             std::string lines;
             for (int k = 1; k <= 14; ++k) {
                 const std::string ch = "channel " + std::to_string(k);
                 lines += ch + " transmit: 160.6100 -> no step\n" + ch + " receive: 160.6100 -> no step\n";
             }
             return lines;
         }()},
    };
    const std::string vhf = data_file("vhf_default.qb6");
    expect_calls(cases, [&](const Case& c) {
        put("A.QB6", patched(vhf, c.before));
        put("B.QB6", patched(vhf, c.after));
        // Differences give status 1 and go to standard output, with nothing on standard error.
        return Call{joined({{"diff"}, c.options, {"A.QB6", "B.QB6"}}), 1, c.out, "", c.name};
    });
}

// Each file is read with the band and first IF of its own byte 6; a changed
// word that reads as the same frequency is told by the band line alone.
TEST_F(ImageTool, DiffReadsEachFileInItsOwnBand) {
    struct Case {
        const char *before, *after;    // data files
        std::string head;             // lines before the channels
        // Empty strings mean the channels read alike, though the stored words may differ.
        std::string transmit, receive; // every channel's lines, "" when alike
    };
    // In the second pair, 160.6100 MHz is received as 160.61 + 45 = 205.61 MHz, or 41122 steps of
    // 5 kHz, in one file and as 208.61 MHz, or 41722 steps, in the other. Both read as the same
    // frequency, so no channel line is due. The third pair has no step line because both files
    // read with the same step.
    const std::vector<Case> cases = {
        {"vhf_default.qb6", "uhf_default.qb6", "band: VHF -> UHF\nstep: 5 kHz -> 12.5 kHz\nchecksum: 117 -> 52\n",
         "160.6100 -> 460.6125", "160.6100 -> 460.6125"},
        {"vhf_default.qb6", "vhf_if48.qb6", "first IF: 45 MHz -> 48 MHz\nchecksum: 117 -> 113\n", "", ""},
        {"vhf_6k25.qb6", "800_default.qb6", "band: VHF -> 800\nchecksum: 69 -> 130\n",
         "160.6125 -> 860.6125", "160.6125 -> 860.6125"},
    };
    expect_calls(cases, [&](const Case& c) {
        put("A.QB6", data_file(c.before));
        put("B.QB6", data_file(c.after));
        std::string expected = c.head;
        // Lines come channel by channel, transmit before receive, not all transmit lines first.
        for (int k = 1; k <= 14; ++k) {
            const std::string ch = "channel " + std::to_string(k);
            if (!c.transmit.empty()) expected += ch + " transmit: " + c.transmit + "\n";
            if (!c.receive.empty()) expected += ch + " receive: " + c.receive + "\n";
        }
        return Call{{"diff", "A.QB6", "B.QB6"}, 1, expected, "", c.head};
    });
}

// Status 2 keeps a failed comparison apart from status 1, files that differ. When neither file can
// be read, both are reported, in the order of the arguments.
TEST_F(ImageTool, DiffOfAFileItCannotReadIsAnError) {
    const std::string vhf = data_file("vhf_default.qb6");
    put("A.QB6", vhf);
    put("SHORT.QB6", vhf.substr(0, 120));
    fs::create_directory(dir_ / "DIR.QB6");
    expect_calls(std::vector<Call>{
        {{"diff", "A.QB6", "GONE.QB6"}, 2, "", "GONE.QB6: not found\n"},
        {{"diff", "DIR.QB6", "A.QB6"}, 2, "", "DIR.QB6: cannot read: Is a directory\n"},
        {{"diff", "GONE.QB6", "DIR.QB6"}, 2, "", "GONE.QB6: not found\nDIR.QB6: cannot read: Is a directory\n"},
        {{"diff", "A.QB6", "SHORT.QB6"}, 2, "", "SHORT.QB6: too short: 120 bytes, a data file holds 128\n"},
    });
}

// Builds the whole expected CSV for an image whose 14 records are alike: the header, then the same
// row under channel numbers 1 to 14. Each line ends in CR LF, including the last.
std::string csv_rows(const std::string& header, const std::string& row) {
    std::string csv = header + "\r\n";
    for (int k = 1; k <= 14; ++k) csv += std::to_string(k) + "," + row + "\r\n";
    return csv;
}

TEST_F(ImageTool, ExportWritesTheChannelsAsCsv) {
    put("V.QB6", data_file("vhf_default.qb6"));
    put("U.QB6", data_file("uhf_if48.qb6"));
    // Without a step the frequencies cannot be worked out, but the tones do not need one. The row
    // becomes "1,,,0.0,67.0", the status stays 0, and the notice goes to standard error so that
    // the CSV on standard output holds nothing but data.
    put("E.QB6", patched(data_file("vhf_default.qb6"), {{3, 0}, {4, 0}}));
    // A heading that contains quotes is itself quoted with its quotes doubled, so "C" PL becomes
    // """C"" PL". The WQZ edition also has a fifth column, Tx PL, taken from the seventh byte of
    // the record.
    expect_calls(std::vector<Call>{
        {{"export", "--csv", "V.QB6"}, 0,
         csv_rows("Channel,Transmit,Receive,Encode,Decode", "160.6100,160.6100,0.0,67.0"), ""},
        {{"export", "--edition", "standard", "--csv", "U.QB6"}, 0,
         csv_rows("Channel,Transmit,Receive,Encode,Decode", "460.6125,460.6125,0.0,67.0"), ""},
        {{"export", "--csv", "--edition", "kalvorin", "V.QB6"}, 0,
         csv_rows("Channel,Transmit,Receive,EMG PL,RPT PL", "160.6100,160.6100,0.0,67.0"), ""},
        {{"export", "--csv", "--edition", "wqz", "V.QB6"}, 0,
         csv_rows("Channel,Transmit,Receive,\"\"\"C\"\" PL\",\"\"\"S\"\" PL\",Tx PL", "160.6100,160.6100,0.0,67.0,0.0"), ""},
        {{"export", "--csv", "E.QB6"}, 0, csv_rows("Channel,Transmit,Receive,Encode,Decode", ",,0.0,67.0"),
         "E.QB6: no channel step; frequencies left empty\n"},
        {{"export", "--csv", "GONE.QB6"}, 2, "", "GONE.QB6: not found\n"},
    });
}

// A channel of its own in each record shows the rows follow the records.
TEST_F(ImageTool, ExportRowsFollowTheRecords) {
    // Channel 3 fills bytes 25 to 31: transmit word, receive word and three tone codes. Codes 13
    // and 45 both read 100.0, because 45 is 13 with the masked 32 added, and code 9 reads 88.5.
    put("C.QB6", patched(data_file("vhf_default.qb6"), {{25, 121}, {26, 24}, {27, 156}, {28, 64}, {29, 13}, {30, 45}, {31, 9}}));
    const auto lines = lines_of(run({"export", "--csv", "--edition", "wqz", "C.QB6"}).out);
    ASSERT_EQ(lines.size(), 15u);
    // The lines still end in CR, as splitting takes away just the line feed. Channels 2 and 4 keep
    // the defaults, so a record read from the wrong offset would show in the rows beside channel
    // 3.
    EXPECT_EQ(lines[2], "2,160.6100,160.6100,0.0,67.0,0.0\r");
    EXPECT_EQ(lines[3], "3,155.0000,155.0000,100.0,100.0,88.5\r");
    EXPECT_EQ(lines[4], "4,160.6100,160.6100,0.0,67.0,0.0\r");
}

}  // namespace
