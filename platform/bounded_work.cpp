#include "platform/bounded_work.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/machine.h"
#include "platform/signals_held.h"
#include "platform/system_clock.h"

namespace platform {

namespace {

// How long stopped work has to end before it is left behind.
constexpr std::int64_t STOP_GRACE_MS = 1'000;
// A pump that returns at once (a fake clock) leaves the real wait to this.
constexpr int REAL_WAIT_MS = 5;

struct Shared {
    explicit Shared(std::function<void(StopSignal&)> w) : work(std::move(w)) {}
    ~Shared() {
        if (done_fd >= 0) ::close(done_fd);
    }
    std::function<void(StopSignal&)> work;
    StopSignal stop;
    std::atomic<bool> done{false};
    int done_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
};

void run(const std::shared_ptr<Shared>& shared) {
    // The ending signals go to the program's own thread, which restores the terminal.
    const sigset_t ending = ending_signals();
    ::pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    try {
        shared->work(shared->stop);
    } catch (...) {
        // Work that failed has ended as well; its caller sees no result.
    }
    shared->done = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t put = ::write(shared->done_fd, &one, sizeof one);
}

void wait_real(int fd, std::int64_t ms) {
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(ms, 0)));
}

// Waits until the work is done or the real deadline has come.
void wait_until(Machine* machine, const Shared& shared, std::int64_t deadline) {
    const std::array<int, 1> fds{shared.done_fd};
    for (std::int64_t now = monotonic_now_ms(); !shared.done && now < deadline; now = monotonic_now_ms()) {
        if (machine == nullptr) {
            wait_real(shared.done_fd, deadline - now);
            continue;
        }
        if (machine->pump(machine->now_ms() + ticks_to_ms(1), false, fds) == Machine::WaitEnd::Ready) continue;
        if (monotonic_now_ms() - now < 1) wait_real(shared.done_fd, std::min<std::int64_t>(REAL_WAIT_MS, deadline - now));
    }
}

}  // namespace

bool StopSignal::asked() const {
    const std::scoped_lock lock(guard_);
    return asked_;
}

void StopSignal::ask() {
    const std::scoped_lock lock(guard_);
    asked_ = true;
    if (breaker_) breaker_();
}

void StopSignal::set_breaker(std::function<void()> breaker) {
    const std::scoped_lock lock(guard_);
    breaker_ = std::move(breaker);
    if (asked_ && breaker_) breaker_();
}

void StopSignal::clear_breaker() {
    const std::scoped_lock lock(guard_);
    breaker_ = nullptr;
}

bool run_bounded(Machine* machine, std::int64_t limit_ms, std::function<void(StopSignal&)> work) {
    auto shared = std::make_shared<Shared>(std::move(work));
    if (shared->done_fd < 0) return false;
    std::thread worker;
    try {
        worker = std::thread([shared] { run(shared); });
    } catch (const std::system_error&) {
        return false;
    }
    const std::int64_t deadline = monotonic_now_ms() + limit_ms;
    wait_until(machine, *shared, deadline);
    if (!shared->done) {
        shared->stop.ask();
        wait_until(machine, *shared, deadline + STOP_GRACE_MS);
    }
    if (!shared->done) {
        worker.detach();
        return false;
    }
    worker.join();
    return true;
}

}  // namespace platform
