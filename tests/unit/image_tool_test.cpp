// qbt610-image as a technician runs it: the built binary in a private directory.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "model/image.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class ImageTool : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qbt610-image-test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool in the private directory with its output in two files.
    Outcome run(const std::vector<std::string>& args) {
        const fs::path out = dir_ / "..out", err = dir_ / "..err";
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir_.c_str()) != 0) ::_exit(126);
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(o, 1);
            ::dup2(e, 2);
            std::vector<char*> argv;
            std::string binary = QBT610_BINARY_DIR "/qbt610-image";
            argv.push_back(binary.data());
            std::vector<std::string> copy = args;
            for (std::string& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(binary.c_str(), argv.data());
            ::_exit(127);
        }
        Outcome r;
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        fs::remove(out);
        fs::remove(err);
        return r;
    }

    // The names in the directory, so a test sees any stray temporary file.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }

    std::string default_file(const model::RunSettings& run) const {
        const model::Image img = model::DEFAULT_IMAGE(run);
        return std::string(img.bytes.begin(), img.bytes.end());
    }

    fs::path dir_;
};

model::RunSettings settings(model::Band band, bool splinter, int first_if) {
    model::RunSettings run;
    model::set_band(run, band);
    run.SPLINTER = splinter;
    run.FIRST_IF = first_if;
    return run;
}

struct NewCase {
    std::vector<std::string> options;
    model::RunSettings run;
    std::string channel_line;  // as show prints it
};

const std::vector<NewCase> NEW_CASES = {
    {{"--band", "vhf"}, settings(model::Band::VHF, false, 45), "║     1    160.6100  160.6100     0.0      67.0                ║"},
    {{"--band", "vhf", "--if", "48"}, settings(model::Band::VHF, false, 48), "║     1    160.6100  160.6100     0.0      67.0                ║"},
    {{"--band", "VHF", "--step", "6.25"}, settings(model::Band::VHF, true, 45), "║     1    160.6125  160.6125     0.0      67.0                ║"},
    {{"--if", "48", "--step", "6.25", "--band", "vhf"}, settings(model::Band::VHF, true, 48), "║     1    160.6125  160.6125     0.0      67.0                ║"},
    {{"--band", "800"}, settings(model::Band::B800, false, 45), "║     1    860.6125  860.6125     0.0      67.0                ║"},
    {{"--band", "800", "--if", "48"}, settings(model::Band::B800, false, 48), "║     1    860.6125  860.6125     0.0      67.0                ║"},
    {{"--band", "uhf", "--if", "45"}, settings(model::Band::UHF, false, 45), "║     1    460.6125  460.6125     0.0      67.0                ║"},
    {{"--band", "uhf", "--if", "48"}, settings(model::Band::UHF, false, 48), "║     1    460.6125  460.6125     0.0      67.0                ║"},
};

// show derives band and first IF from the file, so a file made with IF 48
// decodes to the same frequencies only if show read bit 4 of byte 6.
TEST_F(ImageTool, NewWritesTheDefaultImageAndShowDecodesIt) {
    for (const NewCase& c : NEW_CASES) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        std::vector<std::string> args = {"new"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("T.QB6");
        const Outcome made = run(args);
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(slurp(dir_ / "T.QB6"), default_file(c.run));
        EXPECT_EQ(listing(), std::vector<std::string>{"T.QB6"});

        const Outcome shown = run({"show", "T.QB6"});
        ASSERT_EQ(shown.status, 0) << shown.err;
        const auto lines = lines_of(shown.out);
        ASSERT_EQ(lines.size(), 23u);
        EXPECT_EQ(lines[2], "║    QBT-610 " + std::string(model::band_word(model::band_of(c.run))) +
                                "                                               ║");
        EXPECT_EQ(lines[20], c.channel_line);
        EXPECT_TRUE(std::regex_match(lines[4], std::regex("║    Date: \\d\\d/\\d\\d/\\d\\d {44}║"))) << lines[4];
        EXPECT_EQ(run({"check", "T.QB6"}).status, 0);
        fs::remove(dir_ / "T.QB6");
    }
}

TEST_F(ImageTool, ShowAllListsFourteenChannels) {
    ASSERT_EQ(run({"new", "--band", "uhf", "U.QB6"}).status, 0);
    const auto lines = lines_of(run({"show", "--all", "U.QB6"}).out);
    ASSERT_EQ(lines.size(), 36u);
    EXPECT_EQ(lines[33], "║    14    460.6125  460.6125     0.0      67.0                ║");
}

TEST_F(ImageTool, NewKeepsAnExistingFileUnlessForced) {
    put("OLD.QB6", "keep me");
    const Outcome refused = run({"new", "--band", "vhf", "OLD.QB6"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "OLD.QB6: exists; give --force to replace it\n");
    EXPECT_EQ(slurp(dir_ / "OLD.QB6"), "keep me");
    EXPECT_EQ(listing(), std::vector<std::string>{"OLD.QB6"});

    EXPECT_EQ(run({"new", "--force", "--band", "vhf", "OLD.QB6"}).status, 0);
    EXPECT_EQ(slurp(dir_ / "OLD.QB6"), default_file(settings(model::Band::VHF, false, 45)));
    EXPECT_EQ(listing(), std::vector<std::string>{"OLD.QB6"});
}

TEST_F(ImageTool, NewFailsCleanlyWhereItCannotWrite) {
    const Outcome r = run({"new", "--band", "vhf", "no/such/dir/X.QB6"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no/such/dir/X.QB6: cannot write: "), std::string::npos) << r.err;
    EXPECT_TRUE(listing().empty());
    fs::create_directory(dir_ / "D.QB6");
    EXPECT_EQ(run({"new", "--force", "--band", "vhf", "D.QB6"}).status, 1);
    EXPECT_EQ(listing(), std::vector<std::string>{"D.QB6"}) << "no temporary file left behind";
}

TEST_F(ImageTool, BadArgumentsGiveUsageAndWriteNothing) {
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
        {"check", "X.QB6", "Y.QB6"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage: qbt610-image new"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(listing().empty());
    }
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: qbt610-image"), std::string::npos);
}

TEST_F(ImageTool, CheckSaysWhatIsWrong) {
    std::string good = default_file(settings(model::Band::VHF, false, 45));  // checksum 117
    std::string bad = good;
    bad[7] = 12;
    put("GOOD.QB6", good);
    put("LONG.QB6", good + "trailing bytes are not read");
    put("BAD.QB6", bad);
    put("SHORT.QB6", good.substr(0, 100));
    put("EMPTY.QB6", "");
    fs::create_directory(dir_ / "DIR.QB6");

    struct Case {
        std::string name;
        int status;
        std::string out, err;
    };
    const std::vector<Case> cases = {
        {"GOOD.QB6", 0, "GOOD.QB6: checksum 117 correct\n", ""},
        {"LONG.QB6", 0, "LONG.QB6: checksum 117 correct\n", ""},
        {"BAD.QB6", 1, "", "BAD.QB6: checksum stored 12 computed 117\n"},
        {"SHORT.QB6", 1, "", "SHORT.QB6: too short: 100 bytes, a data file holds 128\n"},
        {"EMPTY.QB6", 1, "", "EMPTY.QB6: too short: 0 bytes, a data file holds 128\n"},
        {"GONE.QB6", 1, "", "GONE.QB6: not found\n"},
        {"DIR.QB6", 1, "", "DIR.QB6: cannot read: Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run({"check", c.name});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// A short file shows as the program would load it: the last byte repeated.
TEST_F(ImageTool, ShowReadsAShortFileAsALoadDoes) {
    std::string bytes = default_file(settings(model::Band::UHF, false, 45)).substr(0, 120);
    put("S.QB6", bytes);
    const Outcome r = run({"show", "S.QB6"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "S.QB6: only 120 bytes; the rest shown as the program would load them\n");
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 23u);
    // Byte 120 of the UHF default is 0, so the name is eight zero bytes.
    EXPECT_EQ(lines[3], std::string("║    File Name: ") + std::string(8, '\0') + std::string(39, ' ') + "║");
    EXPECT_EQ(run({"show", "GONE.QB6"}).err, "GONE.QB6: not found\n");
}

}  // namespace
