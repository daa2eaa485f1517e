#include "platform/threads.h"

#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>

#include "platform/signals_held.h"

namespace platform {

namespace {

// Until `count` tasks have said so on `ended`, each ending signal that comes
// ends the program, once no thread is in the middle of held steps.
void take_signals(int signals, int ended, std::uint64_t count) {
    for (std::uint64_t done = 0; done < count;) {
        pollfd waits[2] = {{ended, POLLIN, 0}, {signals, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;  // the signals stay held until every thread has joined
        }
        std::uint64_t n = 0;
        if ((waits[0].revents & POLLIN) && ::read(ended, &n, sizeof n) == static_cast<ssize_t>(sizeof n)) done += n;
        signalfd_siginfo info{};
        if ((waits[1].revents & POLLIN) && ::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            end_by_signal(static_cast<int>(info.ssi_signo));
        }
    }
}

// A line's exchange, its files and its backups: a few kilobytes deep. The
// sanitizers' frames take several times as much.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t TASK_STACK = 2 * 1024 * 1024;
#else
constexpr std::size_t TASK_STACK = 256 * 1024;
#endif

void* run_task(void* task) {
    (*static_cast<std::function<void()>*>(task))();
    return nullptr;
}

// The lines' threads mostly wait on their lines and allocate little; an
// arena of its own for each (64 MiB of address space apiece) buys nothing.
constexpr int ARENAS = 4;

// Starts the thread with a stack of TASK_STACK bytes.
pthread_t start_small(std::function<void()>& body) {
    pthread_attr_t attr;
    ::pthread_attr_init(&attr);
    ::pthread_attr_setstacksize(&attr, TASK_STACK);
    pthread_t thread{};
    const int error = ::pthread_create(&thread, &attr, run_task, &body);
    ::pthread_attr_destroy(&attr);
    if (error != 0) throw std::system_error(error, std::generic_category(), "pthread_create");
    return thread;
}

}  // namespace

void run_together(const std::vector<std::function<void()>>& tasks) {
    // An exception that left a thread would end the process; the first one
    // leaves run_together instead, once every task has ended.
    std::exception_ptr first;
    std::mutex guard;
    // A signal sent to the process goes to any thread that does not hold it,
    // and one thread's held steps do not hold the others. So every thread of
    // the work holds the ending signals (a thread starts with its creator's
    // mask) and this one takes them.
    const sigset_t ending = ending_signals();
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &ending, &before);
    const int signals = ::signalfd(-1, &ending, SFD_CLOEXEC);
    const int ended = ::eventfd(0, EFD_CLOEXEC);
    ::mallopt(M_ARENA_MAX, ARENAS);
    // Each body stays where it is while its thread runs.
    std::vector<std::function<void()>> bodies;
    bodies.reserve(tasks.size());
    std::vector<pthread_t> threads;
    threads.reserve(tasks.size());
    std::exception_ptr not_started;
    for (const auto& task : tasks) {
        bodies.emplace_back([&task, &first, &guard, ended] {
            try {
                task();
            } catch (...) {
                const std::scoped_lock lock(guard);
                if (!first) first = std::current_exception();
            }
            const std::uint64_t one = 1;
            // A count that cannot overflow: the write never fails on an open eventfd.
            [[maybe_unused]] const ssize_t put = ::write(ended, &one, sizeof one);
        });
        try {
            threads.push_back(start_small(bodies.back()));
        } catch (...) {
            not_started = std::current_exception();
            break;
        }
    }
    if (signals >= 0 && ended >= 0) take_signals(signals, ended, threads.size());
    for (const pthread_t t : threads) ::pthread_join(t, nullptr);
    if (signals >= 0) ::close(signals);
    if (ended >= 0) ::close(ended);
    // A signal still pending ends the program now, as it would have.
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (not_started) std::rethrow_exception(not_started);
    if (first) std::rethrow_exception(first);
}

ThreadHoldingSignals::ThreadHoldingSignals(std::function<void()> work) {
    // A thread starts with its creator's mask, so it holds them from its first step.
    const sigset_t ending = ending_signals();
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &ending, &before);
    try {
        thread_ = std::thread(std::move(work));
    } catch (...) {
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        throw;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void ThreadHoldingSignals::join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace platform
