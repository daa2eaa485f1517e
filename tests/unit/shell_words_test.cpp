#include "app/shell_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(ShellWords, HelpAndVersionAnswerAndEverythingElseRunsTheProgram) {
    const struct {
        std::vector<std::string> args;
        std::optional<int> status;
        const char* printed;  // a pattern of the whole output
    } cases[] = {
        {{"--version"}, 0, R"(qbt610 \d+\.\d+\n)"},
        {{"-c1", "--help"}, 0, R"(usage: qbt610 [^]*--version[^]*)"},
        {{"-h"}, std::nullopt, ""},           // the usage box is the program's
        {{"-HELP", "-c1"}, std::nullopt, ""},  // a switch of its own
        {{"--", "--help"}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::ostringstream out;
        EXPECT_EQ(app::answer_shell_words(c.args, out), c.status);
        EXPECT_TRUE(std::regex_match(out.str(), std::regex(c.printed))) << out.str();
    }
}

}  // namespace
