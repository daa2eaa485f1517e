// A string from outside (a device's own strings, a process or file name, a
// server's answer) as it may be put on a terminal or in a message: its
// control bytes as \xNN, so it can never move the cursor, retitle the window
// or clear the screen.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, which a UTF-8
// terminal takes as ESC sequences) as \xNN, each of their bytes; so is every
// byte that is not part of a well-formed UTF-8 character, which a terminal in
// another encoding might take for a C1 control. Other characters stay.
std::string shown_text(std::string_view outside);

}  // namespace platform
