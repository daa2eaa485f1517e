// qbt610-image backups: the images the serial commands keep (core/backups.h),
// listed by repeater with what each is, newest first, and pruned by age only when asked.
#pragma once
#include "tools/image/cli.h"

namespace image_tool {

// qbt610-image backups [--backup-dir DIR] [--prune DAYS [--force]]
int backups_main(const cli::Call& call);

}  // namespace image_tool
