// Data files: the 128 image bytes, read as the program's load reads them and
// written so that a failure never leaves a half-written file behind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "core/image.h"

namespace image_tool {

struct ReadResult {
    enum Status { OK, MISSING, UNREADABLE } status = OK;
    core::Image image;   // the bytes found; a short file is no image
    std::size_t size = 0; // bytes found, at most 128: the rest of a longer file is never read
    std::string error;    // the system's words for UNREADABLE
    std::int64_t length = -1;  // of the whole file, when it could be told
};

// A file named on the command line to be read: the name itself, or the
// file of the current directory that differs from it only in case, as the
// program's Load finds it; the name itself when neither exists, so the
// message names what was given.
std::string file_to_read(const std::string& name);

ReadResult read_image_file(const std::string& path);

// The line that says why path gave no image ("X.QB6: not found", "X.QB6: too
// short: ..."); empty when it did. Like the program's load, a file of fewer than
// 128 bytes is refused.
std::string read_failure(const std::string& path, const ReadResult& r);

// "X.QB6: too long: 129 bytes, a data file holds 128" for a file that is not
// exactly an image (a stray line end, two images joined), empty otherwise;
// the program's load would read it, so only the checks refuse it.
std::string length_failure(const std::string& path, const ReadResult& r);

// The image of path as a load takes it; says on err why there is none.
std::optional<core::Image> load_image(const std::string& path, std::ostream& err);

// Empty on success, else what went wrong. Without force an existing file is
// kept; the new file appears whole or not at all.
std::string write_image_file(const std::string& path, const core::Image& image, bool force);

// The most a text file may hold: far above any real CSV, JSON or plan, far
// below what would strain the machine.
constexpr std::size_t TEXT_LIMIT = 1 << 20;

// A whole text file (CSV, JSON, plan); empty with why in error when it cannot
// be read or is larger than TEXT_LIMIT, which is found without reading it all.
std::optional<std::string> read_text_file(const std::string& path, std::string& error);

}  // namespace image_tool
