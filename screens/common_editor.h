// The common data editor: the repeater-wide settings of the image as a
// light-bar menu of lines in the " Common Data " window.
#pragma once
#include <functional>
#include <string_view>

namespace ui {
struct Ui;
}
namespace core {
struct Session;
struct Settings;
}
namespace screens {

// Data, Common Data: the settings are decoded on opening and written back
// into the image when the menu is left with Esc.
void edit_common(ui::Ui& ui, core::Session& session);

// The help topic of a row of the editor's window for these editions: that of
// its line; row 20's in every edition; empty for a row without a line.
std::string_view common_help_topic(const core::Settings& settings, int row);

// The editor's rule for F1: on its menu (the wait's variable is "COMCHOICE")
// the topic is that of the highlighted row. The editor keeps it in force
// while it runs.
std::function<void()> common_data_topics(ui::Ui& ui, const core::Settings& settings);

}  // namespace screens
