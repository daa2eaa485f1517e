// The program's yes/no questions, one row each, read side by side: the quit
// box and the questions asked over a dialog before the data in memory is lost
// or a file is overwritten.
#pragma once
#include <array>
#include <cstddef>

#include "ui/yes_no.h"

namespace screens {

enum class Question { QUIT, QUIT_UNSAVED, LOAD_UNSAVED, OVERWRITE, BAND_UNSAVED, BAND_SAVED };

namespace questions {

using ui::Schemes;
using ui::YesWhen;

// The warning boxes all stand at rows 6-9, columns 43-71, their field below their line.
constexpr ui::Rect WARNING_BOX{6, 43, 9, 71};
constexpr ui::Rect WARNING_COVERED{6, 34, 10, 78};
constexpr const char* NOT_SAVED = "Current Data not saved!!";

inline constexpr std::array<ui::YesNo, 6> TABLE{{
    // covered, box, colour, after, beep, zones, help, help_back, line, field {row, col, label, variable, picture, preset}, yes
    {{11, 18, 14, 63}, {11, 18, 13, 62}, nullptr, nullptr, false, true, "~QUIT", true, "",
     {12, 24, "Quit program and exit to DOS: ", "YN", "Y", "Y"}, YesWhen::NOT_N},
    {WARNING_COVERED, WARNING_BOX, &Schemes::SPECIAL6, &Schemes::NORMAL, true, false, "~NOT SAVED", false, NOT_SAVED,
     {8, 45, "Quit program anyway:", "YN", "@!", "N"}, YesWhen::NOT_N},
    {WARNING_COVERED, WARNING_BOX, &Schemes::SPECIAL6, &Schemes::SPECIAL1, true, false, "~NOT SAVED", false, NOT_SAVED,
     {8, 45, "Load new file anyway:", "ANSWER", "@!", "N"}, YesWhen::NOT_N},
    // The line names the file: the caller gives it.
    {{6, 34, 10, 76}, WARNING_BOX, &Schemes::SPECIAL6, &Schemes::SPECIAL1, true, true, "~OVERWRITE", true, "",
     {8, 45, "Overwrite anyway:", "ANSWER", "@!", "N"}, YesWhen::Y},
    {WARNING_COVERED, WARNING_BOX, &Schemes::SPECIAL6, &Schemes::NORMAL, true, false, "~NOT SAVED", false, NOT_SAVED,
     {8, 45, "Change Band anyway:", "YN", "@!", "N"}, YesWhen::Y_NOT_ESC},
    {WARNING_COVERED, WARNING_BOX, &Schemes::SPECIAL6, &Schemes::NORMAL, true, false, "~BAND CONFIRM", false,
     "Change Frequency Band", {8, 45, "Are you Sure?!?", "YN", "@!", "N"}, YesWhen::Y_NOT_ESC},
}};

}  // namespace questions

inline const ui::YesNo& question(Question q) { return questions::TABLE[static_cast<std::size_t>(q)]; }

}  // namespace screens
