// The benchmarks' one measure: the median time of a body over its runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace tv::testdata {

// Milliseconds; −1 when a run fails.
inline double median_ms(int runs, const std::function<bool()>& body) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto begin = std::chrono::steady_clock::now();
        if (!body()) return -1;
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace tv::testdata
