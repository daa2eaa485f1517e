// Output to a descriptor that someone else reads at their own pace (a
// terminal, a pipe), written without ever waiting for the reader: a terminal
// stopped with Ctrl-S or behind a stalled ssh holds up only the writer, and
// the writer only when it asks to wait.
#pragma once
#include <cstddef>
#include <string_view>

namespace platform {

class OutputWithoutWait {
public:
    // The descriptor is not changed: a terminal or pipe is opened again on a
    // description of its own, so that the shell sharing it stays as it was.
    explicit OutputWithoutWait(int fd);
    ~OutputWithoutWait();
    OutputWithoutWait(const OutputWithoutWait&) = delete;
    OutputWithoutWait& operator=(const OutputWithoutWait&) = delete;

    // What the descriptor takes now, perhaps nothing; the count written.
    std::size_t write_now(std::string_view bytes);
    // Every byte, waiting for the reader as long as it takes; for the end of
    // the work. Stops early only when the reader has gone.
    void write_all(std::string_view bytes);
    // Until wake() was called, or (with want_room) the descriptor takes more,
    // or the reader has gone. A wake-up that came before counts.
    void wait(bool want_room);
    // From any thread.
    void wake();
    // The reader has gone or the descriptor failed: nothing more will go.
    bool broken() const { return broken_; }

private:
    int fd_ = -1;     // what is written to
    int own_ = -1;    // the description opened for it, when there is one
    int wake_ = -1;   // an eventfd
    bool socket_ = false;
    bool broken_ = false;
};

}  // namespace platform
