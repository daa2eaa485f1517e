#include "link/report.h"

#include "shell/state.h"

namespace lnk {

// To be the run-time printer error handler's answer once the handlers are in;
// until then a printer fault abandons the report.
bool printer_fault(shell::State&) { return false; }

}  // namespace lnk
