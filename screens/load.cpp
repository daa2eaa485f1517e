// Loading a data file into the image.
#include "core/data_file.h"
#include "core/rules_common.h"
#include "core/session.h"
#include "screens/file_commands.h"
#include "screens/file_dialog.h"
#include "screens/questions.h"
#include "ui/beep.h"
#include "ui/keys.h"
#include "ui/ui.h"
#include "ui/yes_no.h"

namespace screens {

namespace {

constexpr int NAME_ROW = 11;

// Leaves the dialog open: the message goes on row 24 and is cleared after a key, then SPECIAL1 is
// set again because the caller returns straight to the name field.
void not_found(ui::Ui& ui, const std::string& name) {
    ui::warning_beep(ui);
    ui.color(&ui::Schemes::NORMAL);
    ui.screen.say(24, 11, "File: " + file_name(name) + " not found...press any key to continue...");
    ui.console.wait_key();
    ui.screen.clear(24, 11, 24, 79);
    ui.color(&ui::Schemes::SPECIAL1);
}

}  // namespace

void load_file(ui::Ui& ui, core::Session& session) {
    ui.HELPIDX = "~LOAD FILE";
    FileDialog dialog(ui, session, " Load File ");
    // Declared outside the loop, so after a miss the field comes up again with the name just
    // tried.
    std::string name;
    std::optional<std::string> path;
    for (;;) {
        if (!dialog.ask(NAME_ROW, name)) {
            dialog.end_names();
            dialog.close();
            return;
        }
        path = core::find_data_file(file_name(name));
        if (path) break;
        not_found(ui, name);
    }
    // Unbound before the question below, or F2 there would still start the picker.
    dialog.end_names();
    if (!session.SAVED && !ui::ask_yes_no(ui, question(Question::LOAD_UNSAVED))) {
        dialog.close();
        return;
    }
    dialog.show_work("  Loading... ");

    // A short or unreadable file must not become the image: it is read aside first.
    const core::DataFileRead read = core::read_data_file(*path, platform::Access::READ_WRITE);
    // On both failures problem() closes the dialog itself, and MAP and SAVED keep their values.
    switch (read.result) {
    case core::FileResult::OPEN_FAILED: dialog.problem("Problem opening file: ", name); return;
    case core::FileResult::IO_FAILED: dialog.problem("Problem reading file: ", name); return;
    case core::FileResult::OK: break;
    }
    session.MAP = read.image;
    // Must follow the assignment of MAP and precede the mark, which reads FIRST_IF from
    // session.run.
    core::BAND_FROM_IMAGE(session.MAP, session.run);
    ui.windows.CURSOR();
    ui.windows.first_if_mark(core::first_if_mark(session.run.FIRST_IF));
    ui.console.wait_key(1.0);  // "  Loading... " stays in sight meanwhile
    dialog.close();
    // Memory now matches the file, so another Load asks nothing until an edit clears SAVED.
    session.SAVED = true;
}

}  // namespace screens
