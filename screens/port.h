// The notice that the serial port of the transfer cannot be had, at start-up
// and after the port change.
#pragma once
#include "screens/screen.h"

namespace screens {

// The fault tone and the notice naming PC_COM, then the background repainted
// under the box.
void report_port_failure(ui::Ui& ui, const core::Session& session);

}  // namespace screens
