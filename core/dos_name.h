// The name check of data files and of the name stored in the image.
#pragma once
#include <string_view>

namespace core {

// True when the text, less its trailing blanks, holds only 0-9, A-Z, "-" and "_".
// An all-blank text passes.
bool DOS_NAME(std::string_view word);

}  // namespace core
