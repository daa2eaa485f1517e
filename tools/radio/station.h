// The repeater and its line as the options make them, for the emulator and
// for the tests that run it inside the program's own process.
#pragma once
#include <cstdio>
#include <string>

#include "core/image.h"
#include "tools/radio/line.h"
#include "tools/radio/options.h"
#include "tools/radio/repeater.h"

namespace radio {

// The image held at start: the file's, or the default UHF image when there
// is none yet (the first image received creates it), which said tells. False
// with said giving the reason when the file cannot be read, holds no image,
// or has no folder to be made in.
bool load_image(const std::string& path, core::Image& image, std::string& said);

Repeater repeater_of(const Options& o, const core::Image& image);
LineSetup line_setup_of(const Options& o, std::FILE* log);

}  // namespace radio
