/*
 * Draws the framed box for a data file's name, reads the name and reports failures on row 24. The
 * constructor sets the zones and binds the picker to the name field; a caller then loops on ask,
 * ends the names, and finishes with either close or problem, since problem closes by itself. The
 * picker works on the same field that ask refills, so it must be unbound before that field goes
 * away.
 */
#include "screens/file_dialog.h"

#include <array>

#include "core/data_file.h"
#include "core/dos_name.h"
#include "core/session.h"
#include "platform/cp437.h"
#include "screens/picker.h"
#include "ui/dialog.h"
#include "ui/keys.h"
#include "ui/ui.h"
#include "ui/zones.h"

namespace screens {

namespace key = ui::key;

namespace {

constexpr ui::Rect FRAME{8, 27, 15, 61};
// The frame, its shadow and the picker's list below it.
constexpr ui::Rect COVERED{8, 27, 22, 62};
constexpr int NAME_COL = 35;

// Over the standard zones, which they win against.
constexpr std::array<ui::Zone, 2> ZONES{{
    {key::ESC, platform::BUTTON_LEFT, {15, 44, 15, 46}},         // the "Esc" label of the frame
    {key::MOUSE_PICK, platform::BUTTON_LEFT, {12, 36, 14, 52}},  // the F2 box
}};

std::string trimmed(std::string_view s) {
    // A field of blanks gives an empty name. Otherwise the blanks at both ends go: " AB  " has
    // first 1 and last 2, so 2 characters are kept.
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

}  // namespace

std::string file_name(const std::string& name) { return name + std::string(core::EXT); }

FileDialog::FileDialog(ui::Ui& ui, core::Session& session, std::string_view title)
    : ui_(ui), session_(session), dialog_(ui, COVERED, ui::Zones::KEPT) {
    // The zones are the dialog's alone: it clears them again when it closes.
    ui::standard_zones(ui.mouse, ui::LeftAnywhere::ENTER);
    ui::set_zones(ui.mouse, ZONES);
    ui.windows.CURSOR(1);
    ui.color(&ui::Schemes::SPECIAL1);
    bind_picker(ui, session, field_);

    const native::PointerHidden hidden(ui.mouse);
    ui.windows.BOX(FRAME, ui.frames.DOUBLE);
    ui.screen.say(15, 42, platform::cp437("╡ Esc ╞"));
    ui.screen.say(FRAME.top, 38, title);
    ui.windows.BOX({12, 36, 14, 52}, ui.frames.SINGLE);
    ui.screen.say(13, 38, "F2: Directory");
}

bool FileDialog::ask(int row, std::string& name) {
    static constexpr std::string_view LABEL = "File Name:";
    // The label is 10 characters long, so the field starts at column 35 + 10 + 1 = 46, leaving one
    // blank between them.
    field_ = {native::Screen::UNTRIM(name, core::NAME_SIZE), row, NAME_COL + static_cast<int>(LABEL.size()) + 1};
    const ui::Validation valid = [](const ui::Value& v) { return core::DOS_NAME(v.text()); };
    const int ended = ui_.console.say_get(row, NAME_COL, LABEL, field_.FILE, "FILE", NameField::PICTURE, valid);
    // The name is replaced even after Esc, so the caller must go by the result and not by the
    // name.
    name = trimmed(field_.FILE.text());
    return ended != key::ESC;
}

void FileDialog::end_names() { unbind_picker(ui_); }

// Starts where "F2: Directory" stands, so the text must be 13 characters wide to cover it
// completely.
void FileDialog::show_work(std::string_view text) { ui_.screen.say(13, 38, text); }

void FileDialog::problem(std::string_view what, const std::string& name) {
    ui_.color(&ui::Schemes::NORMAL);
    ui_.screen.say(24, 14, std::string(what) + file_name(name) + "...Press any key...");
    ui_.console.wait_key();
    // Row 24 lies below the area the dialog covers, which ends at row 22, so it is cleared by
    // hand.
    ui_.screen.clear(24, 14, 24, 79);
    close();
}

void FileDialog::close() {
    ui_.windows.CURSOR();
    ui_.mouse.MT_CLEAR();
    dialog_.leave();
    ui_.color(&ui::Schemes::NORMAL);
}

}  // namespace screens
