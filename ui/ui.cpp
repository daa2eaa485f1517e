/*
 * Builds Ui's members in declaration order, so screen, mouse and schemes exist before timer,
 * windows and console take them.
 */
#include "ui/ui.h"

namespace ui {

Ui::Ui(platform::Machine& machine, bool color)
    : machine(machine),
      screen(machine),
      mouse(machine),
      timer(machine, screen),
      COLOR(color),
      schemes(Schemes::chosen(color)),
      frames(FrameSets::make()),
      windows(screen, schemes, color),
      console(machine, screen, mouse) {}

}  // namespace ui
