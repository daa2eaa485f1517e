#include "link/picker.h"

#include <algorithm>

#include "link/data_file.h"
#include "link/dos_name.h"
#include "shell/beep.h"
#include "shell/entry_field.h"
#include "shell/keys.h"
#include "shell/navigation.h"
#include "shell/state.h"

namespace lnk {

namespace key = shell::key;

namespace {

constexpr int LIST_TOP = 13;
constexpr int LIST_LEFT = 58;
constexpr int LIST_RIGHT = 69;
constexpr int LIST_ROWS = 7;
constexpr int ARROW_COL = 71;

// The bottom row of the list's frame for n names.
int frame_bottom(int n) { return n <= LIST_ROWS ? LIST_TOP + n : LIST_TOP + LIST_ROWS; }

void no_files(shell::State& st) {
    const std::string under = st.win.SAVE(12, 49, 16, 78);
    st.color(&shell::Schemes::SPECIAL3);
    shell::fault_beep(st);
    st.win.BOX(12, 56, 15, 73, st.frames.DOUBLE);
    st.scr.say(13, 58, "No Files Found");
    st.scr.say(14, 58, "Press any key");
    st.con.wait_key();
    st.color(&shell::Schemes::SPECIAL1);
    st.win.RSTSCR(12, 49, 16, 78, under);
}

// The base of a data-file name as the field takes it: in capitals, so a
// lower-case name from another system comes in as its capitals, which Load
// finds whatever the case on disk.
std::string base_of(std::string_view name) {
    std::string base(name.substr(0, name.size() - EXT.size()));
    std::transform(base.begin(), base.end(), base.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return base;
}

// Load looks for the field's text and ".QB6": a base longer than the field,
// or one the name check refuses, would be listed and then not found. The
// check lets trailing blanks pass, but the dialog trims them off.
bool loadable(std::string_view name) {
    const std::string base = base_of(name);
    return base.size() <= static_cast<std::size_t>(model::NAME_SIZE) && base.find(' ') == std::string::npos &&
           DOS_NAME(base);
}

// The data files the field can name.
std::vector<std::string> loadable_names() {
    std::vector<std::string> names = data_file_names();
    std::erase_if(names, [](const std::string& name) { return !loadable(name); });
    return names;
}

// The list itself: the picked position, or 0 after Esc.
int pick(shell::State& st, const std::vector<std::string>& names) {
    const int n = static_cast<int>(names.size());
    const int bottom = frame_bottom(n);
    st.win.CURSOR();
    const std::string under = st.win.SAVE(12, 56, bottom + 1, 72);
    const std::string zones = st.mouse.MT_SAVE();
    st.mouse.MT_CLEAR();
    st.mouse.MT_SET(key::ENTER, platform::BUTTON_LEFT, 0, 0, 24, 79);
    st.mouse.MT_SET(key::ESC, platform::BUTTON_RIGHT, 0, 0, 24, 79);
    st.mouse.MT_SET(key::F1, platform::BUTTON_LEFT, 0, 73, 0, 78);
    st.mouse.MT_SET(key::MOUSE_PICK, platform::BUTTON_LEFT, LIST_TOP, LIST_LEFT, bottom - 1, LIST_RIGHT);

    st.color(&shell::Schemes::SPECIAL3);
    st.win.BOX(12, 56, bottom, 71, st.frames.DOUBLE);
    st.scr.say(12, 60, " Files ");
    if (n > LIST_ROWS) {
        const int last = LIST_TOP + LIST_ROWS - 1;
        st.scr.say(LIST_TOP, ARROW_COL, "\x1e");
        st.scr.say(last, ARROW_COL, "\x1f");
        st.mouse.MT_SET(key::UP, platform::BUTTON_LEFT, LIST_TOP, ARROW_COL, LIST_TOP, ARROW_COL);
        st.mouse.MT_SET(key::DOWN, platform::BUTTON_LEFT, last, ARROW_COL, last, ARROW_COL);
    }

    // The hook runs once as soon as the list shows, and shows the pointer.
    st.con.stuff({key::LIST_START});
    int highlighted_row = 0;
    const shell::PickHook hook = [&](const shell::PickCall& call) {
        highlighted_row = call.row;
        return shell::CHKARROWS(st.con, st.timer);
    };
    int picked = st.con.pick_list(LIST_TOP, LIST_LEFT, bottom - 1, LIST_RIGHT, names, 1, 0, hook, "FILE");
    const int ended = st.con.last_key();
    // A click names the row it fell on, whichever row is highlighted. A typed
    // code 250 ends the list too, with the pointer anywhere: it stays on a name.
    if (ended == key::MOUSE_PICK)
        picked = std::clamp(picked + st.mouse.MROW() - (LIST_TOP + highlighted_row), 1, n);

    st.mouse.MT_CLEAR();
    st.mouse.MT_RESTORE(zones);
    st.color(&shell::Schemes::SPECIAL1);
    st.win.RSTSCR(12, 56, bottom + 1, 72, under);
    return ended == key::ESC ? 0 : picked;
}

}  // namespace

void bind_picker(shell::State& st, NameField& field) {
    const shell::Procedure picker = [&st, &field] { DIRECTORY(st, field); };
    st.con.bind(key::F2, picker);
    st.con.bind(key::MOUSE_PICK, picker);
}

void unbind_picker(shell::State& st) {
    st.con.unbind(key::F2);
    st.con.unbind(key::MOUSE_PICK);
}

void DIRECTORY(shell::State& st, NameField& field) {
    // The picker must not start itself again while it runs.
    unbind_picker(st);
    const std::string help = st.HELPIDX;
    st.HELPIDX = "~DIRECTORY";
    const std::vector<std::string> names = loadable_names();
    if (names.empty()) {
        no_files(st);
        bind_picker(st, field);
        st.HELPIDX = help;
        return;
    }
    const int picked = pick(st, names);
    st.HELPIDX = help;
    st.win.CURSOR(1);
    if (picked > 0) {
        field.FILE = native::Screen::UNTRIM(base_of(names[static_cast<std::size_t>(picked - 1)]), model::NAME_SIZE);
        // The field takes the new name when the next key reaches it; it shows it now.
        st.scr.write(field.row, field.column, shell::FieldEditor::show(NameField::PICTURE, field.FILE),
                     st.scr.color.enhanced);
        st.scr.set_cursor(field.row, field.column);
    }
    bind_picker(st, field);
}

}  // namespace lnk
