#include "screens/picker.h"

#include <algorithm>

#include "core/data_file.h"
#include "core/dos_name.h"
#include "core/session.h"
#include "platform/letters.h"
#include "ui/beep.h"
#include "ui/dialog.h"
#include "ui/entry_field.h"
#include "ui/keys.h"
#include "ui/navigation.h"
#include "ui/ui.h"
#include "ui/zones.h"

namespace screens {

namespace key = ui::key;

namespace {

constexpr int LIST_TOP = 13;
constexpr int LIST_LEFT = 58;
constexpr int LIST_RIGHT = 69;
constexpr int LIST_ROWS = 7;
constexpr int ARROW_COL = 71;

// The list's frame for n names.
ui::Rect list_frame(int n) { return {12, 56, n <= LIST_ROWS ? LIST_TOP + n : LIST_TOP + LIST_ROWS, 71}; }

// The box of "No Files Found" and what it covers, beside the dialog.
constexpr ui::Rect NO_FILES_COVERED{12, 49, 16, 78};

void no_files(ui::Ui& ui) {
    const ui::Dialog dialog(ui, NO_FILES_COVERED, ui::Zones::KEPT);
    ui.color(&ui::Schemes::SPECIAL3);
    ui::fault_beep(ui);
    ui.windows.BOX({12, 56, 15, 73}, ui.frames.DOUBLE);
    ui.screen.say(13, 58, "No Files Found");
    ui.screen.say(14, 58, "Press any key");
    ui.console.wait_key();
    ui.color(&ui::Schemes::SPECIAL1);
}

// The base of a data-file name as the field takes it: in capitals, so a
// lower-case name from another system comes in as its capitals, which Load
// finds whatever the case on disk.
std::string base_of(std::string_view name) {
    return platform::upper(name.substr(0, name.size() - core::EXT.size()));
}

// The data files the field can name.
std::vector<std::string> loadable_names() {
    std::vector<std::string> names = core::data_file_names();
    std::erase_if(names, [](const std::string& name) { return !core::loadable(base_of(name)); });
    return names;
}

// The list itself: the picked position, or 0 after Esc.
int pick(ui::Ui& ui, const std::vector<std::string>& names) {
    const int n = static_cast<int>(names.size());
    const ui::Rect frame = list_frame(n);
    const ui::Rect list{LIST_TOP, LIST_LEFT, frame.bottom - 1, LIST_RIGHT};
    ui.windows.CURSOR();
    const ui::Dialog dialog(ui, frame.with_shadow(), ui::Zones::OWN);
    ui::standard_zones(ui.mouse, ui::LeftAnywhere::ENTER);
    ui::set_zone(ui.mouse, {key::MOUSE_PICK, platform::BUTTON_LEFT, list});

    ui.color(&ui::Schemes::SPECIAL3);
    ui.windows.BOX(frame, ui.frames.DOUBLE);
    ui.screen.say(12, 60, " Files ");
    if (n > LIST_ROWS) {
        const int last = LIST_TOP + LIST_ROWS - 1;
        ui.screen.say(LIST_TOP, ARROW_COL, "\x1e");
        ui.screen.say(last, ARROW_COL, "\x1f");
        ui::set_zone(ui.mouse, {key::UP, platform::BUTTON_LEFT, {LIST_TOP, ARROW_COL, LIST_TOP, ARROW_COL}});
        ui::set_zone(ui.mouse, {key::DOWN, platform::BUTTON_LEFT, {last, ARROW_COL, last, ARROW_COL}});
    }

    // The hook runs once as soon as the list shows, and shows the pointer.
    ui.console.stuff({key::LIST_START});
    int highlighted_row = 0;
    const ui::PickHook hook = [&](const ui::PickCall& call) {
        highlighted_row = call.row;
        return ui::CHKARROWS(ui.console, ui.timer);
    };
    int picked = ui.console.pick_list(names, {list, 1, 0, hook, "FILE"});
    const int ended = ui.console.last_key();
    // A click names the row it fell on, whichever row is highlighted. A typed
    // code 250 ends the list too, with the pointer anywhere: it stays on a name.
    if (ended == key::MOUSE_PICK)
        picked = std::clamp(picked + ui.mouse.MROW() - (LIST_TOP + highlighted_row), 1, n);

    ui.color(&ui::Schemes::SPECIAL1);
    return ended == key::ESC ? 0 : picked;
}

}  // namespace

void bind_picker(ui::Ui& ui, core::Session& session, NameField& field) {
    const ui::Procedure picker = [&ui, &session, &field] { DIRECTORY(ui, session, field); };
    ui.console.bind(key::F2, picker);
    ui.console.bind(key::MOUSE_PICK, picker);
}

void unbind_picker(ui::Ui& ui) {
    ui.console.unbind(key::F2);
    ui.console.unbind(key::MOUSE_PICK);
}

void DIRECTORY(ui::Ui& ui, core::Session& session, NameField& field) {
    // The picker must not start itself again while it runs.
    unbind_picker(ui);
    const ui::Dialog topic(ui, std::nullopt, ui::Zones::KEPT, "~DIRECTORY");
    const std::vector<std::string> names = loadable_names();
    if (names.empty()) {
        no_files(ui);
        bind_picker(ui, session, field);
        return;
    }
    const int picked = pick(ui, names);
    ui.windows.CURSOR(1);
    if (picked > 0) {
        field.FILE = native::Screen::UNTRIM(base_of(names[static_cast<std::size_t>(picked - 1)]), core::NAME_SIZE);
        // The field takes the new name when the next key reaches it; it shows it now.
        ui.screen.write(field.row, field.column, ui::FieldEditor::show(NameField::PICTURE, field.FILE),
                     ui.screen.color.enhanced);
        ui.screen.set_cursor(field.row, field.column);
    }
    bind_picker(ui, session, field);
}

}  // namespace screens
