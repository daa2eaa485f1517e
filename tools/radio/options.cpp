/*
 * Turns the command line into an Options value, or into one error text when it makes no sense.
 * Four lists tie each long option to the field it sets, and they are joined into a single
 * getopt_long table in which an entry's value is its position. The scan takes the value it gets
 * back and walks the lists again in the same order to find the field. Checks that involve two
 * options wait until the scan is over, so the order they were given in does not matter.
 */
#include "tools/radio/options.h"

#include <getopt.h>

#include <charconv>

#include "core/protocol.h"

namespace radio {

namespace {

namespace p = core::protocol;

// "(1-8)": the blocks or groups a fault may name.
std::string span_of(int first, int last) { return "(" + std::to_string(first) + "-" + std::to_string(last) + ")"; }

// The ranges shown come from the same protocol constants as the limits in parse_options, so the
// help and the checks change together.
const std::string USAGE_TEXT =
    "usage: qbt610-radio [options]\n"
    "The repeater's end of the cable: prints the path the program is to open and\n"
    "answers there, across any number of opens and closes, until SIGINT, SIGTERM\n"
    "or SIGHUP ends it.\n"
    "  --once            end 0.5 s after the program has closed its end instead\n"
    "  --link PATH       make PATH a symbolic link to that path (removed on exit)\n"
    "  --device PATH     answer on a real serial device instead of a pseudo-terminal\n"
    "  --image FILE      the image held (default, or while FILE is not there yet:\n"
    "                    the default UHF image); every image received is saved\n"
    "                    back to FILE\n"
    "  --firmware N      the version byte (0-255) reported in byte 7\n"
    "  --echo            echo every byte, as a half-duplex cable does\n"
    "  --slow MS         answer MS milliseconds after a request or block (default 20)\n"
    "  --log FILE        log every byte in both directions\n"
    "faults:\n"
    "  --silent          never answer\n"
    "  --nak-request     refuse every request\n"
    "  --drop-ack K      no acknowledgement for block K " + span_of(1, p::BLOCK_COUNT) + " of a Send\n"
    "  --bad-checksum    a wrong checksum: the last byte of a Send, byte 8 of a Receive\n"
    "  --short-group N   group N " + span_of(1, p::GROUP_COUNT) + " of a Receive is cut short\n"
    "  --stop-after N    go silent after N groups " + span_of(0, p::GROUP_COUNT) + "\n"
    "  --noise           random bytes between exchanges\n"
    "  -h, --help        this text;  --version: the version\n"
    "Options may be written --opt=value; -- ends them.\n";

// The whole text must be one decimal number within lo and hi: "12x", "+5", " 5" and the empty text
// give nullopt, as does a value too large for an int.
std::optional<int> number(std::string_view text, int lo, int hi) {
    int value = 0;
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || err != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < lo || value > hi) return std::nullopt;
    return value;
}

}  // namespace

// Points into USAGE_TEXT's own buffer, so it must stay below it: objects in one source file are
// initialized in the order they are defined.
const char* const USAGE = USAGE_TEXT.c_str();

// A repeated option overwrites the earlier value. --help does not end the scan, so a bad option
// after it is still an error.
std::optional<Options> parse_options(const std::vector<std::string_view>& args, std::string& error) {
    Options o;
    struct Flag {
        const char* name;
        bool Options::*field;
    };
    struct Faulty {
        const char* name;
        bool Faults::*field;
    };
    struct Text {
        const char* name;
        std::string Options::*field;
    };
    struct Number {
        const char* name;
        int lo, hi;
        int* (*field)(Options&);
    };
    // The order of these lists and of the entries in them sets the numbers getopt_long returns. A
    // new list must be added to the table and to the walk in the loop at the same place.
    constexpr Flag flags[] = {
        {"echo", &Options::echo}, {"noise", &Options::noise}, {"once", &Options::once},
        {"help", &Options::help}, {"version", &Options::version}};
    constexpr Faulty faults[] = {{"silent", &Faults::silent},
                                 {"nak-request", &Faults::nak_request},
                                 {"bad-checksum", &Faults::bad_checksum}};
    constexpr Text texts[] = {{"link", &Options::link_path},
                              {"device", &Options::device_path},
                              {"image", &Options::image_path},
                              {"log", &Options::log_path}};
    // Functions rather than member pointers, because some targets lie inside Options::faults,
    // where a pointer to a member of Options cannot reach.
    const Number numbers[] = {
        {"slow", 0, 60'000, [](Options& x) { return &x.answer_ms; }},
        {"firmware", 0, 255, [](Options& x) { return &x.firmware; }},
        {"drop-ack", 1, p::BLOCK_COUNT, [](Options& x) { return &x.faults.drop_ack; }},
        {"short-group", 1, p::GROUP_COUNT, [](Options& x) { return &x.faults.short_group; }},
        {"stop-after", 0, p::GROUP_COUNT, [](Options& x) { return &x.faults.stop_after; }},
    };

    // getopt_long's table, each entry's value its place in the lists above.
    std::vector<option> table;
    // The value is the table's size before the entry goes in: echo gets 0, silent 5, link 8 and
    // slow 12. All stay below the codes of 'h', '?' and ':', which the loop tests first.
    auto add = [&](const char* name, int has_arg) { table.push_back({name, has_arg, nullptr, static_cast<int>(table.size())}); };
    for (const Flag& f : flags) add(f.name, no_argument);
    for (const Faulty& f : faults) add(f.name, no_argument);
    for (const Text& t : texts) add(t.name, required_argument);
    for (const Number& n : numbers) add(n.name, required_argument);
    // getopt_long finds the end of the table by this entry of zeros.
    table.push_back({nullptr, 0, nullptr, 0});

    // getopt_long wants a program name first and writable, null-terminated words, which a
    // string_view does not promise, hence the copies. Pointers are taken only once all words are
    // in, since growth could move the strings.
    std::vector<std::string> words{"qbt610-radio"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // Keeps getopt_long from printing its own message; the caller gets the text in error.
    opterr = 0;
    optind = 0;  // a fresh scan
    for (;;) {
        // optind is still 0 ahead of the first call, when the word about to be read is words[1].
        const int before = optind ? optind : 1;
        // The leading "+" stops the scan at the first word that is no option, instead of moving
        // such words to the end, so the check after the loop can name it.
        const int id = getopt_long(static_cast<int>(words.size()), argv.data(), "+h", table.data(), nullptr);
        if (id == -1) break;
        const std::string word = before < static_cast<int>(words.size()) ? words[static_cast<std::size_t>(before)] : "";
        if (id == 'h') {
            o.help = true;
            continue;
        }
        if (id == '?' || id == ':') {
            const bool known = word.starts_with("--") && optopt > 0 && optopt < static_cast<int>(table.size()) - 1;
            error = known ? "option '" + word + "' requires an argument" : "unrecognized option '" + word + "'";
            return std::nullopt;
        }
        // Each list's length is taken off until the rest falls inside a list. --image returns 10:
        // less 5 flags is 5, less 3 faults is 2, and texts[2] is image.
        std::size_t k = static_cast<std::size_t>(id);
        if (k < std::size(flags)) {
            o.*flags[k].field = true;
            continue;
        }
        k -= std::size(flags);
        if (k < std::size(faults)) {
            o.faults.*faults[k].field = true;
            continue;
        }
        k -= std::size(faults);
        // Read only from here on, because flags and faults take no argument and leave optarg null.
        const std::string_view value = optarg;
        if (k < std::size(texts)) {
            // "--log=" arrives as an empty value. It is refused because an empty path in Options
            // means the option was not given.
            if (value.empty()) {
                error = std::string("--") + texts[k].name + " needs a path";
                return std::nullopt;
            }
            o.*texts[k].field = std::string(value);
            continue;
        }
        k -= std::size(texts);
        const Number& n = numbers[k];
        const auto x = number(value, n.lo, n.hi);
        if (!x) {
            error = std::string("--") + n.name + " needs a number from " + std::to_string(n.lo) + " to " + std::to_string(n.hi);
            return std::nullopt;
        }
        *n.field(o) = *x;
    }
    // What is left is a plain word, or anything that follows "--".
    if (optind < static_cast<int>(words.size())) {
        error = "unexpected argument '" + words[static_cast<std::size_t>(optind)] + "'";
        return std::nullopt;
    }
    if (!o.link_path.empty() && !o.device_path.empty()) {
        error = "--link makes a pseudo-terminal: it does not go with --device";
        return std::nullopt;
    }
    if (o.once && !o.device_path.empty()) {
        error = "--once ends with the program's end of a pseudo-terminal: it does not go with --device";
        return std::nullopt;
    }
    return o;
}

}  // namespace radio
