// qbt610-image import --csv: the inverse of export --csv, in the tool's own
// layout and CHIRP's, refusing with file, line and column what the channel
// editor would not take; and the inventory commands on several files.
#include "core/encoding.h"
#include "tests/unit/image_tool_fixture.h"

namespace {

using namespace image_tool_test;

// A file of tests/data, as CHIRP wrote it.
std::string data_file(const std::string& name) { return slurp(fs::path(QBT610_SOURCE_DIR "/tests/data") / name); }

// An image with the options that lead to it. The band options choose the default image import
// starts from, and that default supplies what the CSV does not say, so they must agree with the
// settings the bytes were built from.
struct Made {
    std::string name;
    std::vector<std::string> band;  // the options that make its default image
    // What import has to give back, compared byte for byte, checksum included.
    std::string bytes;
};

// The checksum as Save and import store it.
std::string sealed(std::string bytes) {
    // Byte 7 counted from 0 is position 8 in patched, which counts from 1: the check test below
    // patches position 8 with 1 and reads back "checksum stored 1". The sum is taken over the
    // bytes as they come in, so sealed goes around patched; a patch made after sealing would leave
    // a stale checksum.
    core::Image img;
    std::copy(bytes.begin(), bytes.end(), img.bytes.begin());
    bytes[7] = static_cast<char>(core::CHECKSUM(img));
    return bytes;
}

// The eight plain defaults cover the bands with both first IFs, and VHF with both steps. The three
// edited images differ from a default in channel records alone, so the same band options still
// make the rest of the file.
std::vector<Made> round_trip_images() {
    // The plain defaults are used as DEFAULT_IMAGE gives them, not sealed again, so the checksum
    // import stores must agree with the one already in the default image.
    const auto file = [](core::RunSettings run) {
        const core::Image img = core::DEFAULT_IMAGE(run);
        return std::string(img.bytes.begin(), img.bytes.end());
    };
    using core::Band;
    // The second argument picks the 6.25 kHz step on VHF and is false on the other bands; the
    // third is the first IF in MHz. These two are named because an edited image below starts from
    // each as well.
    const core::RunSettings vhf625 = settings(Band::VHF, true, 45), b800 = settings(Band::B800, false, 45);
    return {
        {"VHF 5 kHz IF 45", {"--band", "vhf"}, file(VHF_5K)},
        {"VHF 5 kHz IF 48", {"--band", "vhf", "--if", "48"}, file(settings(Band::VHF, false, 48))},
        {"VHF 6.25 kHz IF 45", {"--band", "vhf", "--step", "6.25"}, file(vhf625)},
        {"VHF 6.25 kHz IF 48", {"--band", "vhf", "--step=6.25", "--if=48"}, file(settings(Band::VHF, true, 48))},
        {"800 IF 45", {"--band", "800"}, file(b800)},
        {"800 IF 48", {"--band", "800", "--if", "48"}, file(settings(Band::B800, false, 48))},
        {"UHF IF 45", {"--band", "uhf"}, file(settings(Band::UHF, false, 45))},
        {"UHF IF 48", {"--band", "uhf", "--if", "48"}, file(settings(Band::UHF, false, 48))},
        // Channel 3 at 155.0000 with encode 100.0 and decode 88.5; channel 14 at the top of the band.
        {"VHF edited", {"--band", "vhf"},
         sealed(patched(file(VHF_5K), {{25, 121}, {26, 24}, {27, 156}, {28, 64}, {29, 13}, {30, 9}, {113, 136}, {114, 184}, {118, 39}}))},
        // 155.00625, a channel the program shows as 155.0063 or 155.0062, and a split channel.
        {"VHF 6.25 kHz edited", {"--band", "vhf", "--step", "6.25"},
         sealed(patched(file(vhf625), {{17, 96}, {18, 225}, {19, 125}, {20, 1}, {21, 2}, {22, 2}}))},
        // 851.0125 transmit, 806.0125 receive.
        {"800 edited", {"--band", "800"}, sealed(patched(file(b800), {{33, 19}, {34, 226}, {35, 219}, {36, 162}, {37, 0}, {38, 20}}))},
    };
}

// Eleven images in three layouts make 33 round trips. An image is exported, the CSV imported with
// the options of its default image, and the result compared with the bytes that went in.
TEST_F(ImageTool, ImportUndoesExportInBothLayouts) {
    // The users' view swaps both ways, so it comes back too.
    const std::vector<std::vector<std::string>> layouts = {
        {"--format=native"}, {"--format=chirp", "--view=repeater"}, {"--format=chirp", "--view=users"}};
    for (const Made& m : round_trip_images()) {
        for (const auto& layout : layouts) {
            SCOPED_TRACE(m.name + ", " + testing::PrintToString(layout));
            put("A.QB6", m.bytes);
            std::vector<std::string> out = {"export", "--csv", "A.QB6"};
            // The same layout words go to both commands, so a CSV written in one view is read in
            // that view. Read in the other, transmit and receive would change places, and the two
            // tones with them.
            out.insert(out.end(), layout.begin(), layout.end());
            const Ran exported = run(out);
            ASSERT_EQ(exported.status, 0) << exported.err;
            // The CSV is stored just as export printed it, line ends included, so import is tried
            // on the tool's real output and not on a tidied copy.
            put("A.csv", exported.out);
            std::vector<std::string> args = {"import", "--csv"};
            args.insert(args.end(), layout.begin(), layout.end());
            // The band options are given on import alone: export reads band, step and IF from the
            // image, but the CSV has no column for them.
            args.insert(args.end(), m.band.begin(), m.band.end());
            args.insert(args.end(), {"A.csv", "B.QB6"});
            const Ran imported = run(args);
            ASSERT_EQ(imported.status, 0) << imported.err;
            // The first line alone is compared, as a CHIRP import goes on to tell what the
            // repeater transmits and receives on a channel. All 14 channels are in the file, so no
            // part about channels kept from the default follows.
            EXPECT_EQ(lines_of(imported.out).at(0), "B.QB6: 14 channels from A.csv");
            EXPECT_EQ(slurp(dir_ / "B.QB6"), m.bytes);
            // Removed so that the next pass can compare only what its own import wrote.
            fs::remove(dir_ / "B.QB6");
        }
    }
}

// --from keeps every byte the CSV does not say: common settings, name,
// firmware, record byte 7 outside the WQZ edition; WQZ writes byte 7 too.
TEST_F(ImageTool, ImportFromABaseKeepsItsOtherBytes) {
    // The patched bytes are ones a fresh default would not bring back, so they survive only if
    // --from is really used. Records are eight bytes long: channel 3 starts at position 25 in the
    // edited image above and channel 14 at 113, so channel 1 starts at 9. Position 15 is then the
    // seventh byte of channel 1's record, and 48 the last of channel 5's. Sealing comes last, or
    // the checksum import stores would differ from the base's.
    const std::string base =
        sealed(patched(default_file(VHF_5K), {{1, 75}, {6, 33 + 128 + 4}, {7, 48}, {15, 5}, {48, 9}, {121, 'P'}, {122, 'L'}}));
    put("BASE.QB6", base);
    for (const std::string edition : {"standard", "wqz"}) {
        SCOPED_TRACE(edition);
        // As a spreadsheet saves it again: with a byte order mark.
        put("C.csv", "\xEF\xBB\xBF" + run({"export", "--csv", "--edition", edition, "BASE.QB6"}).out);
        // The base was stored as BASE.QB6 and is asked for as base.qb6: the tool finds a file
        // whatever the case of its name.
        const Ran r = run({"import", "--csv", "--edition", edition, "--from", "base.qb6", "C.csv", "OUT.QB6"});
        ASSERT_EQ(r.status, 0) << r.err;
        // Nothing in the CSV was changed, so the whole file must equal the base, not just the
        // bytes outside the channels.
        EXPECT_EQ(slurp(dir_ / "OUT.QB6"), base);
        fs::remove(dir_ / "OUT.QB6");
    }
    // The base already fixes band, step and IF, so naming them again is refused as a usage error
    // and not settled in favour of one of them. C.csv is still there from the loop's last pass.
    // The first line of the answer is enough here; the hint about --help that follows usage errors
    // is compared in the command line test.
    const Ran both = run({"import", "--csv", "--from", "BASE.QB6", "--band", "uhf", "C.csv", "OUT.QB6"});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err.substr(0, both.err.find('\n')), "qbt610-image: --from does not go with --band, --step or --if");
}

// The cases start from a good export and change one line, so a complaint can come from that line
// alone, or from the channel that went missing with it.
TEST_F(ImageTool, ImportRefusesWhatTheEditorWouldNotTake) {
    // If the image could not be made, vhf is left empty and the assertion below ends the test
    // before with_line indexes into lines that are not there.
    const std::string vhf = run({"new", "--band", "vhf", "V.QB6"}).status == 0 ? run({"export", "--csv", "V.QB6"}).out : "";
    run({"new", "--band", "uhf", "U.QB6"});
    const std::string uhf = run({"export", "--csv", "U.QB6"}).out;
    ASSERT_FALSE(vhf.empty());
    // The export with line n (from 1) replaced, or dropped when the text is empty.
    const auto with_line = [](const std::string& csv, std::size_t n, const std::string& text) {
        std::vector<std::string> lines = lines_of(csv);
        if (text.empty()) lines.erase(lines.begin() + static_cast<long>(n - 1));
        else lines[n - 1] = text;
        std::string out;
        for (const std::string& l : lines) out += l + "\n";
        return out;
    };
    // The err of a case holds the complaints about the CSV; the line saying that the output was
    // not written is added where the call is built.
    struct Case {
        std::string csv;
        std::vector<std::string> options;
        std::string err;
    };
    const std::vector<Case> cases = {
        {with_line(uhf, 5, "4,460.6125,512.5000,0.0,67.0"), {"--band", "uhf"},
         "IN.csv:5:3: 512.5000 is outside the UHF receive range 400-512\n"},
        {with_line(vhf, 2, "1,175.0000,175.0000,0.0,67.0"), {"--band", "vhf"},
         "IN.csv:2:3: 175.0000 is outside the VHF receive range 136-174\n"},
        {with_line(vhf, 3, "2,135.9999,136.0000,0.0,67.0"), {"--band", "vhf"},
         "IN.csv:3:2: 135.9999 is outside the VHF transmit range 136-175\n"},
        {with_line(vhf, 2, "1,155.0037,155.0000,0.0,67.0"), {"--band", "vhf"},
         "IN.csv:2:2: 155.0037 is not a channel of the 5 kHz grid (155.0000 and 155.0050 are)\n"},
        {with_line(vhf, 2, "1,155.0000,1.55e2,0.0,67.0"), {"--band", "vhf"}, "IN.csv:2:3: '1.55e2' is not a frequency in MHz\n"},
        {with_line(vhf, 4, "3,155.0000,155.0000,67.05,67.0"), {"--band", "vhf"},
         "IN.csv:4:4: '67.05' is not a tone of the table (0.0 for none, 67.0 ... 250.3)\n"},
        {with_line(vhf, 4, "3,155.0000,155.0000,0.0,67"), {"--band", "vhf"},
         "IN.csv:4:5: '67' is not a tone of the table (0.0 for none, 67.0 ... 250.3)\n"},
        {with_line(vhf, 5, "3,155.0000,155.0000,0.0,67.0"), {"--band", "vhf"},
         "IN.csv:5:1: channel 3 again (first on line 4)\nIN.csv: no row for channel 4 (every channel 1 to 14 is needed)\n"},
        {with_line(vhf, 15, ""), {"--band", "vhf"}, "IN.csv: no row for channel 14 (every channel 1 to 14 is needed)\n"},
        {with_line(vhf, 15, "15,155.0000,155.0000,0.0,67.0"), {"--band", "vhf"},
         "IN.csv:15:1: '15' is not a channel number 1 to 14\nIN.csv: no row for channel 14 (every channel 1 to 14 is needed)\n"},
        {with_line(vhf, 3, "2,155.0000,155.0000,0.0"), {"--band", "vhf"}, "IN.csv:3:5: 4 fields where the header has 5\n"},
        {with_line(vhf, 1, "Channel,Transmit,Receive,Encode,Decode,Tx PL"), {"--band", "vhf"},
         "IN.csv:1:6: column 'Tx PL' is no tone of the standard edition (Channel, Transmit, Receive, Encode, Decode)\n"},
        {vhf, {"--band", "vhf", "--edition", "kalvorin"},
         "IN.csv:1:4: column 'Encode' where 'EMG PL' belongs (Channel, Transmit, Receive, EMG PL, RPT PL)\n"
         "IN.csv:1:5: column 'Decode' where 'RPT PL' belongs (Channel, Transmit, Receive, EMG PL, RPT PL)\n"},
        {"", {"--band", "vhf"}, "IN.csv: empty: a header line and a row for each of the 14 channels are needed\n"},
    };
    // The first lambda prepares the files and gives the call with its expected status, output and
    // errors; the second looks at the folder afterwards. IN.csv is written anew for each case, so
    // a call has to run before the next case is prepared.
    expect_calls(
        cases,
        [&](const Case& c) {
            put("IN.csv", c.csv);
            // A refusal ends with the line that the output was not written, except for the empty
            // file, which is told by the word in its own message. A new case whose message
            // contains "empty" would lose that line here too.
            const std::string refused = c.err + (c.err.find("empty") == std::string::npos ? "OUT.QB6: not written\n" : "");
            return Call{joined({{"import", "--csv"}, c.options, {"IN.csv", "OUT.QB6"}}), 2, "", refused, c.err};
        },
        [&](const Case&) { EXPECT_FALSE(fs::exists(dir_ / "OUT.QB6")); });
}

// The sample holds each CHIRP layout of tones and duplex the repeater can hold.
TEST_F(ImageTool, ImportTakesChirpsLayout) {
    // The sample is copied into the test's folder, where the commands look for the names they are
    // given.
    fs::copy_file(QBT610_SOURCE_DIR "/tests/data/chirp_uhf.csv", dir_ / "chirp.csv");
    const Ran r = run({"import", "--csv", "--format", "chirp", "--view", "repeater", "--band", "uhf", "chirp.csv", "C.QB6"});
    ASSERT_EQ(r.status, 0) << r.err;
    // In the repeater's view Frequency is where the repeater receives, and Duplex with Offset
    // leads to where it transmits: 451.0125 with + 5 MHz gives a transmit of 456.0125 on channel
    // 2. The CR at the end of each line is part of what export writes, as lines_of cuts at the LF.
    const std::vector<std::string> expected = {
        "Channel,Transmit,Receive,Encode,Decode\r",
        "1,460.6125,460.6125,0.0,0.0\r",     // no tones
        "2,456.0125,451.0125,100.0,0.0\r",   // "+" 5 MHz, Tone: rToneFreq sent
        "3,451.0125,456.0125,131.8,131.8\r", // "-", TSQL: cToneFreq both ways
        "4,470.5000,460.0000,67.0,71.9\r",   // split, Cross Tone->Tone
        "5,462.5500,462.5500,0.0,77.0\r",    // Cross ->Tone: cToneFreq heard
        "6,462.5750,462.5750,203.5,0.0\r",   // Cross Tone->: rToneFreq sent
    };
    const auto lines = lines_of(run({"export", "--csv", "C.QB6"}).out);
    // The header and 14 rows. Checked first, because the lines below are reached by index.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7), expected);
    EXPECT_EQ(lines[14], "14,512.0000,512.0000,250.3,250.3\r");

    // Export takes the repeater's view when --view is not given; import asks for it, as the
    // command line test shows.
    const auto chirp = lines_of(run({"export", "--csv", "--format", "chirp", "C.QB6"}).out);
    ASSERT_EQ(chirp.size(), 15u);
    EXPECT_EQ(chirp[0], "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
                        "RxDtcsCode,CrossMode,Mode,TStep,Skip,Comment\r");
    // Channel 2 receives on 451.0125 and sends 5 MHz above it. It has no decode tone, so the mode
    // is Tone, and cToneFreq holds 88.5, which CHIRP does not use in that mode.
    EXPECT_EQ(chirp[2], "2,,451.012500,+,5.000000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM,12.50,,\r");
    EXPECT_EQ(chirp[3], "3,,456.012500,-,5.000000,TSQL,131.8,131.8,023,NN,023,Tone->Tone,FM,12.50,,\r");
    // The sample gave this channel as a split, but the image keeps just the two frequencies, so it
    // comes back as an offset: 470.5000 - 460.0000 is + 10.5 MHz. Encode 67.0 and decode 71.9
    // differ, which takes Cross with Tone->Tone.
    EXPECT_EQ(chirp[4], "4,,460.000000,+,10.500000,Cross,67.0,71.9,023,NN,023,Tone->Tone,FM,12.50,,\r");
    // No encode and a decode of 77.0 can be said only as Cross with ->Tone. The 88.5 in rToneFreq
    // is a placeholder, not a tone the repeater sends.
    EXPECT_EQ(chirp[5], "5,,462.550000,,0.000000,Cross,88.5,77.0,023,NN,023,->Tone,FM,12.50,,\r");
    // A CHIRP without CrossMode reads ->Tone as Tone->Tone and sends the 88.5 placeholder.
    EXPECT_EQ(run({"export", "--csv", "--format", "chirp", "C.QB6"}).err,
              "C.QB6: channels 5, 7-13 listen for a tone and send none (Cross, CrossMode ->Tone); "
              "a CHIRP without the CrossMode column sends 88.5 Hz there\n");

    // The users' radios send the tone the repeater listens for and transmit where it receives.
    const Ran users = run({"export", "--csv", "--format", "chirp", "--view", "users", "C.QB6"});
    // With --view users the two frequencies change places, and so do the two tones.
    const auto view = lines_of(users.out);
    ASSERT_EQ(view.size(), 15u);
    // Channel 2 seen from a handheld: it listens on 456.0125, where the repeater sends, and
    // transmits 5 MHz below. The repeater's 100.0 encode becomes the tone heard, and as the
    // repeater wants none, the handheld sends none: ->Tone.
    EXPECT_EQ(view[2], "2,,456.012500,-,5.000000,Cross,88.5,100.0,023,NN,023,->Tone,FM,12.50,,\r");
    // The other way round on channel 5: the 77.0 the repeater listens for is the tone the users
    // send, so plain Tone is enough here.
    EXPECT_EQ(view[5], "5,,462.550000,,0.000000,Tone,77.0,88.5,023,NN,023,Tone->Tone,FM,12.50,,\r");
    // The warning goes by the view exported. The repeater sends a tone and wants none on channels
    // 2 and 6, so those are the ones where the users' radios listen and send nothing; in the
    // repeater's own view it was 5 and 7-13.
    EXPECT_EQ(users.err.substr(0, users.err.find(" listen")), "C.QB6: channels 2, 6");
}

// Files as CHIRP writes them: only the memories in use, Locations counted
// from 0 on many radios, no CrossMode column in older releases.
TEST_F(ImageTool, ImportTakesChirpFilesAsChirpWritesThem) {
    fs::copy_file(QBT610_SOURCE_DIR "/tests/data/chirp_uhf.csv", dir_ / "chirp.csv");
    // BASE.QB6 is the base of the --from case: its channel 4, 470.5000 over 460.0000, is in no
    // default image, so finding it in the result shows where the other channels came from.
    ASSERT_EQ(run({"import", "--csv", "--format", "chirp", "--view", "repeater", "--band", "uhf", "chirp.csv", "BASE.QB6"}).status, 0);
    // The header of an older release, without CrossMode. Location is field 1, Tone 6, rToneFreq 7
    // and cToneFreq 8; the field numbers in the messages below count by it.
    const std::string head = "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,Skip,Comment\n";
    // The rest must bring six fields, Frequency to cToneFreq; the Name before them is left blank
    // and the fields after them are fixed.
    const auto row = [](const std::string& location, const std::string& rest) { return location + ",," + rest + ",023,NN,FM,12.50,,\n"; };
    // With a blank Tone the two 88.5 are placeholders and must not reach the image: the simplex
    // row comes back as 0.0,0.0.
    const std::string simplex = "460.612500,,0.000000,,88.5,88.5", dcs = "460.612500,,0.000000,DTCS,88.5,88.5";
    const std::string uhf_rest = " as in the default UHF image\n", written = "OUT.QB6: not written\n";
    // Import tells the two frequencies of one channel, so that a file read in the wrong view is
    // noticed. It is the lowest channel filled, not the first row read: with --channels 5,3 the
    // line is about channel 3.
    const std::string simplex_1 = "channel 1: the repeater transmits 460.6125, receives 460.6125 (repeater's view)\n";
    const std::string simplex_2 = "channel 2: the repeater transmits 460.6125, receives 460.6125 (repeater's view)\n";
    // A row without a decode tone is kept as written, and told.
    const auto no_decode = [](const std::string& line) {
        // This warning names the line and no field, while the one about equal tones points at
        // field 8, cToneFreq. Neither stops the import: the cases with them still expect output.
        return "IN.csv:" + line + ": warning: Sub-Audible Decode cannot be 0.0.  The QBT-610 must be tone protected on the handheld to base direction\n";
    };
    const auto same_tone = [](const std::string& line) {
        return "IN.csv:" + line + ":8: warning: Sub-Audible Decode cannot be the same as Encode or the QBT-610 will not be able "
                                  "to tell the difference between the handhelds and other QBT-610s.\n";
    };
    const std::string club = data_file("chirp_club_users.csv");
    // An empty out stands for a refusal, with status 2 expected; otherwise the status is 0 and err
    // holds warnings and rows left out.
    struct Case {
        std::string name, csv;
        std::vector<std::string> options;  // besides --band uhf, unless --from
        std::string out, err;
        std::vector<std::string> channels;  // lines of the native export, by channel number first
    };
    const std::vector<Case> cases = {
        {"Cross without CrossMode is Tone->Tone, tones without a point", head + row("1", "460.612500,,0.000000,Cross,100,67"), {},
         "OUT.QB6: 1 channel from IN.csv; channels 2-14" + uhf_rest + simplex_1, "", {"1,460.6125,460.6125,100.0,67.0"}},
        {"comment lines", "# from CHIRP\n" + head + "#" + row("1", dcs) + row("2", simplex), {},
         "OUT.QB6: 1 channel from IN.csv; channels 1, 3-14" + uhf_rest + simplex_2, no_decode("4"), {"2,460.6125,460.6125,0.0,0.0"}},
        {"fewer rows, the others from --from", head + row("2", simplex), {"--from", "BASE.QB6"},
         "OUT.QB6: 1 channel from IN.csv; channels 1, 3-14 as in BASE.QB6\n" + simplex_2, no_decode("2"),
         {"2,460.6125,460.6125,0.0,0.0", "4,470.5000,460.0000,67.0,71.9"}},
        {"Location 0: the file counts from 0", head + row("0", "451.012500,+,5.000000,Tone,100.0,88.5") + row("13", simplex), {},
         "OUT.QB6: 2 channels from IN.csv; channels 2-13" + uhf_rest +
             "channel 1: the repeater transmits 456.0125, receives 451.0125 (repeater's view)\n",
         no_decode("2") + no_decode("3"),
         {"1,456.0125,451.0125,100.0,0.0", "14,460.6125,460.6125,0.0,0.0"}},
        {"--channels in the order of the rows", head + row("40", simplex) + row("7", "462.550000,,0.000000,TSQL,88.5,77.0"),
         {"--channels", "5,3"},
         "OUT.QB6: 2 channels from IN.csv; channels 1, 2, 4, 6-14" + uhf_rest +
             "channel 3: the repeater transmits 462.5500, receives 462.5500 (repeater's view)\n",
         no_decode("2") + "IN.csv:3:8: warning: Sub-Audible Decode cannot be the same as Encode or the QBT-610 will not be able "
                          "to tell the difference between the handhelds and other QBT-610s.\n",
         {"3,462.5500,462.5500,77.0,77.0", "5,460.6125,460.6125,0.0,0.0"}},
        {"--view users", head + row("1", "451.012500,+,5.000000,Cross,100.0,67.0"), {"--view", "users"},
         "OUT.QB6: 1 channel from IN.csv; channels 2-14" + uhf_rest +
             "channel 1: the repeater transmits 451.0125, receives 456.0125 (users' view)\n",
         "", {"1,451.0125,456.0125,67.0,100.0"}},
        {"--skip-invalid leaves out and lists", head + row("1", dcs) + row("2", simplex) + row("15", simplex), {"--skip-invalid"},
         "OUT.QB6: 1 channel from IN.csv; channels 1, 3-14" + uhf_rest + simplex_2,
         "IN.csv:2:6: tone mode DTCS: the repeater has no DCS, only CTCSS tones; row left out\n" + no_decode("3") +
         "IN.csv:4:1: Location 15 is no channel: Locations 1 to 14 are channels 1 to 14; row left out\n",
         {"2,460.6125,460.6125,0.0,0.0"}},
        {"--skip-invalid leaving out every row writes nothing",
         head + row("1", dcs) + row("2", "146.520000,,0.000000,,88.5,88.5"), {"--skip-invalid"}, "",
         "IN.csv:2:6: tone mode DTCS: the repeater has no DCS, only CTCSS tones; row left out\n"
         "IN.csv:3:3: 146.520000 is outside the UHF transmit range 400-512; row left out\n"
         "IN.csv:3:3: 146.520000 is outside the UHF receive range 400-512; row left out\n"
         "IN.csv: no row becomes a channel: nothing to import\n" + written,
         {}},
        {"every problem of the file at once",
         head + row("1", dcs) + row("2", "460.618000,,0.000000,,88.5,88.5") + "3,,460.612500,off,0,TSQL,88.5,1,023,NN,AM,12.50,,\n" +
             row("2", simplex),
         {}, "",
         "IN.csv:2:6: tone mode DTCS: the repeater has no DCS, only CTCSS tones\n"
         "IN.csv:3:3: 460.618000 is not a channel of the 12.5 kHz grid (460.6125 and 460.6250 are)\n"
         "IN.csv:4:4: duplex off (receive only): the repeater transmits on every channel\n"
         "IN.csv:4:8: '1' is not a tone of the table (0.0 for none, 67.0 ... 250.3)\n"
         "IN.csv:4:11: mode AM: the repeater is FM only\n"
         "IN.csv:5:1: channel 2 again (first on line 3)\n" + written,
         {}},
        {"a bad header once", "Channel,Transmit,Receive,Encode,Decode\n1,460.6125,460.6125,0.0,0.0\n", {}, "",
         "IN.csv:1: not a CHIRP header: no column Location, Frequency, Duplex, Offset, Tone, rToneFreq, cToneFreq\n" + written, {}},
        {"--channels for fewer rows than it names", head + row("1", simplex), {"--channels", "1-3"}, "",
         "IN.csv: 1 row where --channels names 3 channels\n" + written, {}},
        {"comments only", "# nothing\n", {}, "", "IN.csv: empty: a header line and a row for each channel to import are needed\n" + written, {}},
        // A club's list of 20 repeaters for its members' radios: --rows picks
        // those past the first 14, and they take channels 1 on.
        {"--rows past the first 14", club, {"--view", "users", "--rows", "15-20"},
         "OUT.QB6: 6 channels from IN.csv; channels 7-14" + uhf_rest +
             "channel 1: the repeater transmits 442.6500, receives 447.6500 (users' view)\n",
         no_decode("21"), {"1,442.6500,447.6500,0.0,114.8", "6,446.0000,446.0000,0.0,0.0"}},
        {"--rows naming Locations the file lacks", club, {"--view", "users", "--rows", "15-22"}, "",
         "IN.csv: --rows names 2 Locations no row has: 21, 22\n" + written, {}},
        // The 2 m and the DCS repeater take no channel, nor do the rows once all are taken.
        {"--skip-invalid takes the first 14 that fit", club, {"--view", "users", "--channels", "1-14", "--skip-invalid"},
         "OUT.QB6: 14 channels from IN.csv\nchannel 1: the repeater transmits 444.5500, receives 449.5500 (users' view)\n",
         same_tone("4") +
             "IN.csv:5:3: 146.940000 is outside the UHF transmit range 400-512; row left out\n"
             "IN.csv:5:5: 146.340000 is outside the UHF receive range 400-512; row left out\n"
             "IN.csv:6:6: tone mode DTCS: the repeater has no DCS, only CTCSS tones; row left out\n" +
             same_tone("13") + "IN.csv:18: 4 rows left out from here on: channels 1-14 taken\n",
         {"3,443.2500,448.2500,131.8,131.8", "4,444.0000,449.0000,0.0,88.5", "14,443.1250,448.1250,0.0,118.8"}},
        // Saved again on an old Mac: lines end in CR alone, and are counted.
        {"CR line ends", data_file("chirp_mac_cr.csv"), {"--view", "users"}, "",
         "IN.csv:5:6: tone mode DTCS: the repeater has no DCS, only CTCSS tones\n" + written, {}},
        {"CR line ends, DCS left out", data_file("chirp_mac_cr.csv"), {"--view", "users", "--skip-invalid"},
         "OUT.QB6: 3 channels from IN.csv; channels 4-14" + uhf_rest +
             "channel 1: the repeater transmits 451.0125, receives 456.0125 (users' view)\n",
         "IN.csv:5:6: tone mode DTCS: the repeater has no DCS, only CTCSS tones; row left out\n",
         {"1,451.0125,456.0125,0.0,136.5", "3,451.0375,456.0375,0.0,210.7"}},
        // Listen-only channels saved by a CHIRP without CrossMode send the placeholder, as CHIRP reads them.
        {"Cross without CrossMode sending 88.5", data_file("chirp_no_crossmode.csv"), {},
         "OUT.QB6: 4 channels from IN.csv; channels 5-14" + uhf_rest +
             "channel 1: the repeater transmits 467.5500, receives 462.5500 (repeater's view)\n",
         "IN.csv: channels 2, 4: Cross without CrossMode, which CHIRP reads as Tone->Tone: the repeater sends rToneFreq 88.5 Hz "
         "there, CHIRP's placeholder for no tone\n",
         {"1,467.5500,462.5500,100.0,71.9", "2,467.5750,462.5750,88.5,77.0", "4,467.6250,462.6250,88.5,94.8"}},
    };
    expect_calls(
        cases,
        [&](const Case& c) {
            put("IN.csv", c.csv);
            // --from does not go with --band, so the band is left out when a case brings its own
            // base.
            const bool from = std::find(c.options.begin(), c.options.end(), "--from") != c.options.end();
            const std::vector<std::string> band = from ? std::vector<std::string>{} : std::vector<std::string>{"--band", "uhf"};
            // A CHIRP import needs --view. Cases that do not say one get the repeater's, and the
            // option is not given twice to those that do.
            const bool view = std::find(c.options.begin(), c.options.end(), "--view") != c.options.end();
            const std::vector<std::string> repeaters = view ? std::vector<std::string>{} : std::vector<std::string>{"--view", "repeater"};
            return Call{joined({{"import", "--csv", "--format", "chirp", "IN.csv", "OUT.QB6"}, band, repeaters, c.options}),
                        c.out.empty() ? 2 : 0, c.out, c.err, c.name};
        },
        [&](const Case& c) {
            // After a refusal there is no OUT.QB6 to export, but such a case lists no channels
            // either, so the loop below has nothing to look up.
            const auto lines = lines_of(run({"export", "--csv", "OUT.QB6"}).out);
            for (const std::string& expected : c.channels) {
                // The number before the first comma is the channel and also the index of its line,
                // as the header takes index 0. The assertion below keeps a failed export, with too
                // few lines, from being read past its end.
                const std::size_t k = std::stoul(expected.substr(0, expected.find(',')));
                ASSERT_LT(k, lines.size());
                EXPECT_EQ(lines[k], expected + "\r");
            }
            // Removing a file that is not there is no error, so this does for refused cases too,
            // and the next case starts without an output.
            fs::remove(dir_ / "OUT.QB6");
        });
}

TEST_F(ImageTool, ImportRefusesChirpRowsTheRepeaterCannotHold) {
    // Fewer columns than CHIRP writes, and CrossMode among them. Field numbers follow the header
    // of the file at hand: Tone is field 5 here and was 6 in the test above.
    const std::string head = "Location,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,CrossMode,Mode\n";
    struct Case {
        std::string row, err;
    };
    // The transmit frequency is worked out before it is checked: 511 with + 5 MHz is 516, outside
    // 400-512, and the complaint points at the Offset in field 4, as the Frequency alone would do.
    const std::vector<Case> cases = {
        {"1,460.612500,,0,DTCS,88.5,88.5,Tone->Tone,FM", "IN.csv:2:5: tone mode DTCS: the repeater has no DCS, only CTCSS tones\n"},
        {"1,460.612500,,0,Cross,88.5,88.5,DTCS->Tone,FM", "IN.csv:2:8: cross mode DTCS->Tone: the repeater has no DCS, only CTCSS tones\n"},
        {"1,460.612500,off,0,,88.5,88.5,,FM", "IN.csv:2:3: duplex off (receive only): the repeater transmits on every channel\n"},
        {"1,460.612500,,0,,88.5,88.5,,AM", "IN.csv:2:9: mode AM: the repeater is FM only\n"},
        {"1,460.612500,+,5.000000,Tone,88.6,88.5,,FM", "IN.csv:2:6: '88.6' is not a tone of the table (0.0 for none, 67.0 ... 250.3)\n"},
        {"1,511.000000,+,5.000000,,88.5,88.5,,FM", "IN.csv:2:4: 516.000000 is outside the UHF transmit range 400-512\n"},
        {"15,460.612500,,0,,88.5,88.5,,FM", "IN.csv:2:1: Location 15 is no channel: Locations 1 to 14 are channels 1 to 14\n"},
        // A field is quoted cut short, so the reason stays whole.
        {"1,460.612500," + std::string(100000, 'x') + ",0,,88.5,88.5,,FM",
         "IN.csv:2:3: duplex '" + std::string(40, 'x') + "...' is not '', +, -, split\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        std::string csv = head + c.row + "\n";
        for (int k = 2; k <= 14; ++k) csv += std::to_string(k) + ",460.612500,,0,,88.5,88.5,,FM\n";
        put("IN.csv", csv);
        const Ran r = run({"import", "--csv", "--format", "chirp", "--view", "repeater", "--band", "uhf", "IN.csv", "OUT.QB6"});
        EXPECT_EQ(r.status, 2);
        // Up to and including the first line end. If there were no line end, npos + 1 would wrap
        // to 0 and give an empty string, so the comparison would fail and not pass by chance.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err);
        EXPECT_FALSE(fs::exists(dir_ / "OUT.QB6"));
    }
}

// Tones the channel editor would change or tell of are written as the file
// gives them, as the program keeps a loaded channel's, and told in its words.
TEST_F(ImageTool, ImportKeepsAndTellsTonesTheEditorWouldNot) {
    const std::string zero = "Sub-Audible Decode cannot be 0.0.  The QBT-610 must be tone protected on the handheld to base direction";
    struct Case {
        std::string edition, row, err;  // the row goes to line 4, channel 3
    };
    // The missing decode tone is told at field 5, equal tones at field 4, the encode side. The
    // check is the same in the three editions but each has its own words for it, and the WQZ row
    // has a sixth field. The last case, with two different tones, must bring no warning at all.
    const std::vector<Case> cases = {
        {"standard", "3,155.0000,155.0000,100.0,0.0", "IN.csv:4:5: warning: " + zero + "\n"},
        {"standard", "3,155.0000,155.0000,0.0,0.0", "IN.csv:4:5: warning: " + zero + "\n"},  // one box, as in the editor
        {"standard", "3,155.0000,155.0000,100.0,100.0",
         "IN.csv:4:4: warning: Sub-Audible Decode cannot be the same as Encode or the QBT-610 will not be able to tell the "
         "difference between the handhelds and other QBT-610s.\n"},
        {"kalvorin", "3,155.0000,155.0000,100.0,100.0", "IN.csv:4:4: warning: Emergency tone cannot be the same as Repeat tone!!\n"},
        {"wqz", "3,155.0000,155.0000,71.9,71.9,0.0", "IN.csv:4:4: warning: \"S\" tone cannot be the same as \"C\" tone!!!\n"},
        {"standard", "3,155.0000,155.0000,100.0,67.0", ""},
    };
    ASSERT_EQ(run({"new", "--band", "vhf", "V.QB6"}).status, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition + " " + c.row);
        // Exported in the edition of the case, so that the header has the column names and the
        // number of fields the import of that edition expects.
        std::vector<std::string> lines = lines_of(run({"export", "--csv", "--edition", c.edition, "V.QB6"}).out);
        lines[3] = c.row + "\r";
        std::string csv;
        for (const std::string& l : lines) csv += l + "\n";
        put("IN.csv", csv);
        const Ran r = run({"import", "--csv", "--edition", c.edition, "--from", "V.QB6", "IN.csv", "OUT.QB6"});
        // A warning is not a refusal: the status stays 0 and the output is written, which the
        // export below then reads.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.err);
        // The row must come back just as it was given, the 0.0 or the equal tones unchanged.
        EXPECT_EQ(lines_of(run({"export", "--csv", "--edition", c.edition, "OUT.QB6"}).out)[3], c.row + "\r");
        fs::remove(dir_ / "OUT.QB6");
    }
}

// A stray line end after the 128 bytes passes a load, but not the check.
TEST_F(ImageTool, CheckAndBriefShowTakeSeveralFiles) {
    const std::string good = default_file(VHF_5K);
    put("GOOD.QB6", good);
    put("NL.QB6", good + "\n");
    // Left unsealed on purpose: position 8 stores a checksum of 1 where 22 would be right.
    // Position 7 set to 48 is what the brief line shows as firmware 3.0.
    put("BAD.QB6", patched(default_file(settings(core::Band::UHF, false, 48)), {{8, 1}, {7, 48}}));
    put("low.qb6", default_file(settings(core::Band::VHF, true, 45)));

    // Asked for as LOW.QB6 and answered as low.qb6: the file is found whatever the case, and the
    // messages use its name on disk.
    Ran r = run({"check", "GOOD.QB6", "LOW.QB6"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "GOOD.QB6: checksum 117 correct\nlow.qb6: checksum 69 correct\n");
    // A bad file does not end the run: the later ones are still checked. Good files are told on
    // the output and bad ones in the errors, and one bad file is enough for status 2.
    r = run({"check", "GOOD.QB6", "NL.QB6", "BAD.QB6", "GONE.QB6"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "GOOD.QB6: checksum 117 correct\n");
    EXPECT_EQ(r.err, "NL.QB6: too long: 129 bytes, a data file holds 128\nBAD.QB6: checksum stored 1 computed 22\nGONE.QB6: not found\n");

    r = run({"show", "--brief", "GOOD.QB6", "low.qb6"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "GOOD.QB6: \"QUORVEX \", VHF, first IF 45 MHz, 5 kHz step, checksum good, firmware none\n"
                     "low.qb6: \"QUORVEX \", VHF, first IF 45 MHz, 6.25 kHz step, checksum good, firmware none\n");
    // Where check refuses, show describes: a wrong checksum and a wrong length are part of the
    // line on the output, and only the file that is not there is an error. The checksum of NL.QB6
    // is good because its first 128 bytes are those of GOOD.QB6; the extra byte shows in the
    // length.
    r = run({"show", "--brief", "BAD.QB6", "NL.QB6", "GONE.QB6"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "BAD.QB6: \"QUORVEX \", UHF, first IF 48 MHz, 12.5 kHz step, checksum bad (stored 1, computed 22), firmware 3.0\n"
                     "NL.QB6: \"QUORVEX \", VHF, first IF 45 MHz, 5 kHz step, checksum good, firmware none, 129 bytes\n");
    EXPECT_EQ(r.err, "GONE.QB6: not found\n");
}

TEST_F(ImageTool, CommandLineFollowsGnuConventions) {
    // The command comes with a space after it, or empty when the mistake is made before any
    // command is known, so the hint leads to the help that fits.
    const auto try_help = [](const std::string& command) {
        return "Try 'qbt610-image " + command + "--help' for more information.\n";
    };
    // The order matters: the call that makes U.QB6 comes before the show after this list, which
    // needs the file. After "--" a word such as -X.QB6 is a file name, where before it was an
    // option. In "3,1-5" Location 3 is named alone and again inside the range. Of "0,15" the first
    // bad one is told; 0 is no channel, though it is a Location that --rows takes.
    expect_calls(std::vector<Call>{
        {{"--version"}, 0, "qbt610-image 2.63\n", ""},
        {{"check", "--version"}, 0, "qbt610-image 2.63\n", ""},
        {{"new", "--band=uhf", "U.QB6"}, 0, "U.QB6: default UHF image, 12.5 kHz step, first IF 45 MHz\n", ""},
        {{"new", "-X.QB6", "--band", "uhf"}, 2, "", "qbt610-image: invalid option -- 'X'\n" + try_help("new ")},
        {{"new", "--band", "uhf", "--", "-X.QB6"}, 0, "-X.QB6: default UHF image, 12.5 kHz step, first IF 45 MHz\n", ""},
        {{"check", "--x=y", "U.QB6"}, 2, "", "qbt610-image: unrecognized option '--x=y'\n" + try_help("check ")},
        {{"--x"}, 2, "", "qbt610-image: unrecognized option '--x'\n" + try_help("")},
        {{"new", "--band"}, 2, "", "qbt610-image: option '--band' requires an argument\n" + try_help("new ")},
        {{"show", "--all=yes", "U.QB6"}, 2, "", "qbt610-image: option '--all' doesn't allow an argument\n" + try_help("show ")},
        {{"new", "--band", "hf", "X.QB6"}, 2, "", "qbt610-image: --band is vhf, uhf or 800, not 'hf'\n" + try_help("new ")},
        {{"frob"}, 2, "", "qbt610-image: unknown command 'frob'\n" + try_help("")},
        {{"import", "--csv", "--band", "uhf", "--view", "users", "I.csv", "O.QB6"}, 2, "",
         "qbt610-image: --view goes with --format chirp only\n" + try_help("import ")},
        // Whose radios a file is for it cannot say, and the repeater's view of a users' file puts it on their frequency.
        {{"import", "--csv", "--format=chirp", "--band", "uhf", "I.csv", "O.QB6"}, 2, "",
         "qbt610-image: import --format chirp needs --view users (a file for the radios that work through the repeater) "
         "or --view repeater (the repeater's own channels)\n" + try_help("import ")},
        {{"import", "--csv", "--format=chirp", "--view=users", "--band", "uhf", "--rows", "3,1-5", "I.csv", "O.QB6"}, 2, "",
         "qbt610-image: --rows: Location 3 named twice\n" + try_help("import ")},
        {{"import", "--csv", "--format=chirp", "--view=users", "--band", "uhf", "--rows", "15-x", "I.csv", "O.QB6"}, 2, "",
         "qbt610-image: --rows: '15-x' is not a Location 0 to 999999 or a range such as 15-28\n" + try_help("import ")},
        {{"import", "--csv", "--format=chirp", "--view=users", "--band", "uhf", "--channels", "1-3,3", "I.csv", "O.QB6"}, 2, "",
         "qbt610-image: --channels: channel 3 named twice\n" + try_help("import ")},
        {{"import", "--csv", "--format=chirp", "--view=users", "--band", "uhf", "--channels", "5-3", "I.csv", "O.QB6"}, 2, "",
         "qbt610-image: --channels: '5-3' runs backwards\n" + try_help("import ")},
        {{"import", "--csv", "--format=chirp", "--view=users", "--band", "uhf", "--channels", "0,15", "I.csv", "O.QB6"}, 2, "",
         "qbt610-image: --channels: '0' is not a channel 1 to 14 or a range such as 1-14\n" + try_help("import ")},
    });
    // Unique prefixes of long names, options after the operands.
    EXPECT_EQ(run({"show", "U.QB6", "--bri"}).status, 0);
    // Help asked for goes to the output with status 0, unlike the usage hints above, which are
    // errors. Searching backwards from position 0 can match at the start alone, so the text must
    // begin with the usage of import.
    for (const std::string help : {"--help", "-h"}) {
        const Ran r = run({"import", help});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("usage: qbt610-image import --csv", 0), 0u) << r.out;
        EXPECT_EQ(r.out.find("qbt610-image new"), std::string::npos) << "the command's usage only";
    }
}

}  // namespace
