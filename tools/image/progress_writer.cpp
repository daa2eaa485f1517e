/*
 * Carries composed text to a stream, through a thread when there is a descriptor and directly
 * inside update when there is none. An update changes the state and wakes run, which composes
 * again only once pending_ is empty. finish joins the thread, then writes the rest itself.
 */
#include "tools/image/progress_writer.h"

namespace image_tool {

ProgressWriter::ProgressWriter(int fd, std::ostream& err, Compose compose) : compose_(std::move(compose)), err_(err) {
    if (fd < 0) return;
    out_.emplace(fd);
    thread_.emplace([this] { run(); });
}

ProgressWriter::~ProgressWriter() { finish(); }

void ProgressWriter::update(const std::function<void()>& change) {
    std::lock_guard lock(mutex_);
    change();
    if (finished_) return;
    if (!out_) err_ << compose_() << std::flush;
    else out_->wake();
}

void ProgressWriter::run() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            // Only once the reader has taken the last bytes: meanwhile the
            // state coalesces, and no escape sequence is cut in two.
            if (pending_.empty()) pending_ = compose_();
        }
        // Written outside the lock, so update need not wait; until finish has joined this thread,
        // nothing else touches pending_.
        pending_.erase(0, out_->write_now(pending_));
        if (out_->broken()) pending_.clear();
        out_->wait(!pending_.empty());
    }
}

void ProgressWriter::finish(const Compose& last) {
    {
        std::lock_guard lock(mutex_);
        if (finished_) return;
        stopping_ = true;
    }
    if (thread_) {
        out_->wake();
        // The lock is let go before this, since run needs it to see stopping_.
        thread_->join();
    }
    std::lock_guard lock(mutex_);
    finished_ = true;
    std::string rest = std::move(pending_) + compose_() + (last ? last() : "");
    if (out_) out_->write_all(rest);
    else err_ << rest << std::flush;
}

}  // namespace image_tool
