#pragma once

// Helpers for the search tests: tuning parameters set for one test.

#include <cstdint>

namespace jq_testing {

// Sets a tuning parameter for the life of the object, then puts the old value back.
class ParamOverride {
  public:
    ParamOverride(std::int32_t& param, std::int32_t value) : param_(param), old_(param) {
        param = value;
    }
    ~ParamOverride() { param_ = old_; }
    ParamOverride(const ParamOverride&) = delete;
    ParamOverride& operator=(const ParamOverride&) = delete;

  private:
    std::int32_t& param_;
    std::int32_t old_;
};

}  // namespace jq_testing
