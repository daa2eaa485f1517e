// Saving the image to a data file under its name.
#include "core/data_file.h"
#include "core/session.h"
#include "platform/files.h"
#include "screens/file_commands.h"
#include "screens/file_dialog.h"
#include "screens/questions.h"
#include "ui/ui.h"
#include "ui/yes_no.h"

namespace screens {

namespace {

constexpr int NAME_ROW = 10;

// The overwrite question; true when the user answers Y.
bool overwrite(ui::Ui& ui, const std::string& name) {
    return ui::ask_yes_no(ui, question(Question::OVERWRITE), "File: " + file_name(name) + " exists!");
}

}  // namespace

void save_file(ui::Ui& ui, core::Session& session) {
    ui.HELPIDX = "~SAVE FILE";
    std::string name(session.MAP.bytes.begin() + (core::B_NAME - 1), session.MAP.bytes.end());
    FileDialog dialog(ui, session, " File Save ");
    for (;;) {
        if (!dialog.ask(NAME_ROW, name)) {
            dialog.end_names();
            dialog.close();
            return;
        }
        // Whatever has the name, even a file nobody may read, is asked about.
        if (!platform::name_exists(file_name(name)) || overwrite(ui, name)) break;
    }
    dialog.end_names();
    dialog.show_work("   Saving... ");

    // The image takes its new name and checksum only once the file holds them.
    core::Image saved = session.MAP;
    core::write_name(saved, name, core::NamePad::BLANK);
    saved(core::B_CHECKSUM) = core::CHECKSUM(saved);
    switch (core::write_data_file(file_name(name), saved)) {
    case core::FileResult::OPEN_FAILED: dialog.problem("Problem opening file: ", name); return;
    case core::FileResult::IO_FAILED: dialog.problem("Problem writing file: ", name); return;
    case core::FileResult::OK: break;
    }
    session.MAP = saved;
    ui.console.wait_key(1.0);
    session.SAVED = true;
    dialog.close();
}

}  // namespace screens
