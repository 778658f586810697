# Test binaries. Each area appends to these lists:
#   HTTP_TEST_SOURCES     unit tests of the HTTP client (no SDL; also built for Windows)
#   ORVANE_TEST_SOURCES   unit tests of the fetcher, viewer and platform modules
#   ORVANE_TEST_LIBS      libraries orvane_tests links
#   TESTSUPPORT_SOURCES   fixtures shared by the tests and tools (loopback server, fakes)
# Window tests (shell scripts under Xvfb) are added by the areas with add_test and the label "window".
find_package(GTest REQUIRED)
include(GoogleTest)

# Fixtures shared by every test binary and the sample service: loopback server, fakes.
add_library(orvane_testsupport STATIC ${TESTSUPPORT_SOURCES})
target_include_directories(orvane_testsupport PUBLIC tests src)
target_link_libraries(orvane_testsupport PUBLIC orvane_http Threads::Threads)

if(HTTP_TEST_SOURCES)
  # The HTTP client's unit tests: response framing table, request texts, loopback exchanges.
  add_executable(http_tests ${HTTP_TEST_SOURCES})
  target_link_libraries(http_tests orvane_http orvane_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(http_tests DISCOVERY_TIMEOUT 60)
endif()

if(ORVANE_TEST_SOURCES)
  # Unit tests of the fetcher, the viewer's logic and the platform modules.
  add_executable(orvane_tests ${ORVANE_TEST_SOURCES})
  target_link_libraries(orvane_tests ${ORVANE_TEST_LIBS} orvane_testsupport
                        GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(orvane_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy")
endif()
