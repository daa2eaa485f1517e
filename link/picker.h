// The file picker of the Load and Save dialogs: a framed list of the data files
// of the current directory, run from the name field through F2 or a click on
// the dialog's "F2: Directory" box.
#pragma once
#include "shell/console_value.h"

namespace shell {
struct State;
}

namespace lnk {

// Binds F2 and the click code 250 to the picker for the name field editing file.
void bind_picker(shell::State& st, shell::Value& file);
void unbind_picker(shell::State& st);

// Lists the data files; a picked name, up to its first ".", becomes file
// (padded to 8 characters), which the field being edited then shows.
void DIRECTORY(shell::State& st, shell::Value& file);

}  // namespace lnk
