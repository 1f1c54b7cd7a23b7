// A value behind a mutex whose lock is refused once a holder failed: a guard released while an
// exception unwinds marks the mutex poisoned, and every later lock fails with kPoisonedLockText.
#pragma once

#include <exception>
#include <mutex>
#include <string_view>
#include <utility>

#include "app/shell/app_error.h"

namespace tv {

inline constexpr std::string_view kPoisonedLockText = "poisoned lock: another task failed inside";

// Releases its owner's lock once, telling the owner whether an exception was unwinding through
// the holder, which poisons the lock.
template <class Owner>
class ReleaseOnExit {
  public:
    explicit ReleaseOnExit(Owner* owner) : owner_(owner), unwinding_(std::uncaught_exceptions()) {}
    ReleaseOnExit(ReleaseOnExit&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)), unwinding_(other.unwinding_) {}
    ReleaseOnExit& operator=(ReleaseOnExit&&) = delete;
    ~ReleaseOnExit() {
        if (owner_) owner_->release(std::uncaught_exceptions() > unwinding_);
    }

  protected:
    Owner* owner_;

  private:
    int unwinding_;
};

template <class T>
class Guarded {
  public:
    class Guard : public ReleaseOnExit<Guarded> {
      public:
        T& operator*() const { return this->owner_->value_; }
        T* operator->() const { return &this->owner_->value_; }

      private:
        friend class Guarded;
        using ReleaseOnExit<Guarded>::ReleaseOnExit;
    };

    template <class... Args>
    explicit Guarded(Args&&... args) : value_(std::forward<Args>(args)...) {}

    // The guard, or a Storage error with kPoisonedLockText when the lock is poisoned.
    Result<Guard> lock() {
        mutex_.lock();
        if (poisoned_) {
            mutex_.unlock();
            return AppError::storage(std::string(kPoisonedLockText));
        }
        return Guard(this);
    }

  private:
    friend class ReleaseOnExit<Guarded>;
    void release(bool failed) {
        if (failed) poisoned_ = true;
        mutex_.unlock();
    }

    std::mutex mutex_;
    bool poisoned_ = false;  // written and read under mutex_
    T value_;
};

}  // namespace tv
