// The File pull-down's commands: MCHOICE 1 load, 2 save, 4 print.
#pragma once

namespace ui {
struct Ui;
}
namespace core {
struct Session;
}
namespace screens {
void FILE(ui::Ui& ui, core::Session& session);
}  // namespace screens
