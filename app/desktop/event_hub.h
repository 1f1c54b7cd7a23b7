// The page's event listeners as the shell knows them, and the delivery of application events to
// them. Thread-safe: events come from command tasks and engine threads as well as the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tv {

class EventHub {
  public:
    // Hands one event to the page: to every listener of it, or to `listener` alone.
    using Deliver = std::function<void(const std::string& event, const nlohmann::json& payload,
                                       std::optional<std::uint64_t> listener)>;

    explicit EventHub(Deliver deliver) : deliver_(std::move(deliver)) {}

    // A listener that the page registered; held events of that name go to it now.
    void listen(const std::string& event, std::uint64_t listener);
    void unlisten(const std::string& event, std::uint64_t listener);
    // The page was replaced: its listeners are gone.
    void reset();
    bool has_listener(const std::string& event) const;

    // Delivered when the page listens to `event`; otherwise dropped.
    void emit(const std::string& event, const nlohmann::json& payload);
    // Delivered like `emit`; when nobody listens yet, kept for the first listener that registers.
    void emit_or_hold(const std::string& event, const nlohmann::json& payload);

  private:
    Deliver deliver_;
    mutable std::mutex mutex_;
    std::map<std::string, std::set<std::uint64_t>> listeners_;
    std::map<std::string, std::vector<nlohmann::json>> held_;
};

}  // namespace tv
