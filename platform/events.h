// Input as the backends decode it, before the pump delivers it.
#pragma once

namespace platform {

// Mouse buttons as the program counts them.
constexpr int BUTTON_LEFT = 1;
constexpr int BUTTON_RIGHT = 2;
constexpr int BUTTON_MIDDLE = 4;

struct InputEvent {
    enum class Type { Key, MousePress, MouseRelease, MouseMove };
    Type type = Type::Key;
    int key = 0;      // Key: the program's key code (13 Enter, 28 F1, -1 F2, 32..255 CP437 ...)
    int row = 0;      // mouse: text cell of the pointer
    int col = 0;
    int button = 0;   // MousePress / MouseRelease: the button; 0 on a release = all buttons
};

}  // namespace platform
