// qbt610-image: makes, shows, checks, compares, exports and imports the technicians' data files,
// and sends them to repeaters, receives and verifies them over serial lines.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "tools/image/backups.h"
#include "tools/image/cli.h"
#include "tools/image/commands.h"
#include "tools/image/online.h"
#include "tools/image/ports.h"

namespace {

// One line a command.
constexpr image_tool::cli::Command COMMANDS[] = {
    {"new", image_tool::new_main},
    {"show", image_tool::show_main},
    {"check", image_tool::check_main},
    {"diff", image_tool::diff_main},
    {"export", image_tool::export_main},
    {"import", image_tool::import_main},
    {"dump", image_tool::dump_main},
    {"build", image_tool::build_main},
    {"receive", image_tool::receive_main},
    {"send", image_tool::send_main},
    {"verify", image_tool::verify_main},
    {"fleet", image_tool::fleet_main},
    {"ports", image_tool::ports_main},
    {"backups", image_tool::backups_main},
};

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> words(argv + 1, argv + argc);
        return image_tool::cli::dispatch(COMMANDS, words, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        // Inputs are bounded, so only a machine short of memory comes here: said, not an abort.
        std::cerr << "qbt610-image: out of memory\n";
        return 2;
    }
}
