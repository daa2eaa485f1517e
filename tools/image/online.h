// The commands on serial lines: receive, send and verify run one job on one
// port, fleet a plan of them at once.
#pragma once
#include "tools/image/cli.h"

namespace image_tool {

int receive_main(const cli::Call& call);
int send_main(const cli::Call& call);
int verify_main(const cli::Call& call);
int fleet_main(const cli::Call& call);

}  // namespace image_tool
