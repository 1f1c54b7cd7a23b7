# The search arithmetic and whole-search tests once more for plain x86-64, where every fused
# multiply-add is done in software: the same digests, tables and search signatures as the host
# tier's build prove the bits agree.

set(JQ_SEARCH_TIER_TESTS arith_test driver_test)

function(jq_search_tier_tests tier)
  jq_tier_ns(ns ${tier})
  set(sources)
  foreach(module position eval net search)
    tv_module_sources(module_sources ${CMAKE_CURRENT_SOURCE_DIR}/${module})
    list(APPEND sources ${module_sources})
  endforeach()
  foreach(test ${JQ_SEARCH_TIER_TESTS})
    list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/search/${test}.cpp)
  endforeach()
  set(name search_arith_${ns})
  add_executable(${name} ${sources} eval/kernel_tests/main.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE JQ_TIER_NS=${ns} JQ_TIER_NAME="${tier}"
                                             JQ_KERNEL_FEATURES="sse2")
  target_compile_options(${name} PRIVATE ${JQ_TIER_FLAGS_${tier}} -ffp-contract=off)
  target_link_libraries(${name} PRIVATE common GTest::gtest Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endfunction()

jq_search_tier_tests(x86-64)

# The table's concurrent test under ThreadSanitizer: shared entries without locks, yet no race.
add_executable(search_tt_tsan search/tt_test.cpp search/tt.cpp search/params.cpp)
target_include_directories(search_tt_tsan PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(search_tt_tsan PRIVATE JQ_TIER_NS=${JQ_HOST_NS})
target_compile_options(search_tt_tsan PRIVATE -fsanitize=thread -g -O1)
target_link_options(search_tt_tsan PRIVATE -fsanitize=thread)
target_link_libraries(search_tt_tsan PRIVATE GTest::gtest_main Threads::Threads)
add_test(NAME search_tt_tsan COMMAND search_tt_tsan --gtest_filter=Table.Concurrent*)
set_tests_properties(search_tt_tsan PROPERTIES ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1"
                                               TIMEOUT 300)
