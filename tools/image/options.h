// The command line of qbt610-image, parsed without touching any file.
#pragma once
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/image.h"

namespace image_tool {

struct NewCommand {
    model::RunSettings run;  // band, VHF step and first IF of the default image
    bool force = false;      // replace an existing file
    std::string path;
};

struct ShowCommand {
    bool all = false;  // channels 1 to 14 rather than channel 1
    std::string path;
};

struct CheckCommand {
    std::string path;
};

struct HelpCommand {};

// A command, or the reason the arguments make none.
struct UsageError {
    std::string message;
};

using Parsed = std::variant<NewCommand, ShowCommand, CheckCommand, HelpCommand, UsageError>;

// args without the program name.
Parsed parse_args(const std::vector<std::string_view>& args);

extern const char* const USAGE;

}  // namespace image_tool
