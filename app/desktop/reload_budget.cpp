#include "app/desktop/reload_budget.h"

namespace tv {

bool ReloadBudget::take(Clock::time_point now) {
    while (!granted_.empty() && now - granted_.front() >= span_) granted_.pop_front();
    if (granted_.size() >= reloads_) return false;
    granted_.push_back(now);
    return true;
}

}  // namespace tv
