# Platform modules, each behind one small header. Each module appends its own block below.

# Save and copy-address actions: save.h, clipboard.h, and on X11 clipboard_x11.h.
# No SDL here: the viewer hands over the title, the bytes and the X display.
set(ORVANE_ACTIONS_SOURCES src/save.cc src/clipboard.cc)
if(WIN32)
  list(APPEND ORVANE_ACTIONS_SOURCES src/clipboard_win.cc)
else()
  find_package(X11 REQUIRED)
  list(APPEND ORVANE_ACTIONS_SOURCES src/clipboard_x11.cc)
endif()
add_library(orvane_actions STATIC ${ORVANE_ACTIONS_SOURCES})
target_link_libraries(orvane_actions PUBLIC orvane_base)
if(NOT WIN32)
  target_link_libraries(orvane_actions PUBLIC X11::X11)
endif()
list(APPEND ORVANE_TEST_SOURCES tests/save_test.cc tests/clipboard_test.cc)
list(APPEND ORVANE_TEST_LIBS orvane_actions)
if(ORVANE_WINDOW_TESTS AND NOT WIN32)
  # The X11 clipboard read back by other X clients, under an Xvfb of its own.
  find_package(GTest REQUIRED)
  add_executable(clipboard_x11_tests tests/clipboard_x11_test.cc)
  target_link_libraries(clipboard_x11_tests orvane_actions Threads::Threads GTest::gtest GTest::gtest_main)
  add_test(NAME clipboard_x11
           COMMAND ${CMAKE_SOURCE_DIR}/tests/clipboard_x11_test.sh $<TARGET_FILE:clipboard_x11_tests>)
  set_tests_properties(clipboard_x11 PROPERTIES LABELS window TIMEOUT 120)
endif()

# Font listing: fontlist.h. The Windows font folder, or fontconfig elsewhere.
if(WIN32)
  add_library(orvane_fontlist STATIC src/fontlist_win.cc)
else()
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  add_library(orvane_fontlist STATIC src/fontlist_fc.cc)
  target_link_libraries(orvane_fontlist PUBLIC PkgConfig::FONTCONFIG)
  list(APPEND ORVANE_TEST_SOURCES tests/fontlist_fc_test.cc)
  list(APPEND ORVANE_TEST_LIBS orvane_fontlist)
endif()
target_include_directories(orvane_fontlist PUBLIC src)
