// Data files: the 128 image bytes, read as the program's load reads them and
// written so that a failure never leaves a half-written file behind.
#pragma once
#include <cstddef>
#include <string>

#include "model/image.h"

namespace image_tool {

struct ReadResult {
    enum Status { OK, MISSING, UNREADABLE } status = OK;
    model::Image image;   // a short file is padded as the program's load pads it
    std::size_t size = 0; // bytes found, at most 128: the rest of a longer file is never read
    std::string error;    // the system's words for UNREADABLE
};

ReadResult read_image_file(const std::string& path);

// Empty on success, else what went wrong. Without force an existing file is
// kept; the new file appears whole or not at all.
std::string write_image_file(const std::string& path, const model::Image& image, bool force);

}  // namespace image_tool
