/*
 * Draws the framed box in which a data file is named, and puts the screen back afterwards. The
 * constructor saves the background, sets the mouse zones and binds the picker; ask can then run
 * repeatedly on the same box. Once a name is settled the caller runs end_names, then finishes with
 * either close or problem, which closes by itself.
 */
#include "link/file_dialog.h"

#include "link/data_file.h"
#include "link/dos_name.h"
#include "link/picker.h"
#include "platform/cp437.h"
#include "shell/keys.h"
#include "shell/state.h"

namespace lnk {

namespace key = shell::key;

namespace {

constexpr int TOP = 8;
constexpr int LEFT = 27;
constexpr int NAME_COL = 35;

// Later, smaller zones take precedence over the whole-screen ones.
struct Zone {
    int key, button, top, left, bottom, right;
};
// A left click outside the smaller zones counts as Enter. One in the F2 box gives MOUSE_PICK, the
// code bind_picker ties to the file list.
constexpr Zone ZONES[] = {
    {key::ENTER, platform::BUTTON_LEFT, 0, 0, 24, 79},
    {key::ESC, platform::BUTTON_RIGHT, 0, 0, 24, 79},
    {key::ESC, platform::BUTTON_LEFT, 15, 44, 15, 46},  // the "Esc" label of the frame
    {key::F1, platform::BUTTON_LEFT, 0, 73, 0, 78},
    {key::MOUSE_PICK, platform::BUTTON_LEFT, 12, 36, 14, 52},  // the F2 box
};

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    // Blank text has to return here: substr from npos would throw.
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

}  // namespace

std::string file_name(const std::string& name) { return name + std::string(EXT); }

FileDialog::FileDialog(shell::State& st, std::string_view title) : st_(st) {
    st.mouse.MT_CLEAR();
    for (const Zone& z : ZONES) st.mouse.MT_SET(z.key, z.button, z.top, z.left, z.bottom, z.right);
    st.win.CURSOR(1);
    // Must be the same rectangle that close restores.
    under_ = st.win.SAVE(TOP, LEFT, 22, 62);
    st.color(&shell::Schemes::SPECIAL1);
    // The picker keeps a reference to field_, so the binding must be gone before this dialog is.
    bind_picker(st, field_);

    st.mouse.MHIDE();
    st.win.BOX(TOP, LEFT, 15, 61, st.frames.DOUBLE);
    st.scr.say(15, 42, platform::cp437("╡ Esc ╞"));
    st.scr.say(TOP, 38, title);
    st.win.BOX(12, 36, 14, 52, st.frames.SINGLE);
    st.scr.say(13, 38, "F2: Directory");
    st.mouse.MUNHIDE();
}

bool FileDialog::ask(int row, std::string& name) {
    static constexpr std::string_view LABEL = "File Name:";
    // The name passed in is offered for editing. Row and column tell the picker where to show its
    // choice: 35 + 10 + 1 puts the field at column 46.
    field_ = {native::Screen::UNTRIM(name, model::NAME_SIZE), row, NAME_COL + static_cast<int>(LABEL.size()) + 1};
    const shell::Validation valid = [](const shell::Value& v) { return DOS_NAME(v.text()); };
    const int ended = st_.con.say_get(row, NAME_COL, LABEL, field_.FILE, "FILE", NameField::PICTURE, valid);
    // Written back after Esc too; the return value alone tells the caller whether to use it.
    name = trimmed(field_.FILE.text());
    return ended != key::ESC;
}

void FileDialog::end_names() { unbind_picker(st_); }

// Overwrites the "F2: Directory" label, so a shorter text would leave part of it in sight.
void FileDialog::show_work(std::string_view text) { st_.scr.say(13, 38, text); }

void FileDialog::problem(std::string_view what, const std::string& name) {
    st_.color(&shell::Schemes::NORMAL);
    st_.scr.say(24, 14, std::string(what) + file_name(name) + "...Press any key...");
    st_.con.wait_key();
    st_.scr.clear(24, 14, 24, 79);
    close();
}

void FileDialog::close() {
    st_.win.CURSOR();
    st_.mouse.MT_CLEAR();
    st_.win.RSTSCR(TOP, LEFT, 22, 62, under_);
    st_.color(&shell::Schemes::NORMAL);
}

}  // namespace lnk
