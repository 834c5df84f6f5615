# velcon_add_test(NAME <name> LABEL unit|integration|gui SOURCES ... LIBS ... [SERIAL] [NOMAIN])
# NOMAIN: the test brings its own main (GUI tests start a wxApp first).
# One GoogleTest executable registered with CTest as a single test with a label. Integration and
# GUI tests find the programs through VELCON_BIN_DIR.
function(velcon_add_test)
  cmake_parse_arguments(T "SERIAL;NOMAIN" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest Threads::Threads)
  if(NOT T_NOMAIN)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "VELCON_BIN_DIR=${CMAKE_BINARY_DIR}/bin;VELCON_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(T_SERIAL OR T_LABEL STREQUAL "gui")
    set_tests_properties(${T_NAME} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
