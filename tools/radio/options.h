// The command line of qbt610-radio, parsed without touching any file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/radio/repeater.h"

namespace radio {

struct Options {
    std::string link_path;    // a symbolic link to the pseudo-terminal
    std::string device_path;  // a real serial device instead of a pseudo-terminal
    std::string image_path;   // the image held, and where received images go
    std::string log_path;     // every byte both ways
    int firmware = -1;        // the version reported in byte 7; -1: the image's own
    bool echo = false;        // a half-duplex cable: the program hears its own bytes
    bool noise = false;       // random bytes between exchanges
    bool once = false;        // end when the program closes its end of the pseudo-terminal
    int answer_ms = 20;
    Faults faults;
    bool help = false;
    bool version = false;
};

// args without the program name; nullopt with error set when they make no sense.
std::optional<Options> parse_options(const std::vector<std::string_view>& args, std::string& error);

extern const char* const USAGE;

}  // namespace radio
