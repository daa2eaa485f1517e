// The screens of Send and Receive: the transfer box with its cable prompt,
// the progress bar, the diagnostic display, the boxes that end a transfer,
// and the dual tone warning.
#pragma once
#include <string_view>

#include "core/transfer.h"
#include "screens/screen.h"
#include "ui/colors.h"

namespace screens {

// How the transfer box of one direction looks.
struct TransferLook {
    std::string_view ui::Schemes::*box;    // the box, its texts and the answers shown
    std::string_view ui::Schemes::*title;  // the title line
    std::string_view title_text;
    std::string_view help;                    // the help topic of the prompt and of "Complete."
};

inline constexpr TransferLook SEND_LOOK{&ui::Schemes::SPECIAL6, &ui::Schemes::SPECIAL15,
                                        "Send Data to Radio", "~DOWNLOAD"};
inline constexpr TransferLook RECEIVE_LOOK{&ui::Schemes::SPECIAL4, &ui::Schemes::SPECIAL5,
                                           "Read Data from Radio", "~UPLOAD"};

// Draws the box with the cable prompt and waits for a key; F1 shows the help
// and waits again. False after Esc: the box is then gone, the colour NORMAL
// and the cursor off.
bool cable_prompt(ui::Ui& ui, const TransferLook& look);
void clear_prompt(ui::Ui& ui);
void progress_bar(ui::Ui& ui);
void progress_cell(ui::Ui& ui, int group);
// With DEBUG: an answer byte at the end of row 24.
void show_answer(ui::Ui& ui, core::Session& session, const TransferLook& look, std::string_view answer);

using core::Outcome;
// The box that ends a transfer, inside the transfer box and in its colour;
// after the key the background is back and the colour NORMAL.
void outcome_box(ui::Ui& ui, const TransferLook& look, Outcome outcome);

void dual_tone_warning(ui::Ui& ui);

}  // namespace screens
