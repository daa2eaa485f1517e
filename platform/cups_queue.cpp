#include "platform/cups_queue.h"

#include <cups/cups.h>
#include <memory>
#include <string_view>

namespace platform {

namespace {

constexpr std::string_view PREFIX = "cups:";
constexpr std::string_view STOPPED = "5";  // printer-state of a disabled queue

struct DestFree {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;

// The queue as the server describes it; the empty name is the default destination.
Dest find(const std::string& queue) {
    return Dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(), nullptr));
}

std::string_view option(const cups_dest_t& dest, const char* name) {
    const char* value = cupsGetOption(name, dest.num_options, dest.options);
    return value != nullptr ? value : "";
}

}  // namespace

std::optional<std::string> cups_queue_of(std::string_view printer) {
    if (!printer.starts_with(PREFIX)) return std::nullopt;
    return std::string(printer.substr(PREFIX.size()));
}

bool cups_queue_ready(const std::string& queue) {
    const Dest dest = find(queue);
    return dest && option(*dest, "printer-state") != STOPPED &&
           option(*dest, "printer-is-accepting-jobs") == "true";
}

bool cups_print_text(const std::string& queue, std::string_view title, std::string_view utf8) {
    const Dest dest = find(queue);
    if (!dest) return false;
    const std::string name(title);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, dest->name, name.c_str(), 0, nullptr);
    if (job == 0) return false;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, dest->name, job, name.c_str(), CUPS_FORMAT_TEXT, 1) != HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, utf8.data(), utf8.size()) != HTTP_STATUS_CONTINUE) {
        // A job left without its document would hold the queue.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name);
        cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, job, 0);
        return false;
    }
    return cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name) == IPP_STATUS_OK;
}

}  // namespace platform
