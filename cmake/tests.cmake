# Test binaries. Each area appends to these lists:
#   HTTP_TEST_SOURCES     unit tests of the HTTP client (no SDL; also built for Windows)
#   ORVANE_TEST_SOURCES   unit tests of the fetcher, viewer and platform modules
#   ORVANE_TEST_LIBS      libraries orvane_tests links
#   TESTSUPPORT_SOURCES   fixtures shared by the tests and tools (loopback server, fakes)
# Window tests (shell scripts under Xvfb) are added by the areas with add_test and the label "window".
if(WIN32)
  # Debian builds GoogleTest for Linux only: a cross build compiles Debian's sources
  # (MSYS2 has its own package).
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    set(ORVANE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows build")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${ORVANE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Registers a GoogleTest binary with ctest. A cross-compiled one is run whole through
# CMAKE_CROSSCOMPILING_EMULATOR (wine): listing its tests would run it at build time.
function(orvane_gtest target)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target})
  else()
    gtest_discover_tests(${target} ${ARGN})
  endif()
endfunction()

# Fixtures shared by every test binary and the sample service: loopback server, fakes.
add_library(orvane_testsupport STATIC ${TESTSUPPORT_SOURCES})
target_include_directories(orvane_testsupport PUBLIC tests src)
target_link_libraries(orvane_testsupport PUBLIC orvane_http Threads::Threads)

if(HTTP_TEST_SOURCES)
  # The HTTP client's unit tests: response framing table, request texts, loopback exchanges.
  add_executable(http_tests ${HTTP_TEST_SOURCES})
  target_link_libraries(http_tests orvane_http orvane_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  # The client's threads (interrupt, loopback server) also run under ThreadSanitizer.
  orvane_gtest(http_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS tsan)
endif()

if(ORVANE_TEST_SOURCES AND NOT WIN32)
  # Unit tests of the fetcher, the viewer's logic and the platform modules.
  add_executable(orvane_tests ${ORVANE_TEST_SOURCES})
  target_link_libraries(orvane_tests ${ORVANE_TEST_LIBS} orvane_testsupport
                        GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(orvane_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy")
endif()

if(WIN32)
  # The platform modules' Windows forms against the real system: font folder, clipboard,
  # wide-character file names. Run under wine by scripts/test-windows.
  # font.cc (the choice over the listing) has no SDL in it; the viewer library does.
  add_executable(win_tests tests/fontlist_win_test.cc tests/clipboard_win_test.cc
                           tests/save_win_test.cc src/font.cc)
  target_link_libraries(win_tests orvane_fontlist orvane_actions orvane_base
                        GTest::gtest GTest::gtest_main)
  orvane_gtest(win_tests)
endif()
