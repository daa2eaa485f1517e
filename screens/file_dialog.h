// The frame Load and Save share: hot zones, the framed box with its title and
// the "F2: Directory" box, the name field with the picker bound to F2, and the
// ways out.
#pragma once
#include <string>
#include <string_view>

#include "screens/picker.h"
#include "screens/screen.h"
#include "ui/dialog.h"

namespace screens {

class FileDialog {
public:
    // Declares the hot zones, saves the area, draws the box with title and binds the picker.
    FileDialog(ui::Ui& ui, core::Session& session, std::string_view title);
    ~FileDialog() { end_names(); }  // the bindings must not outlive the field's variable
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // Asks for the name on row, the field showing name padded to 8 positions;
    // false after Esc. name becomes the entry, trimmed of blanks on both sides.
    bool ask(int row, std::string& name);
    // After the name loop: the picker is no longer bound.
    void end_names();
    // A message on row 24 that waits for a key, then close().
    void problem(std::string_view what, const std::string& name);
    // Cursor off, hot zones cleared, the area restored, colour NORMAL.
    void close();
    // "  Loading... " or "   Saving... " over the F2 box.
    void show_work(std::string_view text);

private:
    ui::Ui& ui_;
    core::Session& session_;
    ui::Dialog dialog_;
    NameField field_;
};

// The file name the messages show and the disk holds: the base name and ".QB6".
std::string file_name(const std::string& name);

}  // namespace screens
