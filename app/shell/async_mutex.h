// A fair mutex for command tasks: waiters are served strictly in arrival order. An asynchronous
// waiter yields its worker thread and is resumed on the runtime once the lock is its own; a thread
// of the blocking pool may wait for it in place. Poisoned like Guarded when a holder fails.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>

#include "app/shell/app_error.h"
#include "app/shell/guarded.h"
#include "app/shell/runtime.h"

namespace tv {

class AsyncMutex {
  public:
    // Holds the lock until destroyed; hands it straight to the next waiter.
    class Guard : public ReleaseOnExit<AsyncMutex> {
      private:
        friend class AsyncMutex;
        using ReleaseOnExit<AsyncMutex>::ReleaseOnExit;
    };
    using Continuation = std::function<void(Result<Guard>)>;

    explicit AsyncMutex(Runtime* runtime = nullptr) : runtime_(runtime) {}
    void set_runtime(Runtime* runtime) { runtime_ = runtime; }

    // Calls `then` with the guard (or the poisoned-lock error) when the lock is this caller's
    // turn; on the runtime's workers when one is set, else on the thread that releases it.
    void lock_async(Continuation then);
    // Waits on this thread for the lock, in the same queue as the asynchronous waiters.
    Result<Guard> lock_blocking();

  private:
    friend class ReleaseOnExit<AsyncMutex>;
    void release(bool failed);
    void grant(Continuation then);

    Runtime* runtime_;
    std::mutex mutex_;
    bool locked_ = false;
    bool poisoned_ = false;
    std::deque<Continuation> waiters_;
};

}  // namespace tv
