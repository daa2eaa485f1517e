/*
 * Scans the arguments in order and returns fixed text for the first word it knows, or nothing, in
 * which case main goes on to start the program.
 */
#include "app/shell_words.h"

namespace app {

namespace {

// Written by hand beside the SWITCHES table of the settings code, so a switch added there needs
// its own line here.
constexpr const char* HELP_TEXT =
    "usage: qbt610 [-h] [-c1|-c2] [-48] [-o] [-b] [-m+|-m-] [-d+|-d-] [-kalvorin+|-kalvorin-]\n"
    "              [-wqz+|-wqz-] [-debug]\n"
    "The QBT-610 personalization program, full screen on an 80 x 25 terminal.\n"
    "  -h          the usage box\n"
    "  -c1, -c2    serial port 1 or 2 (QBT610_COM1, QBT610_COM2), kept for later runs\n"
    "  -48         first IF of 48 MHz\n"
    "  -o          VHF channel step of 6.25 kHz\n"
    "  -b          black and white\n"
    "  -m+, -m-    the multi-channel edition, kept\n"
    "  -d+, -d-    dual tone decode, kept\n"
    "  -kalvorin+, -kalvorin-, -wqz+, -wqz-   the customer editions, kept\n"
    "  -debug      serial diagnostics on the bottom row\n"
    "  --help      this text\n"
    "  --version   the program's version\n";

}  // namespace

// Matches whole words in lower case and looks at every argument up to "--", unlike apply_switches,
// which upper-cases, matches prefixes and stops after ten.
std::optional<std::string> answer_shell_words(std::span<const std::string> arguments) {
    for (const std::string& word : arguments) {
        if (word == "--") break;
        if (word == "--help") return HELP_TEXT;
        if (word == "--version") return std::string("qbt610 ") + QBT610_VERSION + "\n";
    }
    return std::nullopt;
}

}  // namespace app
