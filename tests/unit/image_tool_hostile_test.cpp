// qbt610-image on hostile input: whatever build, import or fleet are given,
// they refuse it with a short message and exit, in bounded memory. Each run
// has an address-space limit, so a regression fails here instead of
// exhausting the machine.
#include <nlohmann/json.hpp>

#include "tests/unit/image_tool_fixture.h"

namespace {

using namespace image_tool_test;

using support::SANITIZED;
constexpr rlim_t MEMORY = support::SMALL_MEMORY;
// What an import may take of a file within the limit, whatever its rows:
// 16 MB above the 7 MB the program's own libraries map before it reads one.
constexpr rlim_t IMPORT_MEMORY = SANITIZED ? RLIM_INFINITY : rlim_t{24} << 20;
constexpr std::uintmax_t GIB = std::uintmax_t{1} << 30;
// 1 << 20 is 1048576, the figure in the "too large" messages. A file of exactly this many bytes is
// still read, as AFileOfTheLimitIsRead checks.
constexpr std::size_t LIMIT = 1 << 20;

std::string repeated(const std::string& piece, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += piece;
    return s;
}

// Members "k0" to "k89999" of a JSON object, without its braces.
std::string many_keys() {
    std::string keys;
    for (int i = 0; i < 90000; ++i) keys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
    return keys;
}

// A file of the limit: the header, then as many rows of "x" as fit.
std::string short_rows(const std::string& header) { return header + repeated("x\n", (LIMIT - header.size()) / 2); }

// Before each test the fixture makes one good image and keeps its JSON document. The hostile
// documents are that good one with a single part changed or added, so the refusal points at the
// change.
class Hostile : public ImageTool {
protected:
    void SetUp() override {
        ImageTool::SetUp();
        ASSERT_EQ(run({"new", "--band", "vhf", "V.QB6"}).status, 0);
        base_ = nlohmann::ordered_json::parse(run({"dump", "--json", "V.QB6"}).out).dump();
    }
    // The image's document with more members at its end.
    std::string with(const std::string& members) const { return base_.substr(0, base_.size() - 1) + ", " + members + "}"; }

    std::string base_;
};

TEST_F(Hostile, EveryInputIsRefusedShortAndBounded) {
    const std::vector<std::string> build = {"build", "--json", "IN.json", "OUT.QB6"};
    const std::vector<std::string> import = {"import", "--band", "vhf", "--csv", "IN.csv", "OUT.QB6"};
    const std::vector<std::string> chirp = {"import", "--band", "vhf", "--format", "chirp", "--view", "repeater", "--csv", "IN.csv", "OUT.QB6"};
    const std::vector<std::string> fleet = {"fleet", "IN.plan"};
    std::string name_at_depth = "name";
    for (int i = 0; i < 31; ++i) name_at_depth += "[0]";
    struct Case {
        std::string what, file, content;
        std::uintmax_t sparse;  // a file of that size, holes only, instead of content
        std::vector<std::string> args;
        int status;
        std::string says;
        rlim_t memory = MEMORY;
    };
    const std::vector<Case> cases = {
        {"a number out of range under an unknown key", "IN.json", with("\"colour\": 1e400"), 0, build, 2,
         "IN.json: colour: 1e400 is a number out of range\n"},
        {"a number out of range as a byte", "IN.json", with("\"unknown\": {\"7\": -1e400}"), 0, build, 2,
         "IN.json: unknown.7: -1e400 is a number out of range\n"},
        {"a name 100,000 levels deep", "IN.json",
         std::string(base_).replace(base_.find("\"QUORVEX \""), 10, repeated("[", 100000) + repeated("]", 100000)), 0, build, 2,
         "IN.json: " + name_at_depth + ": nested deeper than 32 levels\n"},
        {"a long name with a NUL byte", "IN.json",
         std::string(base_).replace(base_.find("\"QUORVEX \""), 10, "\"A\\u0000B" + std::string(100000, 'x') + "\""), 0, build, 2,
         "IN.json: name: 'A\\x00B" + std::string(34, 'x') + "...' is not a name"},
        {"a key named twice", "IN.json", with("\"band\": \"UHF\""), 0, build, 2, "IN.json: band: named twice\n"},
        {"a NUL byte and more after the document", "IN.json", base_ + "\n" + std::string(1, '\0') + "{}", 0, build, 2,
         "IN.json: parse error at line 2, column 1: a NUL byte\n"},
        {"text after the document", "IN.json", base_ + " {}", 0, build, 2, "IN.json: parse error at line 1"},
        {"90,000 unknown keys", "IN.json", with(many_keys()), 0, build, 2,
         "IN.json: k19: unknown key\nIN.json: and 89980 more\nOUT.QB6: not written\n"},
        {"a JSON of 1 GiB", "IN.json", "", GIB, build, 2, "IN.json: too large: more than 1048576 bytes (1 MiB) are not read\n"},
        {"a CSV of 1 GiB", "IN.csv", "", GIB, import, 2, "IN.csv: too large: more than 1048576 bytes (1 MiB) are not read\n"},
        {"a CSV of 400,000 rows, two refusals each", "IN.csv", "Channel,Transmit,Receive,Encode,Decode\n" + repeated("x\n", 400000), 0, import, 2,
         "IN.csv: and 799981 more\n"},
        // Each row is read, checked and let go: only the first refusals and a count are kept.
        {"a CSV of the limit in short rows", "IN.csv", short_rows("Channel,Transmit,Receive,Encode,Decode\n"), 0, import, 2,
         "IN.csv: and 1048517 more\nOUT.QB6: not written\n", IMPORT_MEMORY},
        {"a CHIRP file of the limit in short rows", "IN.csv", short_rows("Location,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq\n"),
         0, chirp, 2, "IN.csv: and 1048498 more\nOUT.QB6: not written\n", IMPORT_MEMORY},
        {"a CSV of a million columns", "IN.csv", std::string(1000000, ',') + "\n", 0, import, 2, " more\n"},
        {"a CHIRP field of 900 kB", "IN.csv",
         "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,Mode\n1,A,146.52," + std::string(900000, '\0') +
             ",0,,88.5,88.5,FM\n",
         0, chirp, 2, "IN.csv:2:"},
        {"a plan of 1 GiB", "IN.plan", "", GIB, fleet, 2, "IN.plan: too large: more than 1048576 bytes (1 MiB) are not read\n"},
        {"a plan line of 900 kB", "IN.plan", "/dev/null " + std::string(900000, 's') + " A.QB6\n", 0, fleet, 2, "IN.plan:1: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.file, c.content);
        if (c.sparse) fs::resize_file(dir_ / c.file, c.sparse);
        const Ran r = run(c.args, c.memory);
        EXPECT_EQ(r.status, c.status) << r.err.substr(0, 400);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err.substr(0, 400);
        // A screenful at most, each line short, a NUL byte shown escaped.
        const std::vector<std::string> lines = lines_of(r.err);
        EXPECT_LE(lines.size(), 22u);
        for (const std::string& l : lines) EXPECT_LE(l.size(), 300u) << l.substr(0, 80);
        EXPECT_EQ(r.err.find('\0'), std::string::npos);
        EXPECT_FALSE(fs::exists(dir_ / "OUT.QB6"));
        fs::remove(dir_ / c.file);
    }
}

TEST_F(Hostile, AFileOfTheLimitIsRead) {
    // Spaces fill the file to exactly LIMIT bytes, and JSON allows white space after the document.
    // base_ has to be shorter than LIMIT, or the unsigned subtraction wraps around.
    put("IN.json", base_ + std::string(LIMIT - base_.size(), ' '));
    const Ran r = run({"build", "--json", "IN.json", "OUT.QB6"}, MEMORY);
    EXPECT_EQ(r.status, 0) << r.err;
    // Besides being read, the padded document must build the image it was dumped from, byte for
    // byte.
    EXPECT_EQ(slurp(dir_ / "OUT.QB6"), slurp(dir_ / "V.QB6"));
}

TEST_F(Hostile, RunningOutOfMemoryIsSaidNotAnAbort) {
    if (SANITIZED) GTEST_SKIP() << "the sanitizer cannot run in a small address space";
    // The members of this document take far more than 16 MB.
    put("IN.json", with(many_keys()));
    const Ran r = run({"build", "--json", "IN.json", "OUT.QB6"}, rlim_t{16} << 20);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "qbt610-image: out of memory\n");
    EXPECT_FALSE(fs::exists(dir_ / "OUT.QB6"));
}

TEST_F(Hostile, APlansNamesReachTheTerminalEscaped) {
    put("IN.plan", "/dev/nothing\x1b]0;OWNED\x07 receive OUT\x1b[2J.QB6\n");
    const Ran r = run({"fleet", "--quiet", "IN.plan"}, MEMORY);
    EXPECT_EQ(r.status, 6) << r.err;
    for (const std::string* said : {&r.out, &r.err}) {
        EXPECT_EQ(said->find('\x1b'), std::string::npos) << *said;
        EXPECT_EQ(said->find('\x07'), std::string::npos) << *said;
    }
    EXPECT_NE(r.out.find("/dev/nothing\\x1b]0;OWNED\\x07"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("OUT\\x1b[2J.QB6"), std::string::npos) << r.out;
}

}  // namespace
