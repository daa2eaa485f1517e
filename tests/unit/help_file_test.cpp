// The shipped help file must suit the viewer: it finds a topic by the first
// occurrence of its key anywhere in the file, reads CR LF lines, ends a topic
// at the next line that begins with "~" and shows 41 columns.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Every topic key that a screen of the program sets.
constexpr std::array<std::string_view, 33> HELP_KEYS = {
    "~NONE",         "~GENERAL",         "~ABOUT",          "~QUIT",
    "~NOT SAVED",    "~LOAD FILE",       "~SAVE FILE",      "~OVERWRITE",
    "~DIRECTORY",    "~NOT READY",       "~FREQUENCIES",    "~MULTI-FREQS",
    "~WRONG TONE",   "~FILE NAME",       "~MOBILE COR",     "~MOBILE TYPE",
    "~ON-AIR POL",   "~TRANSMIT AUDIO",  "~RECEIVE AUDIO",  "~SYSTEM LOCK",
    "~LOCAL MIC",    "~COURTESY",        "~PRIORITY SAMPLE", "~DUAL SAMPLE",
    "~INTERVAL",     "~DUAL TONE",       "~DOWNLOAD",       "~UPLOAD",
    "~!RESPONSE",    "~TIMEOUT",         "~CHECKSUM",       "~BAND",
    "~BAND CONFIRM",
};

constexpr std::size_t TEXT_WIDTH = 41;

struct HelpFile {
    std::string bytes;
    std::vector<std::string> lines;       // without their CR LF
    std::vector<std::size_t> line_start;  // offset of each line in bytes
};

HelpFile load_help_file() {
    HelpFile f;
    std::ifstream in(QBT610_SOURCE_DIR "/data/QBT610.HLP", std::ios::binary);
    f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::size_t pos = 0;
    while (pos < f.bytes.size()) {
        std::size_t end = f.bytes.find("\r\n", pos);
        if (end == std::string::npos) end = f.bytes.size();
        f.line_start.push_back(pos);
        f.lines.push_back(f.bytes.substr(pos, end - pos));
        pos = end + 2;
    }
    return f;
}

std::size_t line_of_offset(const HelpFile& f, std::size_t offset) {
    auto it = std::upper_bound(f.line_start.begin(), f.line_start.end(), offset);
    return static_cast<std::size_t>(it - f.line_start.begin()) - 1;
}

class HelpFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        help = load_help_file();
        ASSERT_FALSE(help.bytes.empty()) << "data/QBT610.HLP missing or empty";
    }
    HelpFile help;
};

TEST_F(HelpFileTest, EveryLineEndsWithCrLfAndNoLoneCrOrLf) {
    ASSERT_GE(help.bytes.size(), 2u);
    EXPECT_EQ(help.bytes.substr(help.bytes.size() - 2), "\r\n") << "last line has no CR LF";
    for (std::size_t i = 0; i < help.bytes.size(); ++i) {
        if (help.bytes[i] == '\r') {
            EXPECT_TRUE(i + 1 < help.bytes.size() && help.bytes[i + 1] == '\n')
                << "CR without LF at offset " << i;
        } else if (help.bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && help.bytes[i - 1] == '\r') << "LF without CR at offset " << i;
        }
    }
}

// Tabs and other control bytes would be drawn as glyphs; 0x1A would be taken
// for an end-of-file mark by the line reader.
TEST_F(HelpFileTest, LinesFitTheWindowAndHoldNoTabsOrControlBytes) {
    for (std::size_t n = 0; n < help.lines.size(); ++n) {
        const std::string& line = help.lines[n];
        EXPECT_LE(line.size(), TEXT_WIDTH) << "line " << n + 1 << ": " << line;
        for (unsigned char c : line) {
            EXPECT_FALSE(c < 0x20 || c == 0x7F)
                << "line " << n + 1 << " holds byte " << int(c) << (c == '\t' ? " (tab)" : "");
        }
    }
}

TEST_F(HelpFileTest, EveryKeyHasExactlyOneMarkerLineWithText) {
    for (std::string_view key : HELP_KEYS) {
        auto count = std::count(help.lines.begin(), help.lines.end(), key);
        EXPECT_EQ(count, 1) << key;
        auto it = std::find(help.lines.begin(), help.lines.end(), key);
        if (it == help.lines.end()) continue;
        auto next = std::next(it);
        EXPECT_TRUE(next != help.lines.end() && (next->empty() || next->front() != '~'))
            << key << " has no text";
    }
}

// The viewer takes the first occurrence of the key's text anywhere in the
// file, so a key that appears earlier (inside another marker, for instance
// "~BAND" inside "~BAND CONFIRM") would show the wrong topic.
TEST_F(HelpFileTest, FirstOccurrenceOfEveryKeyIsItsOwnMarker) {
    for (std::string_view key : HELP_KEYS) {
        std::size_t at = help.bytes.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        std::size_t line = line_of_offset(help, at);
        EXPECT_EQ(help.lines[line], key)
            << key << " first found in line " << line + 1 << ": " << help.lines[line];
    }
}

// A line that begins with "~" ends the topic above it, so only the markers
// and the closing line may begin with one; the closing line lets the last
// topic end like every other.
TEST_F(HelpFileTest, OnlyMarkersBeginWithTildeAndAClosingTildeLineEndsTheFile) {
    ASSERT_FALSE(help.lines.empty());
    EXPECT_EQ(help.lines.back(), "~");
    for (std::size_t n = 0; n + 1 < help.lines.size(); ++n) {
        const std::string& line = help.lines[n];
        if (line.empty() || line.front() != '~') continue;
        EXPECT_NE(std::find(HELP_KEYS.begin(), HELP_KEYS.end(), line), HELP_KEYS.end())
            << "line " << n + 1 << " begins with ~ but is no topic key: " << line;
    }
}

}  // namespace
