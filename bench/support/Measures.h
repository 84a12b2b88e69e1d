#pragma once
// Measures the benchmarks share: a thread's own CPU time and a percentile of timings.
#include <algorithm>
#include <ctime>
#include <pthread.h>
#include <thread>
#include <vector>

namespace kestrel::bench {

/// Seconds of CPU the thread has used so far, so a relay's cost is told apart from the load around it.
inline double ThreadCpuSeconds(std::thread& t) {
    clockid_t id;
    pthread_getcpuclockid(t.native_handle(), &id);
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/// The nearest-rank value at `q` (0..1) of `v`; 0 for no values.
inline double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

} // namespace kestrel::bench
