// The printed report: the "Ready printer" box, the printer-ready check and the
// framed form sent to the printer.
#pragma once
#include <functional>

#include "screens/screen.h"
#include "ui/errors.h"

namespace screens {

// The Print command.
void print_configuration(ui::Ui& ui, core::Session& session);

// Returns 0 once the printer reports ready or the user pressed Esc in the
// not-ready box; the last key tells the two apart.
int PRINT_CHK(ui::Ui& ui, core::Session& session);

// Answers a printer that stopped taking the report at site: true to send the
// failed line again. The Print command asks the run-time printer error handler.
using PrinterFault = std::function<bool(const ui::FaultSite& site)>;

// Sends the form, the form feed after it included, from the printer position
// the run has reached. A line the printer does not take goes to fault, and
// the report resumes with that line, on the printer, while fault answers true;
// a print queue that does not take the finished job goes to fault the same way.
void print_report(ui::Ui& ui, core::Session& session, const PrinterFault& fault);

}  // namespace screens
