#include "shell/errors.h"

#include <array>
#include <cstdlib>
#include <new>

#include "platform/headless.h"
#include "shell/state.h"

namespace shell {

namespace {

constexpr int RETRY_COL = 65;

// Screen output is never sent to the printer (the report writes to the
// printer device itself), so the report always lands on the screen.
void report(State& st, const FaultSite& site, std::string_view details) {
    st.scr.clear(REPORT_ROW, 0, REPORT_ROW, st.scr.columns - 1);
    st.scr.say(REPORT_ROW, 0, "Proc " + site.procedure + " line " + std::to_string(site.line) + ", " + std::string(details));
}

// Undoes what start-up installed; the settings file is not written, and the
// screen stays as it is, with the report.
[[noreturn]] void end_program(State& st) {
    st.mouse.MRESET();
    st.timer.REST_TIMER();
    st.win.CURSOR(1);
    if (st.CLOCK) st.timer.UN_CLOCK();
    throw ProgramEnd{EXIT_FAILURE};
}

bool retry_or_end(State& st) {
    st.scr.say_prompt(REPORT_ROW, RETRY_COL, "Retry? (Y/N)");
    for (;;) {
        switch (st.con.wait_key()) {
        case 'Y':
        case 'y':
            // The title bar stays blank until the screen is next repainted.
            st.scr.clear(REPORT_ROW, 0, REPORT_ROW, st.scr.columns - 1);
            return true;
        case 'N':
        case 'n': end_program(st);
        default: break;
        }
    }
}

bool handle(State& st, FaultKind kind, const FaultSite& site, std::string_view description, std::string_view name) {
    switch (kind) {
    case FaultKind::EXPR: EXPR_ERROR(st, site, description);
    case FaultKind::UNDEF: UNDEF_ERROR(st, site, description, name);
    case FaultKind::OPEN: return OPEN_ERROR(st, site, description, name);
    case FaultKind::DB: DB_ERROR(st, site, description);
    case FaultKind::PRINT: return PRINT_ERROR(st, site);
    case FaultKind::MISC: break;
    }
    MISC_ERROR(st, site, description);
}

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
    std::string_view name = signature.substr(0, open);
    if (const std::size_t space = name.rfind(' '); space != std::string_view::npos) name.remove_prefix(space + 1);
    if (const std::size_t scope = name.rfind("::"); scope != std::string_view::npos) name.remove_prefix(scope + 2);
    return std::string(name);
}

void raise_fault(FaultKind kind, std::string_view description, std::string_view name,
                 const SourceLocation& where) {
    throw Fault(kind, description, name, FaultSite::here(where));
}

void EXPR_ERROR(State& st, const FaultSite& site, std::string_view description) {
    report(st, site, description);
    end_program(st);
}

void UNDEF_ERROR(State& st, const FaultSite& site, std::string_view description, std::string_view name) {
    report(st, site, std::string(description) + " " + std::string(name));
    end_program(st);
}

void MISC_ERROR(State& st, const FaultSite& site, std::string_view description) {
    report(st, site, description);
    end_program(st);
}

bool OPEN_ERROR(State& st, const FaultSite& site, std::string_view description, std::string_view file) {
    report(st, site,
           std::string(description) + " " + std::string(file) + " (" + std::to_string(st.files.last_error()) + ")");
    return retry_or_end(st);
}

void DB_ERROR(State& st, const FaultSite& site, std::string_view description) {
    report(st, site, description);
    end_program(st);
}

bool PRINT_ERROR(State& st, const FaultSite& site) {
    report(st, site, "printer not ready");
    return retry_or_end(st);
}

bool report_fault(State& st, const std::exception& fault) {
    if (const auto* own = dynamic_cast<const Fault*>(&fault))
        return handle(st, own->kind, own->site, own->what(), own->name);
    const FaultSite unknown{"MAIN", 0};
    for (const StandardFault& s : STANDARD_FAULTS)
        if (s.matches(fault)) return handle(st, s.kind, unknown, s.description, {});
    MISC_ERROR(st, unknown, fault.what());
}

void with_fault_handlers(State& st, const std::function<void()>& operation) {
    for (;;) {
        try {
            operation();
            return;
        } catch (const platform::ScriptExhausted&) {
            throw;  // a test script running dry is not a fault of the program
        } catch (const std::exception& e) {
            if (!report_fault(st, e)) return;
        }
    }
}

}  // namespace shell
