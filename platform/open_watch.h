// Opens of one file by any process, shown as a readable descriptor: the
// emulator sleeps while no program holds its line, instead of looking again
// and again, and wakes the moment one opens it.
#pragma once
#include <string>

namespace platform {

class OpenWatch {
public:
    // Watches path from now on; fd() is -1 when the system cannot watch it.
    explicit OpenWatch(const std::string& path);
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    int fd() const { return fd_; }  // readable once the file has been opened since the last forget()
    // The opens seen so far are let go, so the next wait sleeps until a new one.
    void forget();

private:
    int fd_ = -1;
};

}  // namespace platform
