// The repeater emulator's side of the exchange, byte by byte, off the line.
#include "tools/radio/repeater.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/protocol.h"
#include "tests/support/images.h"
#include "tests/support/scratch_dir.h"
#include "tools/radio/options.h"
#include "tools/radio/station.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using radio::Burst;
using radio::Faults;
using radio::Repeater;
using support::data_image;
namespace p = core::protocol;

// Groups are 8 bytes, counted from 1, and both ends are included: groups 6 to 16 are offsets 40 up
// to, but not including, 128.
Bytes group_bytes(const core::Image& img, int first_group, int last_group) {
    return Bytes(img.bytes.begin() + (first_group - 1) * 8, img.bytes.begin() + last_group * 8);
}

// The first bytes of group g, as a short group sends them.
Bytes half_group(const core::Image& img, int g) {
    const auto first = img.bytes.begin() + (g - 1) * 8;
    return Bytes(first, first + radio::SHORT_GROUP_SIZE);
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& b : parts) all.insert(all.end(), b.begin(), b.end());
    return all;
}

// Joins the bursts and drops their pauses, so a comparison through this says nothing about timing
// or about where one burst ends; tests that care compare the bursts themselves.
Bytes flat(const radio::Answer& a) {
    Bytes all;
    for (const Burst& b : a.bursts) all.insert(all.end(), b.bytes.begin(), b.bytes.end());
    return all;
}

// A Send as the program makes it: the request, then 8 blocks of 16 bytes.
// What the repeater answers to the request and after each block.
std::vector<Bytes> answers_to_send(Repeater& r, const core::Image& img, std::int64_t t = 0) {
    // Entry 0 is the answer to the request, so entry n belongs to block n and the result has nine
    // entries.
    std::vector<Bytes> out{flat(r.on_byte(p::REQUEST_SEND, t))};
    for (int block = 0; block < p::BLOCK_COUNT; ++block) {
        Bytes got;
        for (int i = 0; i < p::BLOCK_SIZE; ++i) {
            // The clock moves 33 ms before each byte, so the last of the 128 arrives at t + 4224.
            // The steps must stay well below RESET_AFTER_MS, or the repeater would give up the
            // Send midway.
            const Bytes a = flat(r.on_byte(img.bytes[static_cast<std::size_t>(block * 16 + i)], t += 33));
            // Only the 16th byte of a block may draw an answer. The earlier ones are checked here
            // because got is overwritten on each round and would hide them.
            if (i < p::BLOCK_SIZE - 1) {
                EXPECT_TRUE(a.empty()) << "an answer within block " << block + 1;
            }
            got = a;
        }
        // An empty entry is kept too: it is how a dropped acknowledgement shows in the tables
        // below.
        out.push_back(got);
    }
    return out;
}

TEST(Repeater, ReceiveRequestIsAcknowledgedAndFollowedByTheImage) {
    Repeater r(data_image("uhf_default.qb6"), Faults{});
    // Pins the fixture file, so that a changed file fails here and not as a puzzling difference in
    // the answer.
    EXPECT_EQ(core::CHECKSUM(data_image("uhf_default.qb6")), 52) << "the fixture is the default image";
    const radio::Answer a = r.on_byte(p::REQUEST_RECEIVE, 0);
    ASSERT_EQ(a.bursts.size(), 1u);
    // No answer delay was given to the constructor, so this is its default.
    EXPECT_EQ(a.bursts[0].pause_ms, 20);
    // Acknowledgement and image leave as one burst of 129 bytes, with no pause between them.
    EXPECT_EQ(a.bursts[0].bytes, concat({{p::ACK}, group_bytes(data_image("uhf_default.qb6"), 1, 16)}));
    EXPECT_FALSE(a.received);
    EXPECT_TRUE(r.idle()) << "the program sends nothing during a Receive";
}

TEST(Repeater, FirmwareVersionGoesInByteSevenOfWhatIsSent) {
    // The third argument is the pause before the answer in ms, the fourth the version byte to
    // send.
    Repeater r(data_image("pattern.qb6"), Faults{}, 35, std::uint8_t{0x30});
    const radio::Answer a = r.on_byte(p::REQUEST_RECEIVE, 0);
    core::Image expected = data_image("pattern.qb6");
    // An image is indexed from 1 with parentheses, so this is offset 6 of its bytes.
    expected(7) = 0x30;  // byte 7 is outside the checksum: byte 8 stays right
    EXPECT_EQ(a.bursts, (std::vector<Burst>{{35, concat({{p::ACK}, group_bytes(expected, 1, 16)})}}));
    EXPECT_EQ(r.image(), data_image("pattern.qb6")) << "the image held keeps its own byte 7";
}

TEST(Repeater, SendIsAcknowledgedBlockByBlockAndEndsWithTheChecksum) {
    const core::Image img = data_image("pattern.qb6");
    // The repeater starts with a different image, so that finding img in it afterwards proves the
    // Send replaced it.
    Repeater r(data_image("uhf_default.qb6"), Faults{});
    const std::vector<Bytes> answers = answers_to_send(r, img);
    // The answer to block 8 is three bytes long: the acknowledgement of the block, a closing byte
    // and the checksum of the image received.
    std::vector<Bytes> expected{{p::ACK}, {p::ACK}, {p::ACK}, {p::ACK}, {p::ACK},
                                {p::ACK}, {p::ACK}, {p::ACK}, {p::ACK, p::ACK, core::CHECKSUM(img)}};
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(r.image(), img) << "the repeater holds what it was sent";
    EXPECT_TRUE(r.idle());
    // The next request is a request again, and sends the new image back.
    EXPECT_EQ(flat(r.on_byte(p::REQUEST_RECEIVE, 10'000)), concat({{p::ACK}, group_bytes(img, 1, 16)}));
}

TEST(Repeater, TheImageReceivedIsReportedOnceWhole) {
    const core::Image img = data_image("pattern.qb6");
    Repeater r(data_image("uhf_default.qb6"), Faults{});
    int reports = 0;
    r.on_byte(p::REQUEST_SEND, 0);
    // n serves both as the position in the image, from 1 to 128, and as the time in ms.
    for (int n = 1; n <= 128; ++n) {
        const radio::Answer a = r.on_byte(img(n), n);
        // received is filled only in the answer to the byte that completes the image; the count
        // below catches a report that comes early or twice.
        if (a.received) {
            ++reports;
            EXPECT_EQ(n, 128);
            EXPECT_EQ(*a.received, img);
        }
    }
    EXPECT_EQ(reports, 1);
}

// The program reads the byte after the last acknowledgement and skips one
// more when it equals the image's last byte: the closing byte never does.
TEST(Repeater, ClosingByteNeverLooksLikeTheLastImageByte) {
    struct Case {
        std::uint8_t last;
        std::uint8_t closing;
    };
    // The closing byte is normally ACK. When the image itself ends in ACK it becomes 0x00;
    // otherwise the program would take it for the image's last byte, skip one more and so miss the
    // checksum.
    for (const Case c : {Case{32, p::ACK}, Case{p::ACK, 0x00}, Case{0x00, p::ACK}}) {
        SCOPED_TRACE(int{c.last});
        core::Image img = data_image("pattern.qb6");
        img(128) = c.last;
        Repeater r(img, Faults{});
        const std::vector<Bytes> answers = answers_to_send(r, img);
        // The checksum is worked out from the altered image, after byte 128 was set.
        EXPECT_EQ(answers.back(), (Bytes{p::ACK, c.closing, core::CHECKSUM(img)}));
    }
}

TEST(Repeater, FaultsChangeTheAnswersAsNamed) {
    const core::Image img = data_image("pattern.qb6");
    const std::uint8_t ck = core::CHECKSUM(img);
    core::Image bad_ck = img;
    // Byte 8 holds the image's checksum, so changing it alone leaves the data intact and only the
    // sum wrong. The cast lets 255 + 1 wrap to 0.
    bad_ck(8) = static_cast<std::uint8_t>(ck + 1);
    const Bytes A{p::ACK};
    const Bytes none;
    struct Case {
        const char* name;
        Faults faults;
        // Compared as bursts, so the pauses and the split between bursts count here.
        std::vector<Burst> receive;      // answer to a Receive request
        std::vector<Bytes> send;         // answers to a Send: request, blocks 1 to 8
    };
    const std::vector<Bytes> normal_send{A, A, A, A, A, A, A, A, {p::ACK, p::ACK, ck}};
    const std::vector<Burst> normal_receive{{20, concat({A, group_bytes(img, 1, 16)})}};
    // A fault may touch one direction only: a short group leaves the Send normal. Short group 5
    // splits the Receive in two, with the pause before group 6; after a short group 16 nothing
    // remains, so there is no second burst. Dropping block 8 takes the closing byte and checksum
    // with it. Stopping after 3 groups means 24 bytes: block 1 is complete at 16, block 2 would
    // need 32, so the Send gets the request and block 1 acknowledged and then silence.
    const Case cases[] = {
        {"no fault", {}, normal_receive, normal_send},
        {"silent", {.silent = true}, {}, {none, none, none, none, none, none, none, none, none}},
        {"refuses requests", {.nak_request = true}, {{20, {radio::NAK}}},
         {{radio::NAK}, none, none, none, none, none, none, none, none}},
        {"drops block 3", {.drop_ack = 3}, normal_receive, {A, A, A, none, A, A, A, A, {p::ACK, p::ACK, ck}}},
        {"drops block 8", {.drop_ack = 8}, normal_receive, {A, A, A, A, A, A, A, A, none}},
        {"bad checksum", {.bad_checksum = true}, {{20, concat({A, group_bytes(bad_ck, 1, 16)})}},
         {A, A, A, A, A, A, A, A, {p::ACK, p::ACK, static_cast<std::uint8_t>(ck + 1)}}},
        {"group 5 short",
         {.short_group = 5},
         {{20, concat({A, group_bytes(img, 1, 4), half_group(img, 5)})},
          {radio::SHORT_GROUP_PAUSE_MS, group_bytes(img, 6, 16)}},
         normal_send},
        {"last group short",
         {.short_group = 16},
         {{20, concat({A, group_bytes(img, 1, 15), half_group(img, 16)})}},
         normal_send},
        {"stops after 3 groups", {.stop_after = 3}, {{20, concat({A, group_bytes(img, 1, 3)})}},
         {A, A, none, none, none, none, none, none, none}},
        {"stops after the request", {.stop_after = 0}, {{20, A}},
         {A, none, none, none, none, none, none, none, none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Repeater receiving(img, c.faults);
        EXPECT_EQ(receiving.on_byte(p::REQUEST_RECEIVE, 0).bursts, c.receive);
        // A second repeater, so that the Send starts from idle whatever state the faulty Receive
        // left behind.
        Repeater sending(img, c.faults);
        EXPECT_EQ(answers_to_send(sending, img), c.send);
    }
}

TEST(Repeater, IgnoresStrayBytesBetweenExchanges) {
    Repeater r(data_image("pattern.qb6"), Faults{});
    // None of these is a request, so an idle repeater neither answers nor starts an exchange.
    for (std::uint8_t b : {0x00, 0x06, 0x15, 0xFF, 0x17, 0x02}) EXPECT_TRUE(r.on_byte(b, 0).bursts.empty());
    EXPECT_TRUE(r.idle());
}

TEST(Repeater, ASendAbandonedHalfWayEndsAfterTwoSecondsOfSilence) {
    Repeater r(data_image("pattern.qb6"), Faults{});
    r.on_byte(p::REQUEST_SEND, 0);
    // Five bytes, at 100 to 232 ms, are well short of a block of 16, so no acknowledgement is due
    // yet.
    for (int i = 0; i < 5; ++i) r.on_byte(0x42, 100 + i * 33);
    // Within the Send a request byte is just image data.
    EXPECT_TRUE(r.on_byte(p::REQUEST_RECEIVE, 500).bursts.empty());
    EXPECT_FALSE(r.idle());
    // One ms past the limit, counted from the byte at 500. No call comes in between: this byte
    // itself ends the old Send and is then answered as a fresh request.
    const radio::Answer a = r.on_byte(p::REQUEST_RECEIVE, 500 + radio::RESET_AFTER_MS + 1);
    EXPECT_EQ(flat(a), concat({{p::ACK}, group_bytes(data_image("pattern.qb6"), 1, 16)}));
    EXPECT_EQ(r.image(), data_image("pattern.qb6")) << "a half image is never kept";
}

TEST(RadioOptions, ParseIntoTheSettingsTheyName) {
    using Check = std::function<bool(const radio::Options&)>;
    struct Case {
        std::vector<std::string_view> args;
        // Each row carries its own test of the parsed result, since the rows look at different
        // settings.
        Check check;
    };
    const Case cases[] = {
        {{}, [](const radio::Options& o) {
             // A firmware of -1 lies outside the byte range and stands for no version given.
             return o.answer_ms == 20 && o.firmware == -1 && !o.echo && !o.noise && !o.once && o.faults == Faults{} &&
                    o.link_path.empty() && o.device_path.empty() && o.image_path.empty();
         }},
        {{"--link", "qbt-com1", "--echo", "--noise", "--log", "l.txt"},
         [](const radio::Options& o) {
             return o.link_path == "qbt-com1" && o.echo && o.noise && o.log_path == "l.txt";
         }},
        {{"--device", "/dev/ttyUSB0", "--image", "x.QB6", "--firmware", "48", "--slow", "250"},
         [](const radio::Options& o) {
             return o.device_path == "/dev/ttyUSB0" && o.image_path == "x.QB6" && o.firmware == 48 &&
                    o.answer_ms == 250;
         }},
        {{"--silent", "--nak-request", "--bad-checksum"},
         [](const radio::Options& o) {
             // Comparing the whole Faults also proves that the faults not named kept their
             // defaults.
             return o.faults == Faults{.silent = true, .nak_request = true, .bad_checksum = true};
         }},
        {{"--drop-ack", "8", "--short-group", "16", "--stop-after", "0"},
         [](const radio::Options& o) {
             // These are the upper ends for block and group, and the lowest stop: 0 is a real
             // setting, meaning silence after the request's acknowledgement.
             return o.faults == Faults{.drop_ack = 8, .short_group = 16, .stop_after = 0};
         }},
        {{"--help"}, [](const radio::Options& o) { return o.help; }},
        {{"--once"}, [](const radio::Options& o) { return o.once; }},
        {{"--slow=250", "--echo", "--"}, [](const radio::Options& o) { return o.answer_ms == 250 && o.echo; }},
        {{"--version"}, [](const radio::Options& o) { return o.version; }},
        {{"-h"}, [](const radio::Options& o) { return o.help; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::string error;
        const auto o = radio::parse_options(c.args, error);
        // The check dereferences the result, so a refused row must end the test here, with the
        // parser's message.
        ASSERT_TRUE(o) << error;
        EXPECT_TRUE(c.check(*o));
    }
}

// The image held at start, and what the emulator says of it: a file not
// there yet is the default image, said so, unless its folder is not there either.
TEST(RadioImage, IsTheFilesOrTheDefaultWhereTheFileIsStillToCome) {
    const support::ScratchDir dir;
    support::ScratchDir::write(dir.at("held.QB6"), support::bytes_of(data_image("pattern.qb6")));
    support::ScratchDir::write(dir.at("short.QB6"), std::string_view("short"));
    // What load_image must leave in the image whenever it has no usable file, also when it reports
    // failure.
    const core::Image fallback = core::DEFAULT_IMAGE(core::RunSettings{});
    struct Case {
        std::string path;
        bool loads;
        core::Image image;
        std::string said;
    };
    // A missing file is accepted only if its folder exists. A path leading through a plain file
    // fails with the system's own reason, and a file of the wrong size is refused with its length,
    // here the 5 bytes of "short".
    const std::vector<Case> cases = {
        {"", true, fallback, ""},
        {dir.at("held.QB6"), true, data_image("pattern.qb6"), ""},
        {dir.at("new.QB6"), true, fallback,
         dir.at("new.QB6") + ": not there yet; starting from the default UHF image, which the first Send writes there"},
        {dir.at("none/new.QB6"), false, fallback,
         dir.at("none/new.QB6") + ": no folder to keep the image in: No such file or directory"},
        {dir.at("short.QB6/new.QB6"), false, fallback, dir.at("short.QB6/new.QB6") + ": Not a directory"},
        {dir.at("short.QB6"), false, fallback, dir.at("short.QB6") + ": holds 5 bytes, not 128"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        core::Image image;
        // Starts with old text, so that the rows expecting nothing said prove the message is
        // cleared.
        std::string said = "left over";
        EXPECT_EQ(radio::load_image(c.path, image, said), c.loads);
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(image, c.image);
    }
}

TEST(RadioOptions, RejectWhatMakesNoSense) {
    // The numbers lie just outside their ranges: blocks 1 to 8, groups up to 16, stops from 0,
    // firmware up to 255. --device excludes both --link and --once, a value may be neither absent
    // nor empty, and a plain word is refused even after --.
    const std::vector<std::vector<std::string_view>> cases = {
        {"--drop-ack", "0"},       {"--drop-ack", "9"},    {"--short-group", "17"},
        {"--stop-after", "-1"},    {"--firmware", "256"},  {"--slow", "fast"},
        {"--slow"},                {"--image"},            {"--link", ""},
        {"--loud"},                {"echo"},               {"--link", "a", "--device", "b"},
        {"--once", "--device", "b"},   {"-x"},                 {"--", "echo"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        std::string error;
        EXPECT_FALSE(radio::parse_options(args, error));
        // A refusal must come with a message, though its wording is left open here.
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
