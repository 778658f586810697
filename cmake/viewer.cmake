# The viewer: window and frame loop, keys, text drawing, font choice, the top-level
# error report; and the orvane program.
pkg_check_modules(SDL_TTF REQUIRED IMPORTED_TARGET SDL_ttf)
add_library(orvane_viewer STATIC
  src/blend.cc
  src/render.cc
  src/font.cc
  src/keys.cc
  src/viewer.cc
  src/actions.cc
  src/error_report.cc)
target_link_libraries(orvane_viewer PUBLIC orvane_fetcher orvane_fontlist orvane_actions orvane_base PkgConfig::SDL_TTF)

add_executable(orvane src/main.cc)
target_link_libraries(orvane orvane_viewer)
# Exported symbols give the error report's backtrace function names.
set_target_properties(orvane PROPERTIES ENABLE_EXPORTS ON)

list(APPEND ORVANE_TEST_SOURCES
  tests/blend_test.cc
  tests/font_test.cc
  tests/viewer_test.cc
  tests/actions_test.cc
  tests/error_report_test.cc)
list(APPEND ORVANE_TEST_LIBS orvane_viewer)

# One frame's drawing against copying three frames' bytes (bench.cmake builds BENCH_SOURCES).
list(APPEND BENCH_SOURCES bench/frame_bench.cc)
list(APPEND BENCH_LIBS orvane_viewer)

if(ORVANE_WINDOW_TESTS)
  # Sends the close button's WM_DELETE_WINDOW to a window, with no window manager.
  find_package(X11 REQUIRED)
  add_executable(wm_delete tests/window/wm_delete.c)
  target_link_libraries(wm_delete X11::X11)

  # Each script starts an Xvfb of its own; they share the build's service port.
  foreach(t quit_keys pause_status full_screen no_fonts)
    add_test(NAME window_${t}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/window/${t}.sh $<TARGET_FILE:orvane> $<TARGET_FILE:wm_delete>)
    set_tests_properties(window_${t} PROPERTIES LABELS window TIMEOUT 120
                         RESOURCE_LOCK orvane_service_port)
  endforeach()
endif()
