# tv_add_tests(NAME DIR LIBS...): one GoogleTest executable from DIR/*_test.cpp, when there are any.
function(tv_add_tests name dir)
  tv_add_test_program(${name} ${dir} GTest::gtest_main ${ARGN})
endfunction()

# tv_add_x11_tests(NAME DIR LIBS...): the same for tests that speak to an X server; their main makes
# Xlib safe for threads before anything else.
function(tv_add_x11_tests name dir)
  tv_add_test_program(${name} ${dir} tv_x11_test_main ${ARGN})
endfunction()

function(tv_add_test_program name dir main)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} ${main} GTest::gtest GTest::gmock)
  # Labelled by program, so that a run can pick whole test programs (tools/test.sh --sanitize).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 LABELS ${name})
endfunction()

# tv_module_sources(OUT DIR): the library sources of DIR, without tests, benchmarks and program entries.
function(tv_module_sources out dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|_bench|/main)\\.cpp$")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
