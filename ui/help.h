// The context help viewer: the topic of HELPIDX from the help file, in a framed window.
#pragma once
#include <string>

#include "native/files.h"

namespace ui {

struct Ui;

inline constexpr const char* HELP_FILE = "QBT610.HLP";

// The help file to open: the one in the current directory, else the one
// installed with the program. When neither exists the answer is the plain
// name, which the existence check then refuses.
std::string help_file_path(native::Files& files);

// F1 opens the viewer during menus, fields and pick lists.
void bind_help(Ui& ui);

// Shows the topic HELPIDX; nothing when help is off, the key is not in the
// file or the file cannot be read.
void HELP(Ui& ui);

}  // namespace ui
