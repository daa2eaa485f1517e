#include "ui/ui.h"

namespace ui {

Ui::Ui(platform::Machine& machine, bool color)
    : pc(machine),
      scr(machine),
      mouse(machine),
      timer(machine, scr),
      COLOR(color),
      schemes(Schemes::chosen(color)),
      frames(FrameSets::make()),
      win(scr, schemes, color),
      con(machine, scr, mouse) {}

}  // namespace ui
