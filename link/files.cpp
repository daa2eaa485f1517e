/*
 * Maps the menu choice in MCHOICE to its command; 3 and unknown values do nothing.
 */
#include "link/files.h"

#include "link/file_commands.h"
#include "link/report.h"
#include "shell/state.h"

namespace lnk {

void FILE(shell::State& st) {
    switch (st.MCHOICE) {
    case 1: load_file(st); break;
    case 2: save_file(st); break;
    case 4: print_configuration(st); break;
    default: break;
    }
}

}  // namespace lnk
