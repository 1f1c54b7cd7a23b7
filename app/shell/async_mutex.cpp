#include "app/shell/async_mutex.h"

#include <condition_variable>
#include <memory>

namespace tv {

void AsyncMutex::grant(Continuation then) {
    bool poisoned;
    {
        std::lock_guard lock(mutex_);
        poisoned = poisoned_;
    }
    auto run = [this, poisoned, then = std::move(then)] {
        if (!poisoned) return then(Guard(this));
        release(false);
        then(AppError::storage(std::string(kPoisonedLockText)));
    };
    if (runtime_) {
        runtime_->spawn(std::move(run));
    } else {
        run();
    }
}

void AsyncMutex::lock_async(Continuation then) {
    {
        std::lock_guard lock(mutex_);
        if (locked_) {
            waiters_.push_back(std::move(then));
            return;
        }
        locked_ = true;
    }
    grant(std::move(then));
}

void AsyncMutex::release(bool failed) {
    Continuation next;
    {
        std::lock_guard lock(mutex_);
        if (failed) poisoned_ = true;
        if (waiters_.empty()) {
            locked_ = false;
            return;
        }
        next = std::move(waiters_.front());
        waiters_.pop_front();
    }
    grant(std::move(next));
}

Result<AsyncMutex::Guard> AsyncMutex::lock_blocking() {
    struct Handoff {
        std::mutex mutex;
        std::condition_variable ready;
        std::unique_ptr<Result<Guard>> outcome;
    };
    auto handoff = std::make_shared<Handoff>();
    {
        std::lock_guard lock(mutex_);
        if (!locked_) {
            locked_ = true;
            if (!poisoned_) return Guard(this);
            locked_ = false;
            return AppError::storage(std::string(kPoisonedLockText));
        }
        waiters_.push_back([handoff](Result<Guard> outcome) {
            std::lock_guard lock(handoff->mutex);
            handoff->outcome = std::make_unique<Result<Guard>>(std::move(outcome));
            handoff->ready.notify_one();
        });
    }
    std::unique_lock lock(handoff->mutex);
    handoff->ready.wait(lock, [&] { return handoff->outcome != nullptr; });
    return std::move(*handoff->outcome);
}

}  // namespace tv
