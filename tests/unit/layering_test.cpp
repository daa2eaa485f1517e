// The layers as the build keeps them: every #include of the source tree read
// and held against what its layer may reach, and the command-line tools
// checked to hold neither the terminal library, nor a screen, nor the print service.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The members are views, so a row must be built from string literals or other text that outlives
// the table.
struct Layer {
    std::string_view folder;
    std::vector<std::string_view> reaches;  // the folders its #include "..." lines may name
    bool calls_the_system;                  // may include the operating system's headers
};

// A folder lists itself, since its own quoted includes go through the same test. The order of rows
// does not matter, because layer_of takes the longest match. A new layer needs the count raised as
// well.
const std::array<Layer, 8> LAYERS{{
    {"platform", {"platform"}, true},
    {"native", {"native", "platform"}, false},
    {"ui", {"ui", "native", "platform"}, false},
    {"core", {"core", "platform"}, false},
    {"screens", {"screens", "ui", "core", "native", "platform"}, false},
    {"app", {"app", "screens", "ui", "core", "native", "platform"}, false},
    {"tools/image", {"tools/image", "core", "platform"}, false},
    {"tools/radio", {"tools/radio", "core", "platform"}, false},
}};

// Headers through which a program calls the system: files, descriptors,
// terminals, signals, processes, clocks.
bool system_header(std::string_view h) {
    // The pattern is compiled once and kept. The first half takes C headers with their .h, the
    // second C++ headers without it, so "sys/stat.h" and "chrono" match while "ctype.h" does not.
    static const std::regex SYSTEM(
        R"(^(unistd|fcntl|termios|poll|dirent|signal|spawn|pty|pwd|grp|dlfcn|time|curses|ncurses|term|ncursesw/.*|sys/.*|linux/.*|asm/.*)\.h$|^(csignal|ctime|chrono|thread|fstream|filesystem)$)");
    return std::regex_match(std::string(h), SYSTEM);
}

// Gives the row with the longest folder that begins the path, or null for a path in no layer. The
// added slash keeps a folder such as "core2" from passing as "core".
const Layer* layer_of(const std::string& relative) {
    const Layer* found = nullptr;
    for (const Layer& l : LAYERS)
        if (relative.rfind(std::string(l.folder) + "/", 0) == 0 &&
            (!found || l.folder.size() > found->folder.size()))
            found = &l;
    return found;
}

// The target is compared as written, from the root of the tree. A bare "line.h" names no folder
// and is refused, even when it lies beside the file that includes it.
bool may_reach(const Layer& layer, const std::string& target) {
    for (std::string_view f : layer.reaches)
        if (target.rfind(std::string(f) + "/", 0) == 0) return true;
    return false;
}

// Every include of production code that its layer may not make, as "file:line: text".
std::vector<std::string> wrong_includes(const fs::path& root) {
    // Group 1 keeps the opening mark, which decides the rule applied below, and group 2 the path.
    // An include behind // does not match, but one inside an inactive #if does.
    static const std::regex INCLUDE(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::vector<std::string> wrong;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        // The generic form has forward slashes on every platform, as the folder prefixes need.
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        const Layer* layer = layer_of(relative);
        if (!layer) continue;  // tests, benches and the build tree may use any layer
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (!std::regex_search(line, m, INCLUDE)) continue;
            const std::string target = m[2];
            // Quoted names are held against the reach list, angled ones only against the system
            // headers. In core, <vector> passes and <fstream> is reported.
            const bool bad = m[1] == "\"" ? !may_reach(*layer, target) : !layer->calls_the_system && system_header(target);
            if (bad) wrong.push_back(relative + ":" + std::to_string(n) + ": " + line);
        }
    }
    return wrong;
}

// Gives what the command wrote to standard output, or an empty string if it could not be started.
// The exit status is dropped, so callers must judge the text itself.
std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

TEST(Layering, NoLayerReachesUpOrSidewaysAndOnlyThePlatformCallsTheSystem) {
    const std::vector<std::string> wrong = wrong_includes(QBT610_SOURCE_DIR);
    std::string report;
    for (const std::string& w : wrong) report += w + "\n";
    EXPECT_TRUE(wrong.empty()) << report;
}

// A source tree in order only shows the rules accepting, so this test feeds them paths they must
// refuse. Each path given to layer_of must lie in a layer, as the result is used without a null
// check.
TEST(Layering, TheRulesCatchWhatTheyAreFor) {
    const Layer& core = *layer_of("core/image.cpp");
    EXPECT_EQ(core.folder, "core");
    EXPECT_FALSE(may_reach(core, "ui/ui.h"));
    EXPECT_FALSE(may_reach(core, "native/files.h"));
    EXPECT_TRUE(may_reach(core, "platform/files.h"));
    EXPECT_FALSE(may_reach(*layer_of("ui/ui.h"), "core/session.h"));
    // No reach list names tests, so production code cannot include test support.
    EXPECT_FALSE(may_reach(*layer_of("platform/files.cpp"), "tests/support/scratch_dir.h"));
    EXPECT_EQ(layer_of("tools/radio/line.cpp")->folder, "tools/radio");
    for (const char* h : {"unistd.h", "sys/stat.h", "ncurses.h", "chrono", "fstream", "csignal"})
        EXPECT_TRUE(system_header(h)) << h;
    for (const char* h : {"cstdio", "cerrno", "string", "ctype.h", "stdint.h"}) EXPECT_FALSE(system_header(h)) << h;
}

TEST(Layering, TheToolsHoldNoTerminalLibraryNoScreenAndNoPrintService) {
    for (const char* tool : {"qbt610-image", "qbt610-radio"}) {
        const std::string path = std::string(QBT610_BINARY_DIR) + "/" + tool;
        // Stops here if the tool was not built: the error text of ldd would hold none of the names
        // sought, and the checks would pass for nothing.
        ASSERT_TRUE(fs::exists(path)) << path;
        const std::string libraries = output_of("ldd '" + path + "' 2>&1");
        EXPECT_EQ(libraries.find("curses"), std::string::npos) << tool << ":\n" << libraries;
        // The terminfo part of ncurses can be a library of its own, which the search for "curses"
        // would not find.
        EXPECT_EQ(libraries.find("tinfo"), std::string::npos) << tool << ":\n" << libraries;
        EXPECT_EQ(libraries.find("libcups"), std::string::npos) << tool << " prints nothing:\n" << libraries;
        const std::string symbols = output_of("nm -C '" + path + "' 2>&1");
        // A stripped program lists no symbols and would pass the checks below unseen. Finding
        // core:: first proves that there are names to search.
        ASSERT_NE(symbols.find("core::"), std::string::npos) << tool << ": nm gave no symbols";
        for (const char* part : {"ui::", "screens::", "app::", "NcursesTerminal"})
            EXPECT_EQ(symbols.find(part), std::string::npos) << tool << " holds " << part;
    }
}

}  // namespace
