# tv_add_tests(NAME DIR LIBS...): one GoogleTest executable from DIR/*_test.cpp, when there are any.
function(tv_add_tests name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

# tv_module_sources(OUT DIR): the library sources of DIR, without tests, benchmarks and program entries.
function(tv_module_sources out dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|_bench|/main)\\.cpp$")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
