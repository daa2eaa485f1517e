// The name rule: the name check of data files and of the name stored in the
// image, and which data files the name field can load.
#pragma once
#include <string_view>

#include "core/finding.h"

namespace core {

// True when the text, less its trailing blanks, holds only 0-9, A-Z, "-" and "_".
// An all-blank text passes.
bool DOS_NAME(std::string_view word);

// A name the image's name bytes can hold and the common data editor takes:
// at most 8 characters that pass the name check.
bool image_name(std::string_view name);
// The same, for a name written in a file; path "name". The finding quotes
// written when given (a shortened name), else the name.
Check check_image_name(std::string_view name, std::string_view written = {});

// Whether the name field can load a data file whose base (the name less its
// extension, as the field takes it) this is: Load looks for the field's text
// and ".QB6", so a base longer than the field, one the name check refuses, or
// one with a blank (the dialog trims them off) would be listed and not found.
bool loadable(std::string_view base);

}  // namespace core
