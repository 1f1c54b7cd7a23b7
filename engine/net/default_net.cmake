# Nets written at build time by tools/make_net.py: the engine's default net, placed where the
# engine executable is built, and the fixtures of the net tests.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(JQ_MAKE_NET ${PROJECT_SOURCE_DIR}/tools/make_net.py)

# The default net evaluates by material; a trained net can replace the file without code change.
# JQ_DEFAULT_NET is the file to install beside the executable; target jq_default_net builds it.
set(JQ_DEFAULT_NET_NAME dravonix-20261030.nnue)
set(JQ_DEFAULT_NET ${CMAKE_CURRENT_BINARY_DIR}/${JQ_DEFAULT_NET_NAME})
add_custom_command(OUTPUT ${JQ_DEFAULT_NET}
  COMMAND Python3::Interpreter ${JQ_MAKE_NET} material ${JQ_DEFAULT_NET}
  DEPENDS ${JQ_MAKE_NET}
  COMMENT "Writing the default net ${JQ_DEFAULT_NET_NAME}")
add_custom_target(jq_default_net ALL DEPENDS ${JQ_DEFAULT_NET})

# Test fixtures: seeded random nets (version 1; version 3 with every optional section; a narrow one
# for the mutation tests) with their two compressed forms, and material nets that between them and
# the default net take every value of the shapes that the loader accepts (one with its own values).
set(JQ_TEST_NET_DIR ${CMAKE_CURRENT_BINARY_DIR}/net_testdata)
set(JQ_TEST_NETS)
foreach(spec "random_v1|random --seed 11"
             "random_v3|random --seed 12 --version 3 --scheme 1 --l1 32 --l2 64 --sq2 --tail 37"
             "random_w32|random --seed 13 --width 32"
             "material_v1_s3|material --width 256 --scheme 3"
             "material_v3_s2|material --version 3 --scheme 2"
             "material_v3_l1_32_sq2|material --version 3 --width 384 --scheme 1 --l1 32 --sq2"
             "material_v3_l2_64|material --version 3 --width 512 --l2 64"
             "material_pawn_200|material --values 900,400,230,230,450,200,330")
  string(REPLACE "|" ";" spec "${spec}")
  list(GET spec 0 name)
  list(GET spec 1 options)
  separate_arguments(options UNIX_COMMAND "${options}")
  list(POP_FRONT options kind)
  set(raw ${JQ_TEST_NET_DIR}/${name}.nnue)
  add_custom_command(OUTPUT ${raw}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${JQ_TEST_NET_DIR}
    COMMAND Python3::Interpreter ${JQ_MAKE_NET} ${kind} ${raw} ${options}
    DEPENDS ${JQ_MAKE_NET})
  list(APPEND JQ_TEST_NETS ${raw})
  if(kind STREQUAL "random")
    foreach(method L Z)
      set(packed ${JQ_TEST_NET_DIR}/${name}.${method}.nnue)
      add_custom_command(OUTPUT ${packed}
        COMMAND Python3::Interpreter ${JQ_MAKE_NET} compress ${method} ${raw} ${packed}
        DEPENDS ${JQ_MAKE_NET} ${raw})
      list(APPEND JQ_TEST_NETS ${packed})
    endforeach()
  endif()
endforeach()
add_custom_target(jq_test_nets DEPENDS ${JQ_TEST_NETS})

foreach(tests qnn_tests eval_tests uci_tests engine_bench)
  if(TARGET ${tests})
    add_dependencies(${tests} jq_test_nets jq_default_net)
    target_compile_definitions(${tests} PRIVATE JQ_TEST_NET_DIR="${JQ_TEST_NET_DIR}/"
                                                JQ_DEFAULT_NET="${JQ_DEFAULT_NET}")
  endif()
endforeach()
