# velcon_add_test(NAME <name> SOURCES ... LIBS ... [SERIAL] [NOMAIN] [TIMEOUT <s>])
# NOMAIN: the test brings its own main.
# One GoogleTest executable registered with CTest as a single test. Its label is the kind of test,
# which is the folder it lives in: tests/unit/... `unit`, tests/integration/... `integration`,
# tests/gui/... `gui`. GUI tests link velcon_gui_test (tests/support/gui), whose main starts the
# wxApp, and run one at a time. Integration and GUI tests find the programs through
# VELCON_BIN_DIR and the source tree through VELCON_SOURCE_DIR.
function(velcon_add_test)
  cmake_parse_arguments(T "SERIAL;NOMAIN" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX MATCH "^[^/]+" kind "${folder}")
  if(NOT kind MATCHES "^(unit|integration|gui)$")
    message(FATAL_ERROR "${T_NAME}: tests live in tests/unit, tests/integration or tests/gui")
  endif()
  if(T_LABEL AND NOT T_LABEL STREQUAL kind)
    message(FATAL_ERROR "${T_NAME} is labelled ${T_LABEL} but lives in tests/${kind}: "
      "the label is the folder, so move the test or drop LABEL")
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest Threads::Threads)
  if(kind STREQUAL "gui")
    target_link_libraries(${T_NAME} PRIVATE velcon_gui_test)
  elseif(NOT T_NOMAIN)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS ${kind} TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "VELCON_BIN_DIR=${CMAKE_BINARY_DIR}/bin;VELCON_DECODER=${CMAKE_BINARY_DIR}/bin/velcon-decoder;VELCON_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(T_SERIAL OR kind STREQUAL "gui")
    set_tests_properties(${T_NAME} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
