// The file picker of the Load and Save dialogs: a framed list of the data files
// of the current directory, run from the name field through F2 or a click on
// the dialog's "F2: Directory" box.
#pragma once
#include <string_view>

#include "screens/screen.h"
#include "ui/console_value.h"

namespace screens {

// The dialog's name field, which the picker changes while it is being edited.
struct NameField {
    static constexpr std::string_view PICTURE = "@!K";
    ui::Value FILE;  // the field's variable
    int row = 0;        // where the field stands
    int column = 0;
};

// Binds F2 and the click code 250 to the picker for the field.
void bind_picker(ui::Ui& ui, core::Session& session, NameField& field);
void unbind_picker(ui::Ui& ui);

// Lists the data files the field can name, so that every name listed loads:
// those whose base, in capitals, has at most 8 characters and passes DOS_NAME.
// A picked name's base in capitals becomes the field's FILE (padded to 8
// characters), and the field shows it at once.
void DIRECTORY(ui::Ui& ui, core::Session& session, NameField& field);

}  // namespace screens
