// The commands on serial lines: receive, send and verify run one job on one
// port, fleet a plan of them at once.
#pragma once
#include <ostream>

#include "tools/image/cli.h"
#include "tools/image/options.h"

namespace platform {
class Machine;
}

namespace image_tool {

int receive_main(const cli::Call& call);
int send_main(const cli::Call& call);
int verify_main(const cli::Call& call);
int fleet_main(const cli::Call& call);

// One command's job, its port's waits on machine's pump when one is given
// (a test's fake clock); its exit status.
int run_single(const OnlineCommand& cmd, std::ostream& out, std::ostream& err, platform::Machine* machine = nullptr);

}  // namespace image_tool
