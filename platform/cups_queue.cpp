/*
 * Prints to a CUPS queue through function pointers resolved from libcups on first use.
 * cups_queue_of picks the queue out of a printer name; cups_queue_ready and cups_print_text then
 * each fetch the table from cups(), look the destination up afresh and free it on return. Printing
 * creates the job, then starts, writes and finishes its one document, in that order; when starting
 * or writing fails, the job is cancelled.
 */
#include "platform/cups_queue.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <memory>
#include <string_view>

namespace platform {

namespace {

constexpr std::string_view PREFIX = "cups:";
constexpr std::string_view STOPPED = "5";  // printer-state of a disabled queue

// libcups and the thirty libraries behind it are loaded only when a report
// goes to a queue: linked in, they cost every start-up of the program 5 ms
// and 4 MB. Without libcups no queue is ready.
struct Cups {
    // decltype only reads the signatures from the header, so these fields create no link-time
    // reference to libcups.
    decltype(&::cupsGetNamedDest) get_named_dest = nullptr;
    decltype(&::cupsFreeDests) free_dests = nullptr;
    decltype(&::cupsGetOption) get_option = nullptr;
    decltype(&::cupsCreateJob) create_job = nullptr;
    decltype(&::cupsStartDocument) start_document = nullptr;
    decltype(&::cupsWriteRequestData) write_request_data = nullptr;
    decltype(&::cupsFinishDocument) finish_document = nullptr;
    decltype(&::cupsCancelJob2) cancel_job = nullptr;
};

template <class F>
bool take(void* library, const char* name, F& f) {
    f = reinterpret_cast<F>(::dlsym(library, name));
    return f != nullptr;
}

const Cups* cups() {
    // Runs once, on the first call; a failed load is kept as null too, so it is not tried again.
    // The library is never closed, which keeps the pointers valid.
    static const std::unique_ptr<Cups> loaded = [] {
        void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return std::unique_ptr<Cups>();
        auto c = std::make_unique<Cups>();
        const bool all = take(library, "cupsGetNamedDest", c->get_named_dest) && take(library, "cupsFreeDests", c->free_dests) &&
                         take(library, "cupsGetOption", c->get_option) && take(library, "cupsCreateJob", c->create_job) &&
                         take(library, "cupsStartDocument", c->start_document) &&
                         take(library, "cupsWriteRequestData", c->write_request_data) &&
                         take(library, "cupsFinishDocument", c->finish_document) &&
                         take(library, "cupsCancelJob2", c->cancel_job);
        // The table is handed out whole or not at all, so callers test the table and no single
        // pointer.
        return all ? std::move(c) : std::unique_ptr<Cups>();
    }();
    return loaded.get();
}

struct DestFree {
    void operator()(cups_dest_t* dest) const { cups()->free_dests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;

// The queue as the server describes it; the empty name is the default destination.
Dest find(const Cups& c, const std::string& queue) {
    return Dest(c.get_named_dest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(), nullptr));
}

// A missing option reads as "": a queue without printer-state does not count as stopped, but one
// without printer-is-accepting-jobs is not ready. The view points into dest's options and must not
// outlive it.
std::string_view option(const Cups& c, const cups_dest_t& dest, const char* name) {
    const char* value = c.get_option(name, dest.num_options, dest.options);
    return value != nullptr ? value : "";
}

}  // namespace

std::optional<std::string> cups_queue_of(std::string_view printer) {
    if (!printer.starts_with(PREFIX)) return std::nullopt;
    return std::string(printer.substr(PREFIX.size()));
}

bool cups_queue_ready(const std::string& queue) {
    const Cups* c = cups();
    if (c == nullptr) return false;
    const Dest dest = find(*c, queue);
    return dest && option(*c, *dest, "printer-state") != STOPPED &&
           option(*c, *dest, "printer-is-accepting-jobs") == "true";
}

bool cups_print_text(const std::string& queue, std::string_view title, std::string_view utf8) {
    const Cups* c = cups();
    if (c == nullptr) return false;
    const Dest dest = find(*c, queue);
    if (!dest) return false;
    const std::string name(title);
    // dest->name is the real name even when queue is empty. A result of 0 means no job was made,
    // so there is nothing to cancel.
    const int job = c->create_job(CUPS_HTTP_DEFAULT, dest->name, name.c_str(), 0, nullptr);
    if (job == 0) return false;
    if (c->start_document(CUPS_HTTP_DEFAULT, dest->name, job, name.c_str(), CUPS_FORMAT_TEXT, 1) != HTTP_STATUS_CONTINUE ||
        c->write_request_data(CUPS_HTTP_DEFAULT, utf8.data(), utf8.size()) != HTTP_STATUS_CONTINUE) {
        // A job left without its document would hold the queue.
        c->finish_document(CUPS_HTTP_DEFAULT, dest->name);
        c->cancel_job(CUPS_HTTP_DEFAULT, dest->name, job, 0);
        return false;
    }
    return c->finish_document(CUPS_HTTP_DEFAULT, dest->name) == IPP_STATUS_OK;
}

}  // namespace platform
