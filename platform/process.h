// The running process as others see it.
#pragma once

namespace platform {

int process_id();

}  // namespace platform
