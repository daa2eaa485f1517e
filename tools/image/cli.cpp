/*
 * Turns a command line into one call of a command's function. dispatch() looks at the first word,
 * answers the program's own questions itself, and otherwise finds the command's row and hands the
 * remaining words with that row's options to parse(). There getopt_long does the scan, and its
 * result codes are turned back into long option names, so a command sees the same Args whichever
 * spelling was typed. Errors are worded here, with getopt's own printing switched off. The scan
 * runs on getopt's global variables, so two calls of parse() must not overlap.
 */
#include "tools/image/cli.h"

#include <getopt.h>

#include <algorithm>

#include "tools/image/completion.h"

#ifndef QBT610_VERSION
#error "the build passes the project version as QBT610_VERSION"
#endif

namespace image_tool::cli {

namespace {

// 256 lies above every one-letter code, so a result below it is a letter and one from it on is an
// index into the options. VERSION takes 255, just under, and has to be tested before that split.
constexpr int FIRST_OPTION = 256;  // getopt_long's value for options[i] is FIRST_OPTION + i
constexpr int HELP = 'h';
constexpr int VERSION = FIRST_OPTION - 1;

struct Known {
    std::string_view name;
    int value;
};

// Numbers the options as the longs array in parse() does, so that a code from getopt can be looked
// up here: the first option is 256, the second 257.
std::vector<Known> known_options(std::span<const Option> options) {
    std::vector<Known> known = {{"help", HELP}, {"version", VERSION}};
    for (std::size_t i = 0; i < options.size(); ++i) known.push_back({options[i].name, FIRST_OPTION + static_cast<int>(i)});
    return known;
}

std::string quoted(std::string_view name) { return "'--" + std::string(name) + "'"; }

// getopt_long said '?' for a long option: say which of its messages applies.
std::string long_option_error(std::string_view word, const std::vector<Known>& known) {
    std::string_view name = word.substr(2);
    const bool with_value = name.find('=') != std::string_view::npos;
    name = name.substr(0, name.find('='));
    std::vector<std::string_view> matches;
    for (const Known& k : known) {
        // An exact name is neither unknown nor ambiguous, so the complaint left is a value given
        // to a flag, as in --quiet=yes. Returning at once keeps longer names that begin alike out
        // of the answer.
        if (k.name == name) return "option " + quoted(k.name) + " doesn't allow an argument";
        if (k.name.starts_with(name)) matches.push_back(k.name);
    }
    // getopt accepts a unique prefix, so one that still failed did so for its value: --qui=1 is
    // reported under the full name '--quiet'.
    if (matches.size() == 1 && with_value) return "option " + quoted(matches[0]) + " doesn't allow an argument";
    // For send, --ver fits both version and verify. They are listed in the order of known, where
    // help and version come first.
    if (matches.size() > 1) {
        std::string text = "option '" + std::string(word.substr(0, word.find('='))) + "' is ambiguous; possibilities:";
        for (std::string_view m : matches) text += " " + quoted(m);
        return text;
    }
    return "unrecognized option '" + std::string(word) + "'";
}

// Every line of text after the first prefix; the lines that go on keep
// their own indent after as many blanks.
std::string indented(std::string_view text, std::string_view first) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        // The last line may lack its line feed: find() then gives npos, and the minimum cuts it to
        // the end of the text.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        out += (out.empty() ? std::string(first) : std::string(first.size(), ' '));
        out += std::string(text.substr(at, end - at)) + "\n";
        at = end + 1;
    }
    return out;
}

constexpr std::string_view SHARED_WORDS =
    "  PORT: --device PATH, or --port 1|2 ($QBT610_COM1/$QBT610_COM2, default /dev/ttyS0, /dev/ttyS1);\n"
    "        neither: the port in QBT610.LCL here, else 2, as the program takes it\n"
    "        PATH may be rfc2217://HOST:PORT or tcp://HOST:PORT, a serial device server's port\n"
    "  DIR: default $XDG_STATE_HOME/qbt610/backups, or ~/.local/state/qbt610/backups\n"
    "Every command takes -h/--help, its own usage, and --version; options may be written --opt=value.\n";

std::string status_line(int status, std::string_view words) {
    return "  " + std::to_string(status) + "  " + std::string(words) + "\n";
}

std::string exit_statuses() {
    std::string text = "Exit status:\n";
    for (const StatusMeaning& s : STATUS_MEANINGS) text += status_line(s.status, s.words);
    return text;
}

// Those a command gives, 0 and 1 in its own words.
std::string exit_statuses(const Gives& gives) {
    std::string text = "Exit status:\n" + status_line(DONE, gives.done);
    if (!gives.different.empty()) text += status_line(DIFFERENT, gives.different);
    // TROUBLE is listed for every command, the statuses above it only for those on a serial line.
    // 0 and 1 are left out of the loop because the command's own words were written above.
    for (const StatusMeaning& s : STATUS_MEANINGS)
        if (s.status == TROUBLE || (gives.line && s.status > TROUBLE)) text += status_line(s.status, s.words);
    return text;
}

// What every command answers alike in place of running: its usage, the
// version, or a usage error.
int answer(const Parsed& parsed, const std::string& usage, std::string_view command, std::ostream& out,
           std::ostream& err) {
    switch (parsed.kind) {
        case Parsed::HELP: out << usage; break;
        case Parsed::VERSION: out << version_line() << "\n"; break;
        case Parsed::ERROR: return usage_error(err, parsed.error, command);
        case Parsed::ARGS: break;  // not asked
    }
    return DONE;
}

}  // namespace

bool Args::has(std::string_view name) const {
    return std::any_of(given.begin(), given.end(), [&](const auto& g) { return g.first == name; });
}

// A flag, or an option given an empty value, returns an empty string; nullopt means the option was
// not given at all.
std::optional<std::string> Args::value(std::string_view name) const {
    for (auto it = given.rbegin(); it != given.rend(); ++it)
        if (it->first == name) return it->second;
    return std::nullopt;
}

// Builds getopt's two tables from options, scans a private copy of the words, and stops at the
// first error. Codes are positions in options, so longs must keep the same order.
Parsed parse(std::span<const std::string> words, std::span<const Option> options) {
    const std::vector<Known> known = known_options(options);
    std::vector<struct option> longs;
    std::string letters = ":h";  // ':' first: a missing value is told apart from an unknown option
    for (std::size_t i = 0; i < options.size(); ++i) {
        const Option& o = options[i];
        // getopt reads the name as a C string, so name must view null-terminated text, as a
        // literal is; a view cut from a longer string would run on.
        longs.push_back({o.name.data(), o.takes_value ? required_argument : no_argument, nullptr,
                         FIRST_OPTION + static_cast<int>(i)});
        if (o.letter != 0) {
            letters += o.letter;
            if (o.takes_value) letters += ':';
        }
    }
    longs.push_back({"help", no_argument, nullptr, HELP});
    longs.push_back({"version", no_argument, nullptr, VERSION});
    longs.push_back({nullptr, 0, nullptr, 0});

    // getopt_long wants a writable, null-terminated argv with a program name first.
    std::vector<std::string> copy = {std::string(PROGRAM)};
    // argv will point into these strings, so copy must not grow or be moved once the pointers are
    // taken. getopt may reorder the pointers, which leaves the caller's words untouched.
    copy.insert(copy.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& w : copy) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(copy.size());

    // Called only with letters that getopt accepted, and those came from the same options, so the
    // -1 is not expected; the caller uses the result as an index without a test.
    auto value_of_letter = [&](int c) {
        for (std::size_t i = 0; i < options.size(); ++i)
            if (options[i].letter == c) return FIRST_OPTION + static_cast<int>(i);
        return -1;
    };
    auto name_of = [&](int value) {
        for (const Known& k : known)
            if (k.value == value) return k.name;
        return std::string_view();
    };

    Parsed parsed;
    // Only remembered during the scan, so that a wrong option later on still wins: --help --bogus
    // is an error, not the usage.
    bool help = false, version = false;
    ::opterr = 0;
    ::optind = 0;  // glibc starts a fresh scan
    for (int c; (c = ::getopt_long(argc, argv.data(), letters.c_str(), longs.data(), nullptr)) != -1;) {
        const std::string_view word = argv[static_cast<std::size_t>(::optind - 1)];
        if (c == '?' || c == ':') {
            parsed.kind = Parsed::ERROR;
            const bool is_long = word.starts_with("--");
            if (c == ':') {
                // After a missing value optopt holds the option's code for a long option, hence
                // the lookup by name_of, and the letter itself for a short one.
                parsed.error = is_long ? "option " + quoted(name_of(::optopt)) + " requires an argument"
                                       : "option requires an argument -- '" + std::string(1, static_cast<char>(::optopt)) + "'";
            } else if (is_long) {
                parsed.error = long_option_error(word, known);
            } else {
                parsed.error = "invalid option -- '" + std::string(1, static_cast<char>(::optopt)) + "'";
            }
            return parsed;
        }
        if (c == HELP) {
            help = true;
            continue;
        }
        if (c == VERSION) {
            version = true;
            continue;
        }
        // For the command new, -f becomes 259, the code of --force, which is fourth among its
        // options; the subtraction below then gives index 3.
        if (c < FIRST_OPTION) c = value_of_letter(c);
        const Option& o = options[static_cast<std::size_t>(c - FIRST_OPTION)];
        // Stored under the full long name, so has("force") finds -f and any accepted abbreviation
        // alike. The test of optarg keeps a null pointer out of the string.
        parsed.args.given.emplace_back(std::string(o.name), o.takes_value && ::optarg ? ::optarg : "");
    }
    // Once the scan ends, getopt has left the operands at the end of argv, from optind on, in the
    // order they were typed.
    for (int i = ::optind; i < argc; ++i) parsed.args.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
    // Help goes before version when both were given; the arguments read so far stay in args, but
    // answer() does not use them.
    if (help) parsed.kind = Parsed::HELP;
    else if (version) parsed.kind = Parsed::VERSION;
    return parsed;
}

int usage_error(std::ostream& err, std::string_view message, std::string_view command) {
    const std::string help = command.empty() ? std::string(PROGRAM) : std::string(PROGRAM) + " " + std::string(command);
    err << PROGRAM << ": " << message << "\nTry '" << help << " --help' for more information.\n";
    return TROUBLE;
}

// The cli:: is needed: inside the member, the plain name would find the member itself and hide the
// free function.
int Call::usage_error(std::string_view message) const { return cli::usage_error(err, message, command); }

std::string version_line() { return std::string(PROGRAM) + " " + QBT610_VERSION; }

std::string program_usage(std::span<const Command> commands) {
    std::string text;
    // text is empty only for the first command, so "usage: " appears once and the others line up
    // under it with seven blanks.
    for (const Command& c : commands) text += indented(c.synopsis, text.empty() ? "usage: " : "       ");
    text += "       qbt610-image --help | --version | help COMMAND\n";
    text += SHARED_WORDS;
    return text + exit_statuses();
}

std::string command_usage(const Command& command) {
    return indented(command.synopsis, "usage: ") + std::string(command.details) + exit_statuses(command.gives);
}

int dispatch(std::span<const Command> commands, std::span<const std::string> words, std::ostream& out,
             std::ostream& err) {
    if (words.empty()) return usage_error(err, "missing command");
    const std::string& first = words[0];
    const auto named = [&](std::string_view name) -> const Command* {
        for (const Command& c : commands)
            if (c.name == name) return &c;
        return nullptr;
    };
    if (first == "help") {
        if (words.size() == 1) {
            out << program_usage(commands);
            return DONE;
        }
        const Command* c = named(words[1]);
        // Tested before the unknown name, so with both faults the extra operand is the one
        // reported.
        if (words.size() > 2) return usage_error(err, "help: extra operand '" + words[2] + "'");
        if (c == nullptr) return usage_error(err, "help: unknown command '" + words[1] + "'");
        out << command_usage(*c);
        return DONE;
    }
    // Must come before the test for a leading dash, where parse() would refuse --complete as an
    // unrecognized option.
    if (first == "--complete") {
        // The shell's question, never a user's: in no usage.
        for (const std::string& line : completions(commands, words.subspan(1))) out << line << "\n";
        return DONE;
    }
    // Only this word is parsed, so --version show prints the version and ignores the rest. A lone
    // "-" or "--" is no option, comes back as ARGS, and ends below as an unknown command.
    if (first.starts_with("-")) {
        // Only the options every command knows may come before the command.
        if (const Parsed parsed = parse(words.first(1), {}); parsed.kind != Parsed::ARGS) {
            return answer(parsed, program_usage(commands), {}, out, err);
        }
    }
    const Command* c = named(first);
    if (c == nullptr) return usage_error(err, "unknown command '" + first + "'");
    Parsed parsed = parse(words.subspan(1), c->options);
    if (parsed.kind != Parsed::ARGS) return answer(parsed, command_usage(*c), c->name, out, err);
    // The command's return value becomes the exit status. Call holds references to the streams and
    // a view of the name, so the row must outlive the run.
    return c->run(Call{c->name, std::move(parsed.args), out, err});
}

}  // namespace image_tool::cli
