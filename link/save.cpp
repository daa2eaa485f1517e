// Saving the image to a data file under its name.
#include "link/data_file.h"
#include "link/file_commands.h"
#include "link/file_dialog.h"
#include "shell/beep.h"
#include "shell/keys.h"
#include "shell/state.h"

namespace lnk {

namespace key = shell::key;

namespace {

constexpr int NAME_ROW = 10;

// The overwrite question; true when the user answers Y.
bool overwrite(shell::State& st, const std::string& name) {
    st.HELPIDX = "~OVERWRITE";
    shell::warning_beep(st);
    // The caller's zones are kept aside so that clicks during the question reach only the three
    // set below.
    const std::string zones = st.mouse.MT_SAVE();
    st.mouse.MT_CLEAR();
    st.mouse.MT_SET(key::ENTER, platform::BUTTON_LEFT, 0, 0, 24, 79);
    st.mouse.MT_SET(key::ESC, platform::BUTTON_RIGHT, 0, 0, 24, 79);
    // Must be set after the full-screen zones: on_click scans the newest first, so a left click on
    // row 0, columns 73 to 78, gives F1 and not Enter.
    st.mouse.MT_SET(key::F1, platform::BUTTON_LEFT, 0, 73, 0, 78);
    const std::string under = st.win.SAVE(6, 34, 10, 76);
    st.color(&shell::Schemes::SPECIAL6);
    shell::Value answer = "N";
    st.mouse.MHIDE();
    st.win.BOX(6, 43, 9, 71, st.frames.DOUBLE);
    st.scr.say(7, 45, "File: " + file_name(name) + " exists!");
    st.mouse.MUNHIDE();
    st.con.say_get(8, 45, "Overwrite anyway:", answer, "ANSWER", "@!");
    // Set by name, not from a saved value, so the question suits only a caller with this topic.
    st.HELPIDX = "~SAVE FILE";
    st.mouse.MT_CLEAR();
    st.mouse.MT_RESTORE(zones);
    st.color(&shell::Schemes::SPECIAL1);
    st.win.RSTSCR(6, 34, 10, 76, under);
    return answer.text() == "Y";  // Esc brings back the preset "N"
}

}  // namespace

void save_file(shell::State& st) {
    st.HELPIDX = "~SAVE FILE";
    // B_NAME counts from 1 and the array from 0, hence the minus 1.
    std::string name(st.MAP.bytes.begin() + (model::B_NAME - 1), st.MAP.bytes.end());
    FileDialog dialog(st, " File Save ");
    for (;;) {
        if (!dialog.ask(NAME_ROW, name)) {
            dialog.end_names();
            dialog.close();
            return;
        }
        // The question is skipped when the file cannot be opened for reading; a refusal goes back
        // to asking for a name.
        if (!st.files.F_EXIST(file_name(name)) || overwrite(st, name)) break;
    }
    dialog.end_names();
    dialog.show_work("   Saving... ");

    // The image takes its new name and checksum only once the file holds them.
    model::Image saved = st.MAP;
    // UNTRIM fills a short name with spaces but does not cut a long one; the loop takes just the
    // first NAME_SIZE bytes.
    const std::string padded = native::Screen::UNTRIM(name, model::NAME_SIZE);
    for (int i = 0; i < model::NAME_SIZE; ++i)
        saved(model::B_NAME + i) = static_cast<std::uint8_t>(padded[static_cast<std::size_t>(i)]);
    // Follows the name so that the sum is taken from an image already holding it.
    saved(model::B_CHECKSUM) = model::CHECKSUM(saved);
    switch (write_data_file(st.files, file_name(name), saved)) {
    case FileResult::OPEN_FAILED: dialog.problem("Problem opening file: ", name); return;
    case FileResult::IO_FAILED: dialog.problem("Problem writing file: ", name); return;
    case FileResult::OK: break;
    }
    st.MAP = saved;
    st.con.wait_key(1.0);
    st.SAVED = true;
    dialog.close();
}

}  // namespace lnk
