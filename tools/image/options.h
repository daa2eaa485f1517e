// The command line of qbt610-image, parsed without touching any file.
#pragma once
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/image.h"
#include "tools/image/edition.h"

namespace image_tool {

struct NewCommand {
    core::RunSettings run;  // band, VHF step and first IF of the default image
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

// Exit 0 when the two files show alike, 1 when they differ, 2 when either cannot be read.
struct DiffCommand {
    Edition edition = Edition::STANDARD;  // names the tones
    std::string before, after;
};

// The channels as CSV (the only format so far, asked for with --csv).
struct ExportCommand {
    Edition edition = Edition::STANDARD;  // names the tone columns and says which there are
    std::string path;
};

struct HelpCommand {};

// A command, or the reason the arguments make none.
struct UsageError {
    std::string message;
};

using Parsed = std::variant<NewCommand, ShowCommand, CheckCommand, DiffCommand, ExportCommand, HelpCommand, UsageError>;

// args without the program name.
Parsed parse_args(const std::vector<std::string_view>& args);

extern const char* const USAGE;

}  // namespace image_tool
