# The evaluation tests once more for every kernel set besides the host tier's: each executable
# compiles the position, net and evaluation code for one tier and checks that set against the scalar
# reference and the forward-pass oracle. A set the processor cannot run is reported as skipped.

set(JQ_KERNEL_TESTS kernels_test fast_head_test forward_test accumulator_test)

# jq_kernel_tests(SET TIER FEATURES): executable eval_kernels_SET, run where the processor has
# every feature of the comma-separated list.
function(jq_kernel_tests set tier features)
  jq_tier_ns(ns ${tier})
  tv_module_sources(eval_sources ${CMAKE_CURRENT_SOURCE_DIR}/eval)
  tv_module_sources(net_sources ${CMAKE_CURRENT_SOURCE_DIR}/net)
  tv_module_sources(position_sources ${CMAKE_CURRENT_SOURCE_DIR}/position)
  set(tests)
  foreach(test ${JQ_KERNEL_TESTS})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/eval/${test}.cpp)
      list(APPEND tests ${CMAKE_CURRENT_SOURCE_DIR}/eval/${test}.cpp)
    endif()
  endforeach()

  # The entry that checks the processor is built for plain x86-64.
  add_library(eval_kernels_${set}_main OBJECT eval/kernel_tests/main.cpp)
  target_compile_definitions(eval_kernels_${set}_main PRIVATE JQ_KERNEL_FEATURES="${features}")
  target_link_libraries(eval_kernels_${set}_main PRIVATE GTest::gtest)

  add_executable(eval_kernels_${set} ${eval_sources} ${net_sources} ${position_sources}
                                     ${tests})
  target_include_directories(eval_kernels_${set} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(eval_kernels_${set} PRIVATE JQ_TIER_NS=${ns} JQ_TIER_NAME="${tier}")
  target_compile_options(eval_kernels_${set} PRIVATE ${JQ_TIER_FLAGS_${tier}} -ffp-contract=off)
  target_link_libraries(eval_kernels_${set} PRIVATE eval_kernels_${set}_main common GTest::gtest
                        Threads::Threads)
  add_test(NAME eval_kernels_${set} COMMAND eval_kernels_${set})
  set_tests_properties(eval_kernels_${set} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endfunction()

jq_kernel_tests(sse2 x86-64 "sse2")
jq_kernel_tests(ssse3 x86-64-ssse3 "ssse3")
jq_kernel_tests(avxvnni x86-64-avxvnni "avx2,fma,bmi,bmi2,avxvnni")
jq_kernel_tests(avx512 x86-64-avx512 "avx2,fma,bmi,bmi2,avx512f,avx512bw,avx512dq,avx512cd,avx512vl")
jq_kernel_tests(vnni512 x86-64-vnni512
                "avx2,fma,bmi,bmi2,avx512f,avx512bw,avx512dq,avx512cd,avx512vl,avx512vnni")
