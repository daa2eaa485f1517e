// A CUPS print queue as the printer: QBT610_PRINTER "cups:NAME", or "cups:"
// for the server's default destination. The queue is asked for its state, and
// takes a report as one plain-text job. Every call to the server is bounded
// in time and in what it reads, runs beside the machine's pump, and never asks
// for a password: a queue that wants one is not ready.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Machine;

// The queue a printer name asks for ("" for the default destination), or none
// when the name is a device or a file.
std::optional<std::string> cups_queue_of(std::string_view printer);

// Whether the queue exists, is enabled and accepts jobs.
bool cups_queue_ready(const std::string& queue, Machine* machine);

// Gives the queue one text job holding the UTF-8 text; true only once the
// server has said it holds the job.
bool cups_print_text(const std::string& queue, std::string_view title, std::string_view utf8, Machine* machine);

}  // namespace platform
