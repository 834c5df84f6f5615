# The in-process GUI test harness, shared by every GUI test folder. In a folder's CMakeLists.txt:
#   include(${CMAKE_SOURCE_DIR}/tests/gui/support/gui_test.cmake)
#   velcon_add_test(NAME ... LABEL gui NOMAIN SOURCES ... LIBS velcon_gui_test ...)
if(NOT TARGET velcon_gui_test)
  add_library(velcon_gui_test STATIC
    ${CMAKE_SOURCE_DIR}/tests/gui/support/gui_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/gui/support/gui_test_main.cpp)
  target_include_directories(velcon_gui_test PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(velcon_gui_test PUBLIC velcon_forms velcon_platform GTest::gtest ${wxWidgets_LIBRARIES})
endif()
