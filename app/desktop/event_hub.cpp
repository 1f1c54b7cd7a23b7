#include "app/desktop/event_hub.h"

namespace tv {

void EventHub::listen(const std::string& event, std::uint64_t listener) {
    std::vector<nlohmann::json> held;
    {
        std::lock_guard lock(mutex_);
        listeners_[event].insert(listener);
        if (auto it = held_.find(event); it != held_.end()) {
            held = std::move(it->second);
            held_.erase(it);
        }
    }
    for (const auto& payload : held) deliver_(event, payload, listener);
}

void EventHub::unlisten(const std::string& event, std::uint64_t listener) {
    std::lock_guard lock(mutex_);
    auto it = listeners_.find(event);
    if (it == listeners_.end()) return;
    it->second.erase(listener);
    if (it->second.empty()) listeners_.erase(it);
}

void EventHub::reset() {
    std::lock_guard lock(mutex_);
    listeners_.clear();
}

bool EventHub::has_listener(const std::string& event) const {
    std::lock_guard lock(mutex_);
    return listeners_.contains(event);
}

void EventHub::emit(const std::string& event, const nlohmann::json& payload) {
    if (has_listener(event)) deliver_(event, payload, std::nullopt);
}

void EventHub::emit_or_hold(const std::string& event, const nlohmann::json& payload) {
    {
        std::lock_guard lock(mutex_);
        if (!listeners_.contains(event)) {
            held_[event].push_back(payload);
            return;
        }
    }
    deliver_(event, payload, std::nullopt);
}

}  // namespace tv
