/*
 * Ties the program state to one machine. Members are built in declaration order, so the screen,
 * schemes and mouse exist before the windows and console that take them.
 */
#include "shell/state.h"

namespace shell {

State::State(platform::Machine& machine, bool color)
    : pc(machine),
      scr(machine),
      mouse(machine),
      timer(machine, scr),
      COLOR(color),
      schemes(Schemes::chosen(color)),
      frames(FrameSets::make()),
      win(scr, schemes, color),
      con(machine, scr, mouse),
      port(&machine) {}

TitleBar State::title() {
    return {settings.PC_WQZ == 1, run.FIRST_IF, HELP, mouse.ISMOUSE()};
}

}  // namespace shell
