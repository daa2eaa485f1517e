// A yes/no question in a framed box, described by one row of data: where the
// box stands and what it covers, its colours, texts and field, its zones and
// help topic, and which answers mean yes.
#pragma once
#include <functional>
#include <string_view>

#include "ui/colors.h"
#include "ui/rect.h"

namespace ui {

struct Ui;

// Which answers mean yes: any but N (Esc keeps the program's state), only Y
// as the field holds it after the entry, or only Y typed and accepted.
enum class YesWhen { NOT_N, Y, Y_NOT_ESC };

struct YesNoField {
    int row;
    int col;
    std::string_view label;     // the field starts one column after it
    std::string_view variable;  // the wait's variable, for the help viewer
    std::string_view picture;
    std::string_view preset;
};

struct YesNo {
    Rect covered;                       // saved under the box and written back after the answer
    Rect box;
    std::string_view Schemes::*colour;  // the box's colour; nullptr: the current one
    std::string_view Schemes::*after;   // made current after the answer; nullptr: the box's stays
    bool beep;                          // a warning tone before the box
    bool zones;                         // zones of its own: Enter and Esc anywhere, F1 on the help label
    std::string_view help;
    bool help_back;                     // the topic before comes back after the answer
    std::string_view line;              // on the box's second row, two columns in; empty: none
    YesNoField field;
    YesWhen yes;
};

// Asks the question; line, when not empty, stands for the row's line. After a
// yes, and_then (when given) is asked with the box still up and decides.
bool ask_yes_no(Ui& ui, const YesNo& q, std::string_view line = {}, const std::function<bool()>& and_then = {});

}  // namespace ui
