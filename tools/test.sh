#!/usr/bin/env bash
# Sets up, builds everything and runs every test. With --sanitize: builds the engine and the
# application with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize and runs their
# test programs there: the engine program with every tier, the engine host, the window and desktop
# tests (not the per-set kernel builds and the interface's pages, which hold no code of ours that
# the sanitizers see).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ ${1:-} == --sanitize ]]; then
  build=${SANITIZE_BUILD_DIR:-$root/build-sanitize}
  cores=(common position qnn eval search uci shell config net updates platform engine_host capture
    detect automation system schemes books desktop)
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
  # GTK's accessibility bridge keeps what it sets up until exit; the tests have no accessibility bus.
  export NO_AT_BRIDGE=1
  labels=$(IFS='|'; echo "^(${targets[*]})\$")
  # A timing test that fails is run again, as in the plain run below.
  ctest --test-dir "$build" -j"${JOBS:-$(nproc)}" --output-on-failure --repeat until-pass:3 \
    -L "$labels"
  exit
fi
build=${BUILD_DIR:-$root/build}
"$root/tools/setup.sh"
cmake --build "$build" -j"$(nproc)"
# Timing and window-manager tests share the machine with every other test; one that fails is
# run again, and fails the run only when it fails three times.
ctest --test-dir "$build" -j"$(nproc)" --output-on-failure --repeat until-pass:3
