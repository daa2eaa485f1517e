#include "platform/exit_guard.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <stdexcept>

namespace platform {

namespace {

// What the signal handlers must reach.
std::atomic<ExitGuard*> active_guard{nullptr};
volatile sig_atomic_t redraw = 0;
volatile sig_atomic_t continues = 0;  // SIGCONTs handled so far
alignas(16) char signal_stack[64 * 1024];

// A slot goes FREE -> FILLING -> HELD -> GIVEN_BACK -> FREE; only the thread
// that moved it out of HELD touches the line, so it is given back once.
enum LineState : int { FREE, FILLING, HELD, GIVEN_BACK };

struct HeldLine {
    std::atomic<int> state{FREE};
    int fd = -1;
    termios before{};
    std::array<char, ExitGuard::LOCK_PATH_MAX> lock{};  // "" for none
};
static_assert(std::atomic<int>::is_always_lock_free);

// The chain is only ever added to at its end, so a handler that walks it
// sees each chunk whole or not at all.
struct Chunk {
    std::array<HeldLine, ExitGuard::LINES_A_CHUNK> lines;
    std::atomic<Chunk*> next{nullptr};
};
static_assert(std::atomic<Chunk*>::is_always_lock_free);

Chunk first_chunk;

// The chunk after this one, made when there is none; null without memory.
Chunk* next_chunk(Chunk& chunk) {
    if (Chunk* next = chunk.next.load(std::memory_order_acquire)) return next;
    Chunk* made = new (std::nothrow) Chunk;
    if (made == nullptr) return nullptr;
    Chunk* none = nullptr;
    if (chunk.next.compare_exchange_strong(none, made, std::memory_order_acq_rel)) return made;
    delete made;  // another thread's chunk came first
    return none;
}

// The slot's line; null for a slot never made.
HeldLine* line_at(int slot) {
    if (slot < 0) return nullptr;
    Chunk* chunk = &first_chunk;
    for (int n = slot / ExitGuard::LINES_A_CHUNK; n > 0 && chunk; --n) chunk = chunk->next.load(std::memory_order_acquire);
    return chunk ? &chunk->lines[static_cast<std::size_t>(slot % ExitGuard::LINES_A_CHUNK)] : nullptr;
}

// Async-signal-safe: two calls on the descriptor, one on the lock.
bool take_back(HeldLine& line) {
    int held = HELD;
    if (!line.state.compare_exchange_strong(held, GIVEN_BACK)) return false;
    ::tcsetattr(line.fd, TCSANOW, &line.before);
    ::ioctl(line.fd, TIOCNXCL);
    if (line.lock[0]) ::unlink(line.lock.data());
    return true;
}

// At the end the slots stay GIVEN_BACK: the closes still to come find
// nothing to do.
void give_back_all_lines() {
    for (Chunk* c = &first_chunk; c; c = c->next.load(std::memory_order_acquire))
        for (HeldLine& line : c->lines) take_back(line);
}

void on_ending_signal(int sig) {
    give_back_all_lines();
    if (ExitGuard* g = active_guard.load()) g->restore();
    // SA_RESETHAND put the default action back; it runs once this handler returns.
    ::raise(sig);
}

void on_resize(int) { redraw = 1; }

void on_continue(int) {
    const int saved = errno;
    if (ExitGuard* g = active_guard.load()) g->retake();
    continues = continues + 1;
    errno = saved;
}

// Gives the terminal back, then stops as SIGTSTP's default action does. A stop
// the kernel discards (an orphaned process group) brings no SIGCONT: then the
// modes are taken again here.
void on_stop(int) {
    const int saved = errno;
    ExitGuard* g = active_guard.load();
    if (g) g->give_up();
    struct sigaction stop_now{};
    stop_now.sa_handler = SIG_DFL;
    sigemptyset(&stop_now.sa_mask);
    struct sigaction ours{};
    ::sigaction(SIGTSTP, &stop_now, &ours);
    const sig_atomic_t before = continues;
    // Blocked while this handler runs, so it stops the program when let go;
    // the SIGCONT that wakes it is handled before sigprocmask returns.
    ::raise(SIGTSTP);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    ::sigprocmask(SIG_BLOCK, &tstp, nullptr);
    ::sigaction(SIGTSTP, &ours, nullptr);
    if (g && continues == before) g->retake();
    errno = saved;
}

void restore_at_exit() {
    give_back_all_lines();
    if (ExitGuard* g = active_guard.load()) g->restore();
}

void add_all(sigset_t& set, std::initializer_list<int> signals) {
    for (int sig : signals) sigaddset(&set, sig);
}

}  // namespace

ExitGuard::ExitGuard() {
    ExitGuard* none = nullptr;
    if (!active_guard.compare_exchange_strong(none, this))
        throw std::logic_error("one terminal guard at a time");
    static const bool at_exit_registered = std::atexit(restore_at_exit) == 0;
    (void)at_exit_registered;

    stack_t stack{};
    stack.ss_sp = signal_stack;
    stack.ss_size = sizeof signal_stack;
    ::sigaltstack(&stack, &old_stack_);

    struct sigaction sa{};
    sa.sa_handler = on_ending_signal;
    sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
    // While one handler restores, no other ending signal cuts in, and no stop
    // or continue takes the terminal half way.
    sigemptyset(&sa.sa_mask);
    for (int sig : CAUGHT) sigaddset(&sa.sa_mask, sig);
    add_all(sa.sa_mask, {SIGTSTP, SIGCONT});
    for (std::size_t i = 0; i < CAUGHT.size(); ++i) ::sigaction(CAUGHT[i], &sa, &old_actions_[i]);

    struct sigaction winch{};
    winch.sa_handler = on_resize;  // no SA_RESTART: the pump's poll wakes up
    sigemptyset(&winch.sa_mask);
    ::sigaction(SIGWINCH, &winch, &old_winch_);

    // Stop and continue each run whole, with no ending signal in between; an
    // ending signal that came meanwhile finds the terminal taken or given back.
    struct sigaction cont{};
    cont.sa_handler = on_continue;
    sigemptyset(&cont.sa_mask);
    for (int sig : CAUGHT) sigaddset(&cont.sa_mask, sig);
    sigaddset(&cont.sa_mask, SIGTSTP);
    ::sigaction(SIGCONT, &cont, &old_cont_);

    // A program started with stops ignored (no job control) keeps them ignored.
    ::sigaction(SIGTSTP, nullptr, &old_tstp_);
    if (old_tstp_.sa_handler != SIG_IGN) {
        struct sigaction tstp{};
        tstp.sa_handler = on_stop;
        sigemptyset(&tstp.sa_mask);
        for (int sig : CAUGHT) sigaddset(&tstp.sa_mask, sig);
        ::sigaction(SIGTSTP, &tstp, nullptr);
        stop_caught_ = true;
    }
}

ExitGuard::~ExitGuard() {
    restore();
    for (std::size_t i = 0; i < CAUGHT.size(); ++i) ::sigaction(CAUGHT[i], &old_actions_[i], nullptr);
    ::sigaction(SIGWINCH, &old_winch_, nullptr);
    if (stop_caught_) ::sigaction(SIGTSTP, &old_tstp_, nullptr);
    ::sigaction(SIGCONT, &old_cont_, nullptr);
    ::sigaltstack(&old_stack_, nullptr);
    active_guard.store(nullptr);
}

void ExitGuard::push(const Mode& mode) {
    int n = count_.load();
    if (n == MAX_UNDO) throw std::logic_error("too many terminal modes");
    steps_[static_cast<std::size_t>(n)] = mode;
    count_.store(n + 1);
}

void ExitGuard::restore() {
    int n = count_.load();
    while (n > 0) {
        // Taking the step first means a signal arriving mid-restore never runs it twice.
        if (count_.compare_exchange_weak(n, n - 1)) {
            const Mode& s = steps_[static_cast<std::size_t>(n - 1)];
            s.undo(s.context);
            n = count_.load();
        }
    }
}

int ExitGuard::hold_line(int fd, const termios& before, std::string_view lock) {
    if (lock.size() >= LOCK_PATH_MAX) return -1;
    int slot = 0;
    for (Chunk* c = &first_chunk; c; c = next_chunk(*c)) {
        for (HeldLine& line : c->lines) {
            int free = FREE;
            if (line.state.compare_exchange_strong(free, FILLING)) {
                line.fd = fd;
                line.before = before;
                lock.copy(line.lock.data(), lock.size());
                line.lock[lock.size()] = '\0';
                line.state.store(HELD);  // the handlers see fd, settings and lock whole
                return slot;
            }
            ++slot;
        }
    }
    return -1;
}

void ExitGuard::give_back_line(int slot) {
    HeldLine* line = line_at(slot);
    if (line && take_back(*line)) line->state.store(FREE);
}

void ExitGuard::give_up() {
    for (int i = count_.load(); i > 0; --i) {
        const Mode& s = steps_[static_cast<std::size_t>(i - 1)];
        (s.stop ? s.stop : s.undo)(s.context);
    }
}

void ExitGuard::retake() {
    const int n = count_.load();
    for (int i = 0; i < n; ++i) {
        const Mode& s = steps_[static_cast<std::size_t>(i)];
        if (s.retake) s.retake(s.context);
    }
    redraw = 1;
}

bool ExitGuard::take_redraw() {
    if (!redraw) return false;
    redraw = 0;
    return true;
}

}  // namespace platform
