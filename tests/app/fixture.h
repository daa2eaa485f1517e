// The program's screens on the headless terminal.
#pragma once
#include "platform/headless.h"
#include "tests/support/program_rig.h"

namespace apptest {

template <class Terminal>
using AppOn = support::ProgramRig<Terminal>;

class App : public support::ProgramRig<platform::Headless> {
protected:
    using ProgramRig::ProgramRig;
};

}  // namespace apptest
