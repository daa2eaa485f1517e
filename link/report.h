// The printed report: the "Ready printer" box, the printer-ready check and the
// framed form sent to the printer.
#pragma once
#include <functional>

#include "shell/errors.h"

namespace lnk {

// The Print command.
void print_configuration(shell::State& st);

// Returns 0 once the printer reports ready or the user pressed Esc in the
// not-ready box; the last key tells the two apart.
int PRINT_CHK(shell::State& st);

// Answers a printer that stopped taking the report at site: true to send the
// failed line again. The Print command asks the run-time printer error handler.
using PrinterFault = std::function<bool(const shell::FaultSite& site)>;

// Sends the form, the form feed after it included, from the printer position
// the run has reached. A line the printer does not take goes to fault, and
// the report resumes with that line, on the printer, while fault answers true.
void print_report(shell::State& st, const PrinterFault& fault);

}  // namespace lnk
