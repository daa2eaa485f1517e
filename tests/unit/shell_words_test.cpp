#include "app/shell_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

TEST(ShellWords, HelpAndVersionAnswerAndEverythingElseRunsTheProgram) {
    const struct {
        std::vector<std::string> args;
        const char* printed;  // a pattern of the whole answer; nullptr: the program runs
    } cases[] = {
        {{"--version"}, R"(qbt610 \d+\.\d+\n)"},
        {{"-c1", "--help"}, R"(usage: qbt610 [^]*--version[^]*)"},
        {{"-h"}, nullptr},           // the usage box is the program's
        {{"-HELP", "-c1"}, nullptr},  // a switch of its own
        {{"--", "--help"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const std::optional<std::string> answer = app::answer_shell_words(c.args);
        ASSERT_EQ(answer.has_value(), c.printed != nullptr);
        if (answer) {
            EXPECT_TRUE(std::regex_match(*answer, std::regex(c.printed))) << *answer;
        }
    }
}

}  // namespace
