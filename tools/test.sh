#!/usr/bin/env bash
# Sets up, builds everything and runs every test. With --sanitize: builds the engine and
# application cores with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize and
# runs their unit tests there (not the instruction-set tiers, not the desktop window tests).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ ${1:-} == --sanitize ]]; then
  build=${SANITIZE_BUILD_DIR:-$root/build-sanitize}
  # engine_host is left out: its tests run the engine program, which is built for every tier.
  cores=(common position qnn eval search shell config net updates schemes system books)
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    -DTV_SANITIZE=ON >/dev/null
  known=$(ninja -C "$build" -t targets all)
  targets=()
  for core in "${cores[@]}"; do
    grep -q "^${core}_tests:" <<<"$known" && targets+=("${core}_tests")
  done
  cmake --build "$build" -j"${JOBS:-$(nproc)}" --target "${targets[@]}"
  # A failed allocation gives null as without the sanitizer, which a test checks; GLib's own
  # allocations kept until exit are named in the suppression file.
  export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1
  export UBSAN_OPTIONS=print_stacktrace=1
  export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
  labels=$(IFS='|'; echo "^(${targets[*]})\$")
  ctest --test-dir "$build" -j"${JOBS:-$(nproc)}" --output-on-failure -L "$labels"
  exit
fi
build=${BUILD_DIR:-$root/build}
"$root/tools/setup.sh"
cmake --build "$build" -j"$(nproc)"
# Timing and window-manager tests share the machine with every other test; one that fails is
# run again, and fails the run only when it fails three times.
ctest --test-dir "$build" -j"$(nproc)" --output-on-failure --repeat until-pass:3
