// The printed report: the "Ready printer" box, the printer-ready check and the
// framed form sent to the printer.
#pragma once
#include <functional>

namespace shell {
struct State;
}

namespace lnk {

// The Print command.
void print_configuration(shell::State& st);

// Returns 0 once the printer reports ready or the user pressed Esc in the
// not-ready box; the last key tells the two apart.
int PRINT_CHK(shell::State& st);

// Answers a printer that stopped taking the report: true to send the failed
// line again.
using PrinterFault = std::function<bool()>;

// Sends the form, the form feed after it included, from the printer position
// the run has reached. A line the printer does not take goes to fault, and
// the report resumes with that line while fault answers true.
void print_report(shell::State& st, const PrinterFault& fault);

// The answer of the run-time printer error handler.
bool printer_fault(shell::State& st);

}  // namespace lnk
