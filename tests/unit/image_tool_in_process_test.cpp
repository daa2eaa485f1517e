// The companion's pure parts called directly: the command-line parser and its
// completion, the commands' exit statuses and messages, fleet plans, channel
// texts and CSV.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "tools/image/channel_text.h"
#include "tools/image/cli.h"
#include "tools/image/command_table.h"
#include "tools/image/completion.h"
#include "tools/image/csv.h"
#include "tools/image/fleet.h"
#include "tools/image/problems.h"

namespace {

using namespace image_tool;
using testing::HasSubstr;

// Each entry is a long name, whether it takes a value and, for the last two, a short letter. The
// names overlap on purpose: "--b" fits both band and brief and is ambiguous, while "--ba", "--bri"
// and "--fo" each fit one name.
constexpr cli::Option OPTIONS[] = {{"band", true}, {"brief", false}, {"force", false, 'f'}, {"from", true, 'F'}};

TEST(CompanionParser, ReadsWordsAsGetoptLongDoes) {
    using K = cli::Parsed::Kind;
    struct Case {
        std::vector<std::string> words;
        K kind;
        // Options in the order given, with an empty value for one that takes none. A repeated
        // option stays twice, as band does in the second case.
        std::vector<std::pair<std::string, std::string>> given;
        std::vector<std::string> operands;
        std::string error;
    };
    // Reading goes on after --help, so a later wrong option still turns the result into an error.
    // In "-fF" the f takes no value and F takes the next word. After "--" even "--band" is an
    // operand, and a lone "-" is one too. Messages about a refused value give the full name, so
    // "--bri=yes" is answered with '--brief'.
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
        // The options and operands are compared for ARGS alone; for help, version and errors the
        // kind and the message decide.
        if (c.kind != K::ARGS) continue;
        EXPECT_EQ(p.args.given, c.given);
        EXPECT_EQ(p.args.operands, c.operands);
    }
    // A second parse starts afresh, whatever the first left in getopt's state.
    EXPECT_EQ(cli::parse(std::vector<std::string>{"--band"}, OPTIONS).kind, K::ERROR);
    // getopt keeps its place in global variables. Were they not reset, this parse would start
    // where the failed one before it stopped and could miss "A".
    EXPECT_EQ(cli::parse(std::vector<std::string>{"A"}, OPTIONS).args.operands, std::vector<std::string>{"A"});
}

struct Answer {
    int status;
    std::string out, err;
};

// Runs a command line inside the test process, with string streams in place of the standard ones.
// The first word is the command and the program name is not among the words.
Answer run(const std::vector<std::string>& words) {
    std::ostringstream out, err;
    const int status = cli::dispatch(commands(), words, out, err);
    return {status, out.str(), err.str()};
}

// Every command answers a wrong option, --help and --version alike.
TEST(CompanionCommandLine, EveryCommandAnswersAlike) {
    // The loop goes over the command table itself, so a command added there is held to the same
    // answers without a change here.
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
        // rfind with position 0 can match only at the start, so this asks whether the help begins
        // with the usage line.
        EXPECT_EQ(help.out.rfind("usage: qbt610-image " + name, 0), 0u) << help.out;
        EXPECT_THAT(help.out, HasSubstr("Exit status:\n  0  done"));
        for (const cli::Command& other : commands())
            if (other.name != c.name) {
                // A command's help must not show the usage of another. The space after the name
                // keeps a longer word that merely begins with that name from counting as a match.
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

// A command's --help lists the exit statuses it can give and no other; the
// program's lists them all.
TEST(CompanionCommandLine, EachCommandsHelpListsOnlyTheStatusesItGives) {
    const auto statuses = [](const std::string& usage) {
        std::string listed;
        std::istringstream in(usage.substr(usage.find("Exit status:\n")));
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("  ")) listed += line.substr(2, 1);
        return listed;
    };
    const std::vector<std::pair<std::string, std::string>> gives = {
        {"new", "02"},     {"show", "012"},      {"check", "012"},     {"diff", "012"},    {"export", "02"},
        {"import", "02"},  {"dump", "02"},       {"build", "02"},      {"receive", "023456"},
        {"send", "0123456"}, {"verify", "0123456"}, {"fleet", "0123456"}, {"ports", "02"}, {"backups", "02"},
    };
    for (const auto& [name, listed] : gives) {
        SCOPED_TRACE(name);
        EXPECT_EQ(statuses(run({name, "--help"}).out), listed);
    }
    EXPECT_EQ(gives.size(), commands().size());
    EXPECT_EQ(statuses(run({"--help"}).out), "0123456");
}

// A file that is not there is trouble, status 2, for whichever command reads it;
// for the serial-line commands before any port is opened.
TEST(CompanionCommandLine, AMissingFileIsTroubleForEveryCommand) {
    // The directory does not exist either, so the output paths below it cannot be created even if
    // a command got that far.
    const std::string gone = "/nonexistent-qbt610/GONE.QB6";
    // Where a command takes several files, the message has to name this one: in the import with
    // --from it is the image, not IN.csv, that is reported.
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
        // The "Try ... --help" hint belongs to usage errors; here the command line was right and
        // the file was missing.
        EXPECT_THAT(a.err, testing::Not(HasSubstr("Try ")));
    }
}

TEST(CompanionCommandLine, OperandsAndValuesAreUsageErrors) {
    struct Case {
        std::vector<std::string> words;
        std::string message;
    };
    // None of these needs a file or a port to be refused: "fleet --edition=x P" must complain of
    // the value, not of the plan P. An option known elsewhere in the program is still unrecognized
    // for a command that does not list it.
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
        // The whole error text is compared, so a second message would fail the test too. The first
        // word is the command the hint names.
        EXPECT_EQ(a.err, "qbt610-image: " + c.message + "\nTry 'qbt610-image " + c.words[0] + " --help' for more information.\n");
    }
}

std::vector<std::string> completed(std::vector<std::string> words) { return completions(commands(), words); }

// What the words before the one completed leave to complete, as the parser
// would read them: an option's value, an option, or which operand.
TEST(CompanionCompletion, ReadsTheWordsBeforeAsTheParserDoes) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> offered;
    };
    const std::vector<Case> cases = {
        {{"b"}, {"build", "backups"}},
        {{"he"}, {"help"}},
        {{"help", "ba"}, {"backups"}},
        {{"help", "backups", ""}, {}},
        {{"new", "--band", "u"}, {"uhf"}},
        {{"new", "--ba", ""}, {"vhf", "uhf", "800"}},  // a unique prefix takes its value too
        {{"new", "--band=vhf", ""}, {"@QB6"}},
        {{"send", "--ba", ""}, {"@QB6"}},               // --backup or --backup-dir: no value known
        {{"send", "--backup", "B.QB6", "--no"}, {"--no-backup"}},
        {{"import", "--csv", "--band", "vhf", ""}, {"@csv"}},
        {{"import", "--csv", "IN.csv", "--from", "B.QB6", "OUT", ""}, {"@QB6"}},
        {{"build", "-f", "--", "-IN.json", ""}, {"@QB6"}},
        {{"show", "--", "-"}, {"@QB6"}},
        {{"backups", "--prune", ""}, {}},
        {{"ports", ""}, {}},
        {{"frob", ""}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        EXPECT_EQ(completed(c.words), c.offered);
    }
}

// multi is set so that the plan test can see a default arrive in the jobs made from the lines.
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
    // Frequencies have four decimals in eight characters; 100000.0000 would need eleven and
    // becomes eight stars. A firmware byte holds one digit in each half: 48 is 3 * 16 + 0, so
    // "3.0", and 33 is "2.1". 42 is 2 * 16 + 10, and as 10 is not a digit, a star stands in and
    // the number follows. Quoted names keep their trailing blanks and show control characters in
    // hex.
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

// A quoted value never puts a control byte on the terminal, and its cut
// never splits a character or an escape.
TEST(Excerpt, ShowsControlBytesEscapedAndCutsWholeCharacters) {
    const std::vector<std::tuple<std::string, std::size_t, std::string>> cases = {
        {"plain", 40, "plain"},
        {"\x1b[2J\x7f", 40, "\\x1b[2J\\x7f"},
        {"\xc2\x9b" "2J caf\xc3\xa9 \xe9", 40, "\\xc2\\x9b" "2J caf\xc3\xa9 \\xe9"},  // C1, UTF-8, Latin-1
        {"abcdefgh", 8, "abcdefgh"},
        {"abcdefghi", 8, "abcdefgh..."},
        {"abcdefg\xc3\xa9", 8, "abcdefg..."},       // the character past the cut is left out whole
        {"abcdefg\x01z", 8, "abcdefg\\x01..."},     // an escape is never cut
    };
    for (const auto& [value, max, shown] : cases) EXPECT_EQ(excerpt(value, max), shown) << value;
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
        {"a,", {{1, {"a", ""}}}},
        {"\"\"\r\nx\r", {{2, {"x"}}}},
        // Old Mac exports: CR alone ends a line, inside quotes too.
        {"a,b\rc\r\r\"d\re\",f\rg", {{1, {"a", "b"}}, {2, {"c"}}, {4, {"d\re", "f"}}, {6, {"g"}}}},
    };
    const auto rows_of = [](std::string_view text) {
        std::vector<std::pair<int, std::vector<std::string>>> rows;
        CsvReader csv(text);
        for (std::string field; csv.next_row();) {
            rows.emplace_back(csv.line(), std::vector<std::string>());
            while (csv.next_field(field)) rows.back().second.push_back(field);
        }
        return rows;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rows_of(c.text), c.rows);
    }
    // A row left half read: the next one starts where it should.
    CsvReader csv("a,\"b\nc\",d\ne\n");
    std::string field;
    ASSERT_TRUE(csv.next_row() && csv.next_field(field));
    ASSERT_TRUE(csv.next_row() && csv.next_field(field));
    EXPECT_EQ(std::make_pair(csv.line(), field), std::make_pair(3, std::string("e")));
    EXPECT_FALSE(csv.next_field(field) || csv.next_row());
    EXPECT_EQ(csv_line({"plain", "a,b", "q\"", ""}), "plain,\"a,b\",\"q\"\"\",\r\n");
    // What is written reads back the same.
    const std::vector<std::string> fields = {"x\r\ny", "\"", ",", " "};
    EXPECT_EQ(rows_of(csv_line(fields)).at(0).second, fields);
}

}  // namespace
