// The screens of Send and Receive: the transfer box with its cable prompt,
// the progress bar, the diagnostic display, the boxes that end a transfer,
// the dual tone warning and the title bar's first-IF mark.
#pragma once
#include <string_view>

#include "shell/colors.h"

namespace shell {
struct State;
}

namespace lnk {

// How the transfer box of one direction looks.
struct TransferLook {
    std::string_view shell::Schemes::*box;    // the box, its texts and the answers shown
    std::string_view shell::Schemes::*title;  // the title line
    std::string_view title_text;
    std::string_view help;                    // the help topic of the prompt and of "Complete."
};

inline constexpr TransferLook SEND_LOOK{&shell::Schemes::SPECIAL6, &shell::Schemes::SPECIAL15,
                                        "Send Data to Radio", "~DOWNLOAD"};
inline constexpr TransferLook RECEIVE_LOOK{&shell::Schemes::SPECIAL4, &shell::Schemes::SPECIAL5,
                                           "Read Data from Radio", "~UPLOAD"};

// Draws the box with the cable prompt and waits for a key; F1 shows the help
// and waits again. False after Esc: the box is then gone, the colour NORMAL
// and the cursor off.
bool cable_prompt(shell::State& st, const TransferLook& look);
void clear_prompt(shell::State& st);
void progress_bar(shell::State& st);
void progress_cell(shell::State& st, int group);
// With DEBUG: an answer byte at the end of row 24.
void show_answer(shell::State& st, const TransferLook& look, std::string_view answer);

enum class Outcome { NOT_RESPONDING, TIMEOUT, CHECKSUM_ERROR, COMPLETE };
// The box that ends a transfer, inside the transfer box and in its colour;
// after the key the background is back and the colour NORMAL.
void outcome_box(shell::State& st, const TransferLook& look, Outcome outcome);

void dual_tone_warning(shell::State& st);
void first_if_mark(shell::State& st);

}  // namespace lnk
