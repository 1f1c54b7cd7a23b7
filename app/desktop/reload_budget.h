// How often the main window may load its page again after the web process ended: a page that
// kills its process as soon as it loads must not be reloaded for ever.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace tv {

class ReloadBudget {
  public:
    using Clock = std::chrono::steady_clock;

    ReloadBudget(std::size_t reloads, Clock::duration span) : reloads_(reloads), span_(span) {}

    // Whether one more reload at `now` stays within `reloads` per `span`; a granted reload counts.
    bool take(Clock::time_point now);

  private:
    std::size_t reloads_;
    Clock::duration span_;
    std::deque<Clock::time_point> granted_;
};

}  // namespace tv
