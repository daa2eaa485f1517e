/*
 * Narrows the kernel's pid to int so callers need no POSIX types.
 */
#include "platform/process.h"

#include <unistd.h>

namespace platform {

int process_id() { return static_cast<int>(::getpid()); }

}  // namespace platform
