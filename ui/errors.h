// Faults the program's own logic does not handle: each is reported on the top
// row; a file that cannot be opened and the printer may be retried, every
// other fault ends the program. A fault in the code reaches the handlers as a
// Fault (or a standard exception) through report_fault.
#pragma once
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace ui {

struct Ui;

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// For a standard library without std::source_location (clang 14 on libstdc++):
// the compiler's own builtins give the procedure (its bare name) and the line.
struct SourceLocation {
    static constexpr SourceLocation current(const char* function = __builtin_FUNCTION(),
                                            unsigned line = __builtin_LINE()) noexcept {
        return {function, line};
    }
    constexpr const char* function_name() const noexcept { return function_; }
    constexpr unsigned line() const noexcept { return line_; }
    const char* function_;
    unsigned line_;
};
#endif

// Every fault is reported on this row.
constexpr int REPORT_ROW = 0;

// Where a fault arose: the procedure and its source line.
struct FaultSite {
    std::string procedure;
    int line = 0;
    static FaultSite here(const SourceLocation& where = SourceLocation::current());
};

// The bare procedure name in a compiler's function signature:
// "void screens::FILE(ui::Ui&, core::Session&)" gives "FILE"; a lambda gives the procedure it is in.
std::string procedure_name(std::string_view signature);

enum class FaultKind { EXPR, UNDEF, MISC, OPEN, DB, PRINT };

// A fault raised by the program's code; what() is the description.
class Fault : public std::runtime_error {
public:
    Fault(FaultKind kind, std::string_view description, std::string_view name, FaultSite site)
        : std::runtime_error(std::string(description)), kind(kind), name(name), site(std::move(site)) {}
    FaultKind kind;
    std::string name;  // the undefined name, or the file that cannot be opened
    FaultSite site;
};

[[noreturn]] void raise_fault(FaultKind kind, std::string_view description, std::string_view name = {},
                              const SourceLocation& where = SourceLocation::current());

// Thrown to end the program once the mouse, timer and clock are undone; main
// catches it after restoring the terminal. The screen keeps the report.
struct ProgramEnd {
    int status;
};

// The handlers. Those that can retry answer true for "try the operation again";
// the others, and a retry refused, end the program by throwing ProgramEnd.
[[noreturn]] void EXPR_ERROR(Ui& ui, const FaultSite& site, std::string_view description);
[[noreturn]] void UNDEF_ERROR(Ui& ui, const FaultSite& site, std::string_view description,
                              std::string_view name);
[[noreturn]] void MISC_ERROR(Ui& ui, const FaultSite& site, std::string_view description);
// The operating system's error number is the last file error.
bool OPEN_ERROR(Ui& ui, const FaultSite& site, std::string_view description, std::string_view file);
[[noreturn]] void DB_ERROR(Ui& ui, const FaultSite& site, std::string_view description);
bool PRINT_ERROR(Ui& ui, const FaultSite& site);

// Hands a caught exception to its handler: a Fault to the one of its kind, a
// standard exception to the handler of its kind of fault, raised in "MAIN" at
// line 0. Returns true when the failed operation is to be tried again.
bool report_fault(Ui& ui, const std::exception& fault);

}  // namespace ui
