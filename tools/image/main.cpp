// qbt610-image: makes, shows, checks, compares, exports and imports the technicians' data files,
// and sends them to repeaters, receives and verifies them over serial lines.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "tools/image/command_table.h"

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> words(argv + 1, argv + argc);
        return image_tool::cli::dispatch(image_tool::commands(), words, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        // Inputs are bounded, so only a machine short of memory comes here: said, not an abort.
        std::cerr << "qbt610-image: out of memory\n";
        return image_tool::TROUBLE;
    }
}
