#include "tools/radio/options.h"

#include <charconv>

namespace radio {

const char* const USAGE =
    "usage: qbt610-radio [options]\n"
    "The repeater's end of the cable: prints the path the program is to open and\n"
    "answers there, across any number of opens and closes, until SIGINT, SIGTERM\n"
    "or SIGHUP ends it.\n"
    "  --once            end 0.5 s after the program has closed its end instead\n"
    "  --link PATH       make PATH a symbolic link to that path (removed on exit)\n"
    "  --device PATH     answer on a real serial device instead of a pseudo-terminal\n"
    "  --image FILE      the image held (default: the default UHF image); every\n"
    "                    image received is saved back to FILE\n"
    "  --firmware N      the version byte (0-255) reported in byte 7\n"
    "  --echo            echo every byte, as a half-duplex cable does\n"
    "  --slow MS         answer MS milliseconds after a request or block (default 20)\n"
    "  --log FILE        log every byte in both directions\n"
    "faults:\n"
    "  --silent          never answer\n"
    "  --nak-request     refuse every request\n"
    "  --drop-ack K      no acknowledgement for block K (1-8) of a Send\n"
    "  --bad-checksum    a wrong checksum: the last byte of a Send, byte 8 of a Receive\n"
    "  --short-group N   group N (1-16) of a Receive is cut short\n"
    "  --stop-after N    go silent after N groups (0-16)\n"
    "  --noise           random bytes between exchanges\n";

namespace {

std::optional<int> number(std::string_view text, int lo, int hi) {
    int value = 0;
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || err != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < lo || value > hi) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string_view>& args, std::string& error) {
    Options o;
    struct Flag {
        std::string_view name;
        bool Options::*field;
    };
    struct Faulty {
        std::string_view name;
        bool Faults::*field;
    };
    struct Text {
        std::string_view name;
        std::string Options::*field;
    };
    struct Number {
        std::string_view name;
        int lo, hi;
        int* (*field)(Options&);
    };
    constexpr Flag flags[] = {
        {"--echo", &Options::echo}, {"--noise", &Options::noise}, {"--once", &Options::once},
        {"--help", &Options::help}};
    constexpr Faulty faults[] = {{"--silent", &Faults::silent},
                                 {"--nak-request", &Faults::nak_request},
                                 {"--bad-checksum", &Faults::bad_checksum}};
    constexpr Text texts[] = {{"--link", &Options::link_path},
                              {"--device", &Options::device_path},
                              {"--image", &Options::image_path},
                              {"--log", &Options::log_path}};
    const Number numbers[] = {
        {"--slow", 0, 60'000, [](Options& x) { return &x.answer_ms; }},
        {"--firmware", 0, 255, [](Options& x) { return &x.firmware; }},
        {"--drop-ack", 1, 8, [](Options& x) { return &x.faults.drop_ack; }},
        {"--short-group", 1, 16, [](Options& x) { return &x.faults.short_group; }},
        {"--stop-after", 0, 16, [](Options& x) { return &x.faults.stop_after; }},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        bool known = false;
        for (const Flag& f : flags)
            if (arg == f.name) o.*f.field = known = true;
        for (const Faulty& f : faults)
            if (arg == f.name) o.faults.*f.field = known = true;
        for (const Text& t : texts) {
            if (arg != t.name) continue;
            known = true;
            const auto v = value();
            if (!v || v->empty()) {
                error = std::string(arg) + " needs a path";
                return std::nullopt;
            }
            o.*t.field = std::string(*v);
        }
        for (const Number& n : numbers) {
            if (arg != n.name) continue;
            known = true;
            const auto v = value();
            const auto x = v ? number(*v, n.lo, n.hi) : std::nullopt;
            if (!x) {
                error = std::string(arg) + " needs a number from " + std::to_string(n.lo) + " to " +
                        std::to_string(n.hi);
                return std::nullopt;
            }
            *n.field(o) = *x;
        }
        if (!known) {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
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
