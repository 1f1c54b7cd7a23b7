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

# jq_add_tiered_executable(NAME ENTRY src... TIER_SOURCES src...): one executable that holds
# TIER_SOURCES built once per tier and the process entry ENTRY built for plain x86-64. Each tier is
# partially linked on its own, so inline and template code of the libraries is never shared across
# tiers; then every symbol but its main entry jq_tier_main_<ns> is made local and its .init_array is
# renamed to jq_init_<ns>, so that the C runtime runs no tier's initialisers and the entry runs only
# the chosen tier's. The localised objects are in NAME_tiers/<ns>.o.
function(jq_add_tiered_executable name)
  cmake_parse_arguments(arg "" "" "ENTRY;TIER_SOURCES" ${ARGN})
  set(tier_objects)
  # Ninja creates the folders of custom outputs, Unix Makefiles do not.
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${name}_tiers)
  foreach(tier ${JQ_TIERS})
    jq_tier_ns(ns ${tier})
    set(objects ${name}_${ns}_objects)
    add_library(${objects} OBJECT ${arg_TIER_SOURCES})
    target_include_directories(${objects} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${objects} PRIVATE JQ_TIER_NS=${ns} JQ_TIER_NAME="${tier}")
    # Without GNU unique binding, inline variables and statics of inline functions are weak and
    # can be made local like every other symbol.
    target_compile_options(${objects} PRIVATE ${JQ_TIER_FLAGS_${tier}} -ffp-contract=off
                                              -fno-gnu-unique)

    set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}_tiers/${ns}.o)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_LINKER} -r --force-group-allocation -o ${out}.partial
              $<TARGET_OBJECTS:${objects}>
      COMMAND ${CMAKE_OBJCOPY} --keep-global-symbol=jq_tier_main_${ns}
              --rename-section .init_array=jq_init_${ns} ${out}.partial ${out}
      BYPRODUCTS ${out}.partial
      DEPENDS ${objects} $<TARGET_OBJECTS:${objects}>
      COMMAND_EXPAND_LISTS VERBATIM)
    list(APPEND tier_objects ${out})
  endforeach()

  set_source_files_properties(${tier_objects} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  add_executable(${name} ${arg_ENTRY} ${tier_objects})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE JQ_TIER_NS=t_entry)
  target_compile_options(${name} PRIVATE ${JQ_TIER_FLAGS_x86-64})
  target_link_libraries(${name} PRIVATE Threads::Threads)
endfunction()
