# The engine's instruction-set tiers, best first: name, inline-namespace tag, compiler flags.
set(JQ_TIERS
  x86-64-avx512icl x86-64-vnni512 x86-64-avx512 x86-64-avxvnni x86-64-bmi2
  x86-64-avx2 x86-64-sse41-popcnt x86-64-ssse3 x86-64-sse3-popcnt x86-64)

set(_sse3 -march=x86-64 -mtune=generic -msse3)
set(_ssse3 ${_sse3} -mssse3)
set(_sse41 ${_ssse3} -msse4.1 -mpopcnt)
set(_avx2 ${_sse41} -msse4.2 -mavx -mavx2 -mfma -mbmi -mlzcnt)
set(_bmi2 ${_avx2} -mbmi2)
set(_avx512 ${_bmi2} -mavx512f -mavx512dq -mavx512bw -mavx512cd -mavx512vl)
set(_vnni512 ${_avx512} -mavx512vnni)

set(JQ_TIER_FLAGS_x86-64 -march=x86-64 -mtune=generic)
set(JQ_TIER_FLAGS_x86-64-sse3-popcnt ${_sse3} -mpopcnt)
set(JQ_TIER_FLAGS_x86-64-ssse3 ${_ssse3})
set(JQ_TIER_FLAGS_x86-64-sse41-popcnt ${_sse41})
set(JQ_TIER_FLAGS_x86-64-avx2 ${_avx2})
set(JQ_TIER_FLAGS_x86-64-bmi2 ${_bmi2})
set(JQ_TIER_FLAGS_x86-64-avxvnni ${_bmi2} -mavxvnni)
set(JQ_TIER_FLAGS_x86-64-avx512 ${_avx512})
set(JQ_TIER_FLAGS_x86-64-vnni512 ${_vnni512})
set(JQ_TIER_FLAGS_x86-64-avx512icl ${_vnni512} -mavx512ifma -mavx512vbmi -mavx512vbmi2
  -mavx512bitalg -mavx512vpopcntdq -mgfni -mvaes -mvpclmulqdq)

# jq_tier_ns(OUT TIER): the C++ inline namespace of TIER ("x86-64-avx2" -> t_avx2).
function(jq_tier_ns out tier)
  string(REGEX REPLACE "^x86-64-?" "" tag "${tier}")
  if(tag STREQUAL "")
    set(tag "x86_64")
  endif()
  string(REPLACE "-" "_" tag "${tag}")
  set(${out} "t_${tag}" PARENT_SCOPE)
endfunction()

# The tier the unit tests and benchmarks are built for.
set(JQ_HOST_TIER "x86-64-avx2" CACHE STRING "Engine tier of the test build")
