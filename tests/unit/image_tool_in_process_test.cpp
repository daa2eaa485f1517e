// The companion's pure parts called directly: the command-line parser, the
// commands' exit statuses and messages, fleet plans, channel texts and CSV.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "tools/image/channel_text.h"
#include "tools/image/cli.h"
#include "tools/image/command_table.h"
#include "tools/image/csv.h"
#include "tools/image/fleet.h"

namespace {

using namespace image_tool;
using testing::HasSubstr;

constexpr cli::Option OPTIONS[] = {{"band", true}, {"brief", false}, {"force", false, 'f'}, {"from", true, 'F'}};

TEST(CompanionParser, ReadsWordsAsGetoptLongDoes) {
    using K = cli::Parsed::Kind;
    struct Case {
        std::vector<std::string> words;
        K kind;
        std::vector<std::pair<std::string, std::string>> given;
        std::vector<std::string> operands;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"A", "--band", "vhf", "B"}, K::ARGS, {{"band", "vhf"}}, {"A", "B"}, ""},
        {{"--band=uhf", "--ba", "800"}, K::ARGS, {{"band", "uhf"}, {"band", "800"}}, {}, ""},
        {{"-fF", "X.QB6", "Y"}, K::ARGS, {{"force", ""}, {"from", "X.QB6"}}, {"Y"}, ""},
        {{"--", "--band", "-f"}, K::ARGS, {}, {"--band", "-f"}, ""},
        {{"-"}, K::ARGS, {}, {"-"}, ""},
        {{"A", "--help", "--x"}, K::ERROR, {}, {}, "unrecognized option '--x'"},
        {{"-h", "A"}, K::HELP, {}, {"A"}, ""},
        {{"--vers"}, K::VERSION, {}, {}, ""},
        {{"--b"}, K::ERROR, {}, {}, "option '--b' is ambiguous; possibilities: '--band' '--brief'"},
        {{"--band"}, K::ERROR, {}, {}, "option '--band' requires an argument"},
        {{"-F"}, K::ERROR, {}, {}, "option requires an argument -- 'F'"},
        {{"--brief=yes"}, K::ERROR, {}, {}, "option '--brief' doesn't allow an argument"},
        {{"--bri=yes"}, K::ERROR, {}, {}, "option '--brief' doesn't allow an argument"},
        {{"--fo=1"}, K::ERROR, {}, {}, "option '--force' doesn't allow an argument"},
        {{"--nothing"}, K::ERROR, {}, {}, "unrecognized option '--nothing'"},
        {{"-x"}, K::ERROR, {}, {}, "invalid option -- 'x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const cli::Parsed p = cli::parse(c.words, OPTIONS);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.error, c.error);
        if (c.kind != K::ARGS) continue;
        EXPECT_EQ(p.args.given, c.given);
        EXPECT_EQ(p.args.operands, c.operands);
    }
    // A second parse starts afresh, whatever the first left in getopt's state.
    EXPECT_EQ(cli::parse(std::vector<std::string>{"--band"}, OPTIONS).kind, K::ERROR);
    EXPECT_EQ(cli::parse(std::vector<std::string>{"A"}, OPTIONS).args.operands, std::vector<std::string>{"A"});
}

struct Answer {
    int status;
    std::string out, err;
};

Answer run(const std::vector<std::string>& words) {
    std::ostringstream out, err;
    const int status = cli::dispatch(commands(), words, out, err);
    return {status, out.str(), err.str()};
}

// Every command answers a wrong option, --help and --version alike.
TEST(CompanionCommandLine, EveryCommandAnswersAlike) {
    for (const cli::Command& c : commands()) {
        const std::string name(c.name);
        SCOPED_TRACE(name);
        const Answer bad = run({name, "--no-such-option"});
        EXPECT_EQ(bad.status, TROUBLE);
        EXPECT_EQ(bad.out, "");
        EXPECT_EQ(bad.err, "qbt610-image: unrecognized option '--no-such-option'\nTry 'qbt610-image " + name +
                               " --help' for more information.\n");

        const Answer help = run({name, "--help"});
        EXPECT_EQ(help.status, DONE);
        EXPECT_EQ(help.out.rfind("usage: qbt610-image " + name, 0), 0u) << help.out;
        EXPECT_THAT(help.out, HasSubstr("Exit status:\n  0  done"));
        for (const cli::Command& other : commands())
            if (other.name != c.name) {
                EXPECT_THAT(help.out, testing::Not(HasSubstr("qbt610-image " + std::string(other.name) + " ")));
            }
        for (const cli::Option& o : c.options) EXPECT_THAT(help.out, HasSubstr("--" + std::string(o.name)));
        EXPECT_EQ(run({"help", name}).out, help.out);
        EXPECT_EQ(run({name, "--version"}).out, cli::version_line() + "\n");
    }
    const Answer all = run({"--help"});
    for (const cli::Command& c : commands()) EXPECT_THAT(all.out, HasSubstr("qbt610-image " + std::string(c.name)));
    EXPECT_EQ(run({"help"}).out, all.out);
    EXPECT_EQ(run({"help", "frob"}).status, TROUBLE);
}

// A file that is not there is trouble, status 2, for whichever command reads it;
// for the serial-line commands before any port is opened.
TEST(CompanionCommandLine, AMissingFileIsTroubleForEveryCommand) {
    const std::string gone = "/nonexistent-qbt610/GONE.QB6";
    const std::vector<std::vector<std::string>> cases = {
        {"show", gone},
        {"show", "--brief", gone},
        {"check", gone},
        {"diff", gone, gone},
        {"export", "--csv", gone},
        {"import", "--csv", "--band", "vhf", gone, "/nonexistent-qbt610/OUT.QB6"},
        {"import", "--csv", "--from", gone, "IN.csv", "/nonexistent-qbt610/OUT.QB6"},
        {"dump", "--json", gone},
        {"build", "--json", gone, "/nonexistent-qbt610/OUT.QB6"},
        {"send", "--device", "/nonexistent-qbt610/tty", gone},
        {"verify", "--device", "/nonexistent-qbt610/tty", gone},
        {"fleet", gone},
    };
    for (const auto& words : cases) {
        SCOPED_TRACE(testing::PrintToString(words));
        const Answer a = run(words);
        EXPECT_EQ(a.status, TROUBLE);
        EXPECT_THAT(a.err, HasSubstr(gone + ": not found\n"));
        EXPECT_THAT(a.err, testing::Not(HasSubstr("Try ")));
    }
}

TEST(CompanionCommandLine, OperandsAndValuesAreUsageErrors) {
    struct Case {
        std::vector<std::string> words;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"receive", "--device", "D"}, "receive: missing file operand"},
        {{"send", "--device", "D", "A", "B"}, "send: extra operand 'B'"},
        {{"verify", "--port", "3", "A"}, "--port is 1 or 2, not '3'"},
        {{"send", "--port", "1", "--device", "D", "A"}, "--device and --port name the same thing: give one"},
        {{"verify", "--edition", "pro", "A"}, "--edition is standard, kalvorin or wqz, not 'pro'"},
        {{"fleet"}, "fleet: missing plan operand"},
        {{"fleet", "--edition=x", "P"}, "--edition is standard, kalvorin or wqz, not 'x'"},
        {{"receive", "--multi", "X"}, "unrecognized option '--multi'"},
        {{"verify", "--backup-dir", "D", "X"}, "unrecognized option '--backup-dir'"},
        {{"ports", "extra"}, "ports: extra operand 'extra'"},
        {{"backups", "--prune", "soon"}, "--prune takes a number of days (0 to 36500), not 'soon'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const Answer a = run(c.words);
        EXPECT_EQ(a.status, TROUBLE);
        EXPECT_EQ(a.err, "qbt610-image: " + c.message + "\nTry 'qbt610-image " + c.words[0] + " --help' for more information.\n");
    }
}

// The bash completion offers each command's options: the same as the parser's.
TEST(CompanionCommandLine, CompletionKnowsEveryCommandAndOption) {
    std::ifstream in(QBT610_SOURCE_DIR "/data/completion/qbt610");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto table = text.find("_qbt610_image_options=(");
    ASSERT_NE(table, std::string::npos);
    const std::string body = text.substr(table, text.find("\n)", table) - table);
    const std::regex entry(R"(\[([a-z]+)\]='([^']*)')");
    std::map<std::string, std::set<std::string>> completed;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), entry); it != std::sregex_iterator(); ++it) {
        std::istringstream words((*it)[2].str());
        for (std::string w; words >> w;) completed[(*it)[1].str()].insert(w);
        completed[(*it)[1].str()];
    }
    std::map<std::string, std::set<std::string>> parsed;
    for (const cli::Command& c : commands()) {
        auto& options = parsed[std::string(c.name)];
        for (const cli::Option& o : c.options) options.insert("--" + std::string(o.name));
    }
    EXPECT_EQ(completed, parsed);
}

OnlineJob defaults() {
    OnlineJob job;
    job.multi = true;
    return job;
}

TEST(FleetPlan, TakesLinesAndRefusesTheFirstBadOne) {
    const auto parsed = parse_plan("P", "# bench\n\n/dev/a receive A.QB6  # first\n\t/dev/b\treceive B.QB6\r\n", defaults());
    const auto* lines = std::get_if<std::vector<PlanLine>>(&parsed);
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ((*lines)[0].number, 3);
    EXPECT_EQ((*lines)[1].job.device, "/dev/b");
    EXPECT_EQ((*lines)[1].job.file, "B.QB6");
    EXPECT_TRUE((*lines)[1].job.multi) << "the defaults hold on every line";

    struct Case {
        std::string text, error;
    };
    const std::vector<Case> cases = {
        {"/dev/a receive", "P:1: expected DEVICE ACTION FILE, found 2 fields"},
        {"/dev/a receive A B", "P:1: expected DEVICE ACTION FILE, found 4 fields"},
        {"# note\n/dev/a fetch A", "P:2: unknown action \"fetch\"; one of send, receive, verify"},
        {"/dev/a receive A\n/dev/a verify B", "P:2: /dev/a is in the plan twice; one line a port"},
        {"rfc2217://127.0.0.1:2000 receive A\ntcp://127.0.0.1:2000?latency=50 verify B",
         "P:2: tcp://127.0.0.1:2000?latency=50 is in the plan twice (as rfc2217://127.0.0.1:2000); one line a port"},
        {"rfc2217://[::1]:2000 receive A\nrfc2217://[0:0::1]:2000 verify B",
         "P:2: rfc2217://[0:0::1]:2000 is in the plan twice (as rfc2217://[::1]:2000); one line a port"},
        {"/dev/a receive A\n/dev/b receive A", "P:2: A is received into twice"},
        {"/dev/a send /nonexistent-qbt610/S.QB6", "P:1: /nonexistent-qbt610/S.QB6: not found"},
        {"/dev/a receive A\n/dev/b fetch B\n/dev/a receive A", "P:2: unknown action \"fetch\"; one of send, receive, verify"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto refused = parse_plan("P", c.text, defaults());
        ASSERT_TRUE(std::holds_alternative<PlanError>(refused));
        EXPECT_EQ(std::get<PlanError>(refused).message, c.error);
    }
    EXPECT_TRUE(std::get<std::vector<PlanLine>>(parse_plan("P", "# nothing\n\n", defaults())).empty());
}

TEST(ChannelText, WritesWhatTheProgramShows) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {frequency_text(155.0), "155.0000"},
        {frequency_text(460.6125), "460.6125"},
        {frequency_text(100000.0), "********"},
        {quoted_name("PLANT7  "), "\"PLANT7  \""},
        {quoted_name("a\"b\\c\x07"), "\"a\\\"b\\\\c\\x07\""},
        {firmware_text(0), "none"},
        {firmware_text(48), "3.0"},
        {firmware_text(33), "2.1"},
        {firmware_text(42), "2.* (42)"},
        {std::string(trimmed("  x y  ")), "x y"},
    };
    for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(Csv, ReadsWhatSpreadsheetsWrite) {
    struct Case {
        std::string text;
        std::vector<std::pair<int, std::vector<std::string>>> rows;
    };
    const std::vector<Case> cases = {
        {"a,b\r\nc,d\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        {"\xEF\xBB\xBFx\n\n\ny", {{1, {"x"}}, {4, {"y"}}}},
        {"\"a,b\",\"say \"\"hi\"\"\"\n", {{1, {"a,b", "say \"hi\""}}}},
        {"\"two\nlines\",z\nnext\n", {{1, {"two\nlines", "z"}}, {3, {"next"}}}},
        {",,\n", {{1, {"", "", ""}}}},
        {"\"open,to the end\nx", {{1, {"open,to the end\nx"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::pair<int, std::vector<std::string>>> got;
        for (const CsvRow& r : read_csv(c.text)) got.emplace_back(r.line, r.fields);
        EXPECT_EQ(got, c.rows);
    }
    EXPECT_EQ(csv_line({"plain", "a,b", "q\"", ""}), "plain,\"a,b\",\"q\"\"\",\r\n");
    // What is written reads back the same.
    const std::vector<std::string> fields = {"x\r\ny", "\"", ",", " "};
    EXPECT_EQ(read_csv(csv_line(fields)).at(0).fields, fields);
}

}  // namespace
