/*
 * Turns a caught exception into a one-line report on the screen and then either asks for a retry
 * or ends the program. report_fault picks a handler by the fault's kind, or through a table for
 * standard exceptions, and each handler reports before it does anything else. Handlers that can
 * retry return true on "Y"; every other way out is a thrown ProgramEnd, so a caller sees a return
 * only when the operation is to be repeated.
 */
#include "ui/errors.h"

#include <array>
#include <cstdlib>
#include <new>

#include "ui/ui.h"

namespace ui {

namespace {

constexpr int RETRY_COL = 65;

// Screen output is never sent to the printer (the report writes to the
// printer device itself), so the report always lands on the screen.
void report(Ui& ui, const FaultSite& site, std::string_view details) {
    // The whole row is cleared first, since a shorter report would leave the tail of an earlier
    // text beside it.
    ui.screen.clear(REPORT_ROW, 0, REPORT_ROW, ui.screen.columns - 1);
    ui.screen.say(REPORT_ROW, 0, "Proc " + site.procedure + " line " + std::to_string(site.line) + ", " + std::string(details));
}

// Undoes what start-up installed; the settings file is not written, and the
// screen stays as it is, with the report.
[[noreturn]] void end_program(Ui& ui) {
    // The throw comes last because nothing after it would run; the clock is undone only when it is
    // on.
    ui.mouse.MRESET();
    ui.timer.REST_TIMER();
    ui.windows.CURSOR(1);
    if (ui.CLOCK) ui.timer.UN_CLOCK();
    throw ProgramEnd{EXIT_FAILURE};
}

// The prompt shares the row with the report, so it must be drawn after it and covers report text
// from column 65 on. Other keys are ignored until Y or N comes.
bool retry_or_end(Ui& ui) {
    ui.screen.say_prompt(REPORT_ROW, RETRY_COL, "Retry? (Y/N)");
    for (;;) {
        switch (ui.console.wait_key()) {
        case 'Y':
        case 'y':
            // The title bar stays blank until the screen is next repainted.
            ui.screen.clear(REPORT_ROW, 0, REPORT_ROW, ui.screen.columns - 1);
            return true;
        case 'N':
        case 'n': end_program(ui);
        default: break;
        }
    }
}

// The cases without a return do not fall through: their handlers always throw. MISC leaves the
// switch for the call at the end.
bool handle(Ui& ui, FaultKind kind, const FaultSite& site, std::string_view description, std::string_view name) {
    switch (kind) {
    case FaultKind::EXPR: EXPR_ERROR(ui, site, description);
    case FaultKind::UNDEF: UNDEF_ERROR(ui, site, description, name);
    case FaultKind::OPEN: return OPEN_ERROR(ui, site, description, name);
    case FaultKind::DB: DB_ERROR(ui, site, description);
    case FaultKind::PRINT: return PRINT_ERROR(ui, site);
    case FaultKind::MISC: break;
    }
    MISC_ERROR(ui, site, description);
}

// The cast also matches classes derived from E. Each instance is a plain function, so the table
// can hold its address.
template <class E>
bool is(const std::exception& e) {
    return dynamic_cast<const E*>(&e) != nullptr;
}

// Standard exceptions named as the program's faults; any other goes to
// MISC_ERROR with its own text.
struct StandardFault {
    bool (*matches)(const std::exception&);
    FaultKind kind;
    std::string_view description;
};
// The first match wins. None of these four types derives from another, so their order is free, but
// a common base such as std::logic_error would have to come after them.
constexpr std::array<StandardFault, 4> STANDARD_FAULTS{{
    {is<std::bad_alloc>, FaultKind::MISC, "out of memory"},
    {is<std::out_of_range>, FaultKind::EXPR, "subscript range"},
    {is<std::invalid_argument>, FaultKind::EXPR, "type mismatch"},
    {is<std::domain_error>, FaultKind::EXPR, "type mismatch"},
}};

}  // namespace

FaultSite FaultSite::here(const SourceLocation& where) {
    return {procedure_name(where.function_name()), static_cast<int>(where.line())};
}

std::string procedure_name(std::string_view signature) {
    // The parameter list is the first "(" that does not open "(anonymous namespace)".
    std::size_t open = signature.find('(');
    while (open != std::string_view::npos && signature.substr(open + 1).starts_with("anonymous"))
        open = signature.find('(', open + 1);
    // In "void ui::(anonymous namespace)::report(ui::Ui&)" the cut at the parameter list, then at
    // the last blank, leaves "namespace)::report", and the last "::" leaves "report". A bare name
    // passes through unchanged.
    std::string_view name = signature.substr(0, open);
    if (const std::size_t space = name.rfind(' '); space != std::string_view::npos) name.remove_prefix(space + 1);
    if (const std::size_t scope = name.rfind("::"); scope != std::string_view::npos) name.remove_prefix(scope + 2);
    return std::string(name);
}

void raise_fault(FaultKind kind, std::string_view description, std::string_view name,
                 const SourceLocation& where) {
    // The location is handed on explicitly; the default argument of here() would name raise_fault
    // itself instead of its caller.
    throw Fault(kind, description, name, FaultSite::here(where));
}

void EXPR_ERROR(Ui& ui, const FaultSite& site, std::string_view description) {
    report(ui, site, description);
    end_program(ui);
}

void UNDEF_ERROR(Ui& ui, const FaultSite& site, std::string_view description, std::string_view name) {
    report(ui, site, std::string(description) + " " + std::string(name));
    end_program(ui);
}

void MISC_ERROR(Ui& ui, const FaultSite& site, std::string_view description) {
    report(ui, site, description);
    end_program(ui);
}

bool OPEN_ERROR(Ui& ui, const FaultSite& site, std::string_view description, std::string_view file) {
    report(ui, site,
           std::string(description) + " " + std::string(file) + " (" + std::to_string(ui.files.last_error()) + ")");
    return retry_or_end(ui);
}

void DB_ERROR(Ui& ui, const FaultSite& site, std::string_view description) {
    report(ui, site, description);
    end_program(ui);
}

bool PRINT_ERROR(Ui& ui, const FaultSite& site) {
    report(ui, site, "printer not ready");
    return retry_or_end(ui);
}

bool report_fault(Ui& ui, const std::exception& fault) {
    // A Fault is tried first because it carries its own site and name; in the table it would match
    // nothing and end up in MISC_ERROR.
    if (const auto* own = dynamic_cast<const Fault*>(&fault))
        return handle(ui, own->kind, own->site, own->what(), own->name);
    const FaultSite unknown{"MAIN", 0};
    for (const StandardFault& s : STANDARD_FAULTS)
        if (s.matches(fault)) return handle(ui, s.kind, unknown, s.description, {});
    MISC_ERROR(ui, unknown, fault.what());
}

}  // namespace ui
