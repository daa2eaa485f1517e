// Data files on disk: one image as exactly its 128 bytes, named by a base name
// and the extension ".QB6", kept in the current directory by the program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/image.h"
#include "platform/files.h"

namespace core {

inline constexpr std::string_view EXT = ".QB6";

// The names (with extension) of the ordinary files of the current directory
// whose extension is EXT in any case, sorted by character codes. Files copied
// from other systems often carry lower-case names.
std::vector<std::string> data_file_names();

// The file a data-file name stands for: the name itself when it can be opened
// or is there but no ordinary file (a directory, a FIFO), else an ordinary file of the current
// directory that differs from it only in case.
std::optional<std::string> find_data_file(std::string_view name);

enum class FileResult { OK, OPEN_FAILED, IO_FAILED };

// What reading a data file found. Only a file of at least 128 bytes gives an
// image; the bytes after the 128th are never read.
struct DataFileRead {
    FileResult result = FileResult::OK;
    Image image;
    std::size_t size = 0;  // bytes found, at most 128
    std::int64_t length = -1;  // of the whole file, when it could be told
    int error = 0;         // the system's error number, when a call failed
};

// The program's Load opens for reading and writing, so that a file that may
// not be written does not open; the companion only reads. A name that is no
// ordinary file (a FIFO, a device) cannot be read: IO_FAILED.
DataFileRead read_data_file(const std::string& path, platform::Access access);

// Puts the image at path as a whole file, replacing an existing one or (not
// replace) keeping it; false with errno set when it could not.
bool store_image(const std::string& path, const Image& image, bool replace);

// The program's Save: the old file is replaced, never written. An existing
// file that may not be written, or a directory that takes no new file, counts
// as not opened; a failure once the new file was made is IO_FAILED.
FileResult write_data_file(const std::string& path, const Image& image);

}  // namespace core
