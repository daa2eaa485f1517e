// Progress goes out through a thread of its own, so that no exchange ever
// waits for the terminal: the lines' threads change the state under a short
// lock and wake the writer, which writes what changed without waiting for
// the reader. While the reader takes nothing the state keeps changing, and
// what goes out when it reads again is the latest state, not every step.
#pragma once
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "platform/output_without_wait.h"
#include "platform/threads.h"

namespace image_tool {

class ProgressWriter {
public:
    // The bytes that bring what has been written up to date with the state;
    // called under the writer's lock, and only once all it gave before is out.
    using Compose = std::function<std::string()>;

    // fd: the descriptor err writes to, -1 when it is none (a stream in
    // memory, written at once).
    ProgressWriter(int fd, std::ostream& err, Compose compose);
    ~ProgressWriter();  // finish()
    ProgressWriter(const ProgressWriter&) = delete;
    ProgressWriter& operator=(const ProgressWriter&) = delete;

    // Runs change under the lock, then has what it changed written.
    void update(const std::function<void()>& change);
    // Stops the thread, then writes what is left, with what last adds (the
    // end of the work), in full, waiting for the reader as long as it takes.
    // Once finished, nothing more goes out.
    void finish(const Compose& last = {});

private:
    void run();

    std::mutex mutex_;
    Compose compose_;
    std::ostream& err_;
    std::optional<platform::OutputWithoutWait> out_;
    std::string pending_;  // composed and not yet taken by the reader
    bool stopping_ = false, finished_ = false;
    std::optional<platform::ThreadHoldingSignals> thread_;  // none for a stream in memory
};

}  // namespace image_tool
