# Sanitizer builds. TV_SANITIZE: everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# the first report ending the program (tools/test.sh --sanitize). TV_FUZZ: the same with clang's
# coverage for libFuzzer, and the fuzz targets of engine/fuzz and app/fuzz (tools/fuzz.sh).
option(TV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TV_FUZZ "Build the libFuzzer targets (clang)" OFF)

set(TV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                       -fno-omit-frame-pointer -g)
if(TV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TV_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(${TV_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link)
  add_link_options(${TV_SANITIZER_FLAGS})
  add_custom_target(fuzzers)
elseif(TV_SANITIZE)
  add_compile_options(${TV_SANITIZER_FLAGS})
  add_link_options(${TV_SANITIZER_FLAGS})
endif()

# tv_add_fuzzer(NAME SOURCE LIBS...): one libFuzzer program; its seed corpus is fuzz/corpus/NAME.
function(tv_add_fuzzer name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers ${name})
endfunction()

# tv_fuzz_coverage_ignore(LIST DIRECTORY SOURCES...): the SOURCES of the library defined in
# DIRECTORY are compiled without coverage callbacks in the functions LIST names (the sanitizers
# still check them): for loops that only compute, where the callbacks cost most of each run.
function(tv_fuzz_coverage_ignore list directory)
  set_source_files_properties(${ARGN} DIRECTORY ${directory}
    PROPERTIES COMPILE_OPTIONS -fsanitize-coverage-ignorelist=${list} OBJECT_DEPENDS ${list})
endfunction()
