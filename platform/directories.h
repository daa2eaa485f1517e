// Folders the companion keeps files in, beyond the current directory.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Whether path is a folder, or a link to one; errno says why not.
bool is_folder(const std::string& path);

// The folder and any missing folder above it, each made private to the user;
// true when path is a folder at the end. errno says why not.
bool make_directories(const std::string& path);

// The names of the ordinary files in the folder (a link is not followed),
// unsorted; none, with errno set, when the folder cannot be read.
std::optional<std::vector<std::string>> ordinary_files_in(const std::string& folder);

bool remove_file(const std::string& path);

}  // namespace platform
