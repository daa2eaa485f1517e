// The lock files serial ports carry, as terminal programs (minicom, cu) keep
// them: LCK..NAME in a lock folder, NAME the device node's own name, holding
// the owner's pid as ten ASCII bytes and a line end. They keep out programs
// that take no flock and ones run by root, whom TIOCEXCL does not stop.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/serial_ports.h"

namespace platform {

// A lock kept by a process that is still there.
struct PortLock {
    std::string file;
    PortHolder holder;  // pid 0 when the file cannot be read: whose it is is unknown
};

// "LCK..ttyUSB0" for the node a device path leads to.
std::string lock_name(const std::string& device_path);

// The lock on the node called name kept by another live process, in any of
// the folders. A lock whose pid is gone, is no number, or was taken over by a
// process born after the file was written, is stale and keeps no one out.
std::optional<PortLock> live_lock(const std::string& name, const std::vector<std::string>& folders,
                                  const std::string& proc_root = "/proc");

// Takes the lock for this process: refused with the live one of another, else
// made in the first folder that takes it, a stale one put aside; file is ""
// where no folder takes it (none writable), which is no refusal.
struct TakenLock {
    std::string file;
    std::optional<PortLock> refused;
};
TakenLock take_lock(const std::string& name, const std::vector<std::string>& folders);

}  // namespace platform
