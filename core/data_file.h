// Data files on disk: one image as exactly its 128 bytes, in the current
// directory, named by a base name and the extension ".QB6".
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/image.h"
#include "native/files.h"

namespace core {

inline constexpr std::string_view EXT = ".QB6";

// The names (with extension) of the ordinary files of the current directory
// whose extension is EXT in any case, sorted by character codes. Files copied
// from other systems often carry lower-case names.
std::vector<std::string> data_file_names();

// The file a data-file name stands for: the name itself when it exists, else an
// ordinary file of the current directory that differs from it only in case.
std::optional<std::string> find_data_file(native::Files& files, std::string_view name);

enum class FileResult { OK, OPEN_FAILED, IO_FAILED };

// Reads the first 128 bytes into image; a shorter file or a read error leaves
// image as it was. The file is opened for reading and writing, so a file that
// may not be written does not open.
FileResult read_data_file(native::Files& files, const std::string& path, core::Image& image);

// Writes the 128 bytes to a new file beside path and puts it in path's place
// only when every write and the close succeeded; an old file stays intact
// otherwise. An existing file that may not be written counts as not opened.
FileResult write_data_file(native::Files& files, const std::string& path, const core::Image& image);

}  // namespace core
