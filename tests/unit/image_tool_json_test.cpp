// qbt610-image dump --json and build --json: every byte comes back, and a
// value is checked as the editors check it, refused by its key path.
#include <nlohmann/json.hpp>

#include "tests/unit/image_tool_fixture.h"

namespace {

using namespace image_tool_test;
using Json = nlohmann::ordered_json;

// Each image goes through dump, A.json and build, and B.QB6 must equal the bytes that went in.
// Images holding values with no name or no legal form must survive too, so the JSON has to carry
// whatever its named values leave unsaid.
TEST_F(ImageTool, BuildUndoesDump) {
    const std::string vhf = default_file(VHF_5K);
    struct Case {
        std::string name, bytes;
    };
    std::vector<Case> cases;
    // The loops give eight defaults: four for VHF and two each for UHF and 800, because the 6.25
    // kHz step (splinter) is paired with VHF alone.
    for (const core::Band band : {core::Band::VHF, core::Band::UHF, core::Band::B800})
        for (const bool splinter : {false, true})
            for (const int first_if : {45, 48})
                if (band == core::Band::VHF || !splinter)
                    cases.push_back({std::string(core::band_word(band)) + (splinter ? " 6.25" : "") + " IF " + std::to_string(first_if),
                                     default_file(settings(band, splinter, first_if))});
    // Patch positions count from 1 and channel records take eight bytes each from byte 9, so
    // channel 3 starts at byte 25. Its 121, 24 is 121 * 256 + 24 = 31000 steps of 5 kHz, or
    // 155.0000 MHz. The zero at byte 123 ends the name after "AB". Byte 8 is the stored checksum
    // and must come back as stored.
    cases.push_back({"edited: channel 3, common settings, firmware, a short name",
                     patched(vhf, {{25, 121}, {26, 24}, {29, 13}, {1, 75}, {5, 100}, {6, 1 + 64 + 128}, {16, 12}, {7, 48},
                                   {121, 'A'}, {122, 'B'}, {123, 0}, {8, 0}})});
    // Nothing an editor could write: masked tone codes, spare bits of bytes 1
    // and 6, band code 3, an odd interval, a time-out out of range, a name the
    // name check refuses, bytes after a name's end, the unused record bytes,
    // a wrong checksum and a firmware nibble above 9.
    cases.push_back({"odd bytes", patched(vhf, {{13, 40}, {14, 255}, {1, 73 + 32}, {6, 35 + 12}, {5, 29}, {16, 3}, {121, 'q'},
                                                {124, 0}, {126, 7}, {48, 9}, {120, 200}, {8, 1}, {7, 42}})});
    // With both step bytes zero there is no step to turn the channel words into MHz, yet the words
    // themselves must come back.
    cases.push_back({"no step", patched(vhf, {{3, 0}, {4, 0}})});
    cases.push_back({"odd divider, frequencies off the band", patched(default_file(settings(core::Band::UHF, false, 45)), {{3, 9}, {4, 1}})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("A.QB6", c.bytes);
        const Ran dumped = run({"dump", "--json", "A.QB6"});
        ASSERT_EQ(dumped.status, 0) << dumped.err;
        put("A.json", dumped.out);
        const Ran built = run({"build", "--json", "A.json", "B.QB6"});
        ASSERT_EQ(built.status, 0) << built.err;
        EXPECT_EQ(slurp(dir_ / "B.QB6"), c.bytes);
        // Without the removal, a later build that wrote nothing could pass on the bytes of an
        // earlier case.
        fs::remove(dir_ / "B.QB6");
    }
}

TEST_F(ImageTool, DumpNamesEveryValue) {
    // Byte 7 holds the firmware as two nibbles: 48 is 3 and 0. Channel 2 transmits on 96 * 256 +
    // 225 = 24801 steps of 6.25 kHz, which is 155.00625 MHz and needs a fifth decimal.
    put("A.QB6", patched(default_file(settings(core::Band::VHF, true, 48)), {{7, 48}, {8, 0}, {17, 96}, {18, 225}, {13, 45}}));
    const Json j = Json::parse(run({"dump", "--json", "A.QB6"}).out);
    EXPECT_EQ(j["band"], "VHF");
    EXPECT_EQ(j["first_if"], 48);
    EXPECT_EQ(j["step_khz"], 6.25);
    EXPECT_EQ(j["name"], "QUORVEX ");
    EXPECT_EQ(j["firmware"], "3.0");
    EXPECT_EQ(j["checksum"], 0) << "a wrong checksum is kept as its number";
    // Comparing the dumped text pins the order of the keys as well as their values, since
    // ordered_json keeps the order in which they were parsed.
    EXPECT_EQ(j["common"].dump(), R"({"cor_polarity":"High","mobile_radio":"Conventional","on_air_polarity":"Low",)"
                                  R"("tx_audio":"De-emp","rx_audio":"Flat","local_mic_repeat":false,"courtesy_blip":false,)"
                                  R"("priority_sampling":true,"dual_tone_decode":false,"system_tone":"682.5","interval":"0.75","time_out":120})");
    EXPECT_EQ(j["channels"][0]["tx_tone"], "100.0");
    EXPECT_EQ(j["channels"][1].dump(),
              R"({"channel":2,"transmit":"155.00625","receive":"160.6125","tx_tone":"0.0","rx_tone":"67.0","enc_tone":"0.0"})");
    // 45 is 32 + 13. Code 13 gives the 100.0 of tx_tone above, and the 32 that the tone does not
    // show is kept under the byte's number.
    EXPECT_EQ(j["unknown"].dump(), R"({"13":32})") << "the high bits of tone code 45";
}

// Each case spoils one value of an otherwise valid dump. Build must then end with status 2, name
// the value by its key path and leave no output file.
TEST_F(ImageTool, BuildRefusesWhatTheEditorsWouldNotTake) {
    ASSERT_EQ(run({"new", "--band", "vhf", "V.QB6"}).status, 0);
    const Json base = Json::parse(run({"dump", "--json", "V.QB6"}).out);
    struct Case {
        std::string pointer;
        Json value;  // null with remove
        bool remove;
        // Message without the "IN.json: " prefix and the closing "not written" line, which the
        // call below adds.
        std::string err;
    };
    // Key paths count channels from 0, so channels[13] is channel 14. A time-out of 45 s is 17.58
    // counts of 2.56 s; 17 counts read as 43 and 18 as 46, so 45 cannot be kept. Under "unknown",
    // bit 16 of byte 6 is refused because first_if already says it, and 32 in byte 13 because,
    // added to tone code 0, it makes code 32, a tone of its own.
    const std::vector<Case> cases = {
        {"/band", "HF", false, "band: 'HF' is not VHF, UHF or 800"},
        {"/first_if", 46, false, "first_if: 46 is not 45 or 48"},
        {"/step_khz", 12.5, false, "step_khz: 12.5 is not a step of the VHF band (5 or 6.25)"},
        {"/name", "plant 7", false, "name: 'plant 7' is not a name of up to 8 characters A-Z, 0-9, - and _"},
        {"/firmware", "3.16", false, "firmware: '3.16' is not none or a version such as 3.0 (each part 0 to 15)"},
        {"/checksum", "bad", false, "checksum: \"bad\" is not \"good\" or a byte value 0 to 255"},
        {"/common/interval", "2.6", false, "common.interval: '2.6' is not an interval in seconds with two decimals, 0.00 to 2.55"},
        {"/common/time_out", 45, false, "common.time_out: 45 would read back as 46 (the timer counts 2.56 s): 43 or 46 are kept"},
        {"/common/time_out", 130, false, "common.time_out: 130 is not a whole number 30 to 120"},
        {"/common/courtesy_blip", "Yes", false, "common.courtesy_blip: \"Yes\" is not true or false"},
        {"/common/tx_audio", "Flat ", false, "common.tx_audio: \"Flat \" is not \"De-emp\" or \"Flat\""},
        {"/common/colour", "blue", false, "common.colour: unknown key"},
        {"/common/interval", nullptr, true, "common.interval: missing"},
        {"/channels/2/receive", "155.0037", false,
         "channels[2].receive: 155.0037 is not a channel of the 5 kHz grid (155.0000 and 155.0050 are)"},
        {"/channels/13/transmit", "175.0050", false, "channels[13].transmit: 175.0050 is outside the VHF transmit range 136-175"},
        {"/channels/0/tx_tone", "67", false, "channels[0].tx_tone: '67' is not a tone of the table (0.0 for none, 67.0 ... 250.3)"},
        {"/channels/0/channel", 2, false, "channels[0].channel: 2 where channel 1 belongs"},
        {"/channels/0/power", "5W", false, "channels[0].power: unknown key"},
        {"/unknown", Json{{"6", 16}}, false, "unknown.6: bits 16 are said by a named value"},
        {"/unknown", Json{{"13", 32}}, false, "unknown.13: 32 would make channels[0].tx_tone read as 192.8"},
        {"/unknown", Json{{"129", 1}}, false, "unknown.129: unknown key: a byte number 1 to 128 is expected"},
    };
    expect_calls(
        cases,
        [&](const Case& c) {
            // A fresh copy for each case keeps one spoiled value from hiding the next.
            Json j = base;
            const Json::json_pointer at(c.pointer);
            // An absent key cannot be expressed by assigning null, so removal goes through the
            // parent object. The assignment below also creates keys the base lacks, which the
            // unknown-key cases need.
            if (c.remove) j[at.parent_pointer()].erase(at.back());
            else j[at] = c.value;
            put("IN.json", j.dump(2));
            return Call{{"build", "--json", "IN.json", "OUT.QB6"}, 2, "", "IN.json: " + c.err + "\nOUT.QB6: not written\n", c.err};
        },
        [&](const Case&) { EXPECT_FALSE(fs::exists(dir_ / "OUT.QB6")); });
    put("IN.json", "{\"band\": \"VHF\",\n}");
    const Ran r = run({"build", "--json", "IN.json", "OUT.QB6"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("IN.json: parse error at line 2, column 1", 0), 0u) << r.err;
}

// Values the editors would change but the program keeps in a loaded image
// are built as written and told in the editors' words; the standard
// edition's, as build has no edition.
TEST_F(ImageTool, BuildKeepsAndTellsWhatTheEditorsWouldChange) {
    ASSERT_EQ(run({"new", "--band", "vhf", "V.QB6"}).status, 0);
    const Json base = Json::parse(run({"dump", "--json", "V.QB6"}).out);
    struct Case {
        std::vector<std::pair<std::string, Json>> values;  // JSON pointer, value
        std::string err;
    };
    // The default channel has encode 0.0 and decode 67.0. Setting decode to 0.0 makes the two
    // equal, yet just the 0.0 warning is expected; setting encode to 67.0 gives the warning about
    // equal tones. 0.30 lies between two steps and 0.00 below the first, while 2.50 is the last
    // step and passes silently.
    const std::vector<Case> cases = {
        {{{"/channels/2/rx_tone", "0.0"}},
         "IN.json: channels[2].rx_tone: warning: Sub-Audible Decode cannot be 0.0.  The QBT-610 must be tone protected on the "
         "handheld to base direction\n"},
        {{{"/channels/2/tx_tone", "67.0"}},
         "IN.json: channels[2].tx_tone: warning: Sub-Audible Decode cannot be the same as Encode or the QBT-610 will not be able "
         "to tell the difference between the handhelds and other QBT-610s.\n"},
        {{{"/common/interval", "0.30"}},
         "IN.json: common.interval: warning: 0.30 is not a step of the interval (0.25 to 2.50 Sec in steps of 0.25)\n"},
        {{{"/common/interval", "0.00"}},
         "IN.json: common.interval: warning: 0.00 is not a step of the interval (0.25 to 2.50 Sec in steps of 0.25)\n"},
        // The editor shows no interval without priority sampling.
        {{{"/common/interval", "0.30"}, {"/common/priority_sampling", false}}, ""},
        {{{"/common/interval", "2.50"}}, ""},
    };
    // Declared outside the lambdas because the first fills it and the second compares the built
    // image's dump with it. The two must therefore run in turn for each case.
    Json j;
    expect_calls(
        cases,
        [&](const Case& c) {
            j = base;
            for (const auto& [pointer, value] : c.values) j[Json::json_pointer(pointer)] = value;
            put("IN.json", j.dump(2));
            return Call{{"build", "--json", "IN.json", "OUT.QB6"}, 0, "OUT.QB6: built from IN.json\n", c.err, c.err};
        },
        [&](const Case&) {
            EXPECT_EQ(Json::parse(run({"dump", "--json", "OUT.QB6"}).out), j);
            fs::remove(dir_ / "OUT.QB6");
        });
}

}  // namespace
