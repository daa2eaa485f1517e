#include "tools/image/commands.h"

namespace image_tool {

int run_dump(const DumpCommand&, std::ostream&, std::ostream& err) { err << "dump: not yet\n"; return 1; }
int run_build(const BuildCommand&, std::ostream&, std::ostream& err) { err << "build: not yet\n"; return 1; }

}  // namespace image_tool
