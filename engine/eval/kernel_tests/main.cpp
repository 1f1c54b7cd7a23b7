// Entry of a kernel-set test: runs the tests only where the processor has the set's features.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

bool has_feature(const std::string& name) {
    __builtin_cpu_init();
#define JQ_FEATURE(f) \
    if (name == f) return __builtin_cpu_supports(f);
    JQ_FEATURE("sse2")
    JQ_FEATURE("ssse3")
    JQ_FEATURE("avx2")
    JQ_FEATURE("fma")
    JQ_FEATURE("bmi")
    JQ_FEATURE("bmi2")
    JQ_FEATURE("avxvnni")
    JQ_FEATURE("avx512f")
    JQ_FEATURE("avx512bw")
    JQ_FEATURE("avx512dq")
    JQ_FEATURE("avx512cd")
    JQ_FEATURE("avx512vl")
    JQ_FEATURE("avx512vnni")
#undef JQ_FEATURE
    return false;
}

// The test registrations of the set's own code run as static initialisers and may already use
// its instructions, so the processor is checked before any of them.
__attribute__((constructor(101))) void skip_without_features() {
    std::istringstream features(JQ_KERNEL_FEATURES);
    for (std::string name; std::getline(features, name, ',');) {
        if (!has_feature(name)) {
            std::printf("skipped: this processor lacks %s\n", name.c_str());
            std::fflush(stdout);
            ::_exit(77);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
