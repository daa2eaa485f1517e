// Loading a data file into the image.
#include "link/data_file.h"
#include "link/file_commands.h"
#include "link/file_dialog.h"
#include "shell/beep.h"
#include "shell/keys.h"
#include "shell/state.h"

namespace lnk {

namespace {

// Inside the dialog box, just above the F2 box that starts at row 12.
constexpr int NAME_ROW = 11;

// The unsaved-data question; true when the user wants to load all the same.
bool load_anyway(shell::State& st) {
    shell::warning_beep(st);
    const std::string under = st.win.SAVE(6, 34, 10, 78);
    st.color(&shell::Schemes::SPECIAL6);
    shell::Value answer = "N";
    st.HELPIDX = "~NOT SAVED";
    st.mouse.MHIDE();
    st.win.BOX(6, 43, 9, 71, st.frames.DOUBLE);
    st.scr.say(7, 45, "Current Data not saved!!");
    st.mouse.MUNHIDE();
    // The "@!" picture turns n into N, so one comparison covers both. Enter alone keeps the preset
    // N and refuses; any other character, even a blank, loads.
    const int ended = st.con.say_get(8, 45, "Load new file anyway:", answer, "ANSWER", "@!");
    st.color(&shell::Schemes::SPECIAL1);
    st.win.RSTSCR(6, 34, 10, 78, under);
    return !(answer.text() == "N" || ended == shell::key::ESC);
}

// Unlike FileDialog::problem, this leaves the dialog open and returns to its colour, so the name
// can be asked again.
void not_found(shell::State& st, const std::string& name) {
    shell::warning_beep(st);
    st.color(&shell::Schemes::NORMAL);
    st.scr.say(24, 11, "File: " + file_name(name) + " not found...press any key to continue...");
    st.con.wait_key();
    st.scr.clear(24, 11, 24, 79);
    st.color(&shell::Schemes::SPECIAL1);
}

}  // namespace

// Asks until a file is found or Esc is pressed, then settles unsaved data, and only then reads.
// Each way out closes the dialog once, and SAVED changes only after a successful read.
void load_file(shell::State& st) {
    st.HELPIDX = "~LOAD FILE";
    FileDialog dialog(st, " Load File ");
    std::string name;
    std::optional<std::string> path;
    for (;;) {
        if (!dialog.ask(NAME_ROW, name)) {
            dialog.end_names();
            dialog.close();
            return;
        }
        path = find_data_file(st.files, file_name(name));
        if (path) break;
        not_found(st, name);
    }
    // Unbound before the unsaved-data question, where F2 would otherwise still open the file list.
    dialog.end_names();
    // Asked only once the file is known to exist, so a mistyped name never raises the question.
    if (!st.SAVED && !load_anyway(st)) {
        dialog.close();
        return;
    }
    dialog.show_work("  Loading... ");

    // A short or unreadable file must not become the image: it is read aside first.
    switch (read_data_file(st.files, *path, st.MAP)) {
    // problem has already closed the dialog, so these cases return without calling close.
    case FileResult::OPEN_FAILED: dialog.problem("Problem opening file: ", name); return;
    case FileResult::IO_FAILED: dialog.problem("Problem reading file: ", name); return;
    case FileResult::OK: break;
    }
    // Has to precede the title bar mark below, which reads FIRST_IF from st.run.
    model::BAND_FROM_IMAGE(st.MAP, st.run);
    st.win.CURSOR();
    st.color(&shell::Schemes::SPECIAL8);
    // The six blanks are as wide as "48 MHz" and wipe a mark left by an earlier image.
    st.scr.say(0, 63, st.run.FIRST_IF == 48 ? "48 MHz" : "      ");
    st.color(&shell::Schemes::SPECIAL1);
    st.con.wait_key(1.0);  // "  Loading... " stays in sight meanwhile
    dialog.close();
    // The image now matches a file on disk, so the next load need not ask.
    st.SAVED = true;
}

}  // namespace lnk
