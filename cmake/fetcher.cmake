# The picture fetcher: scraping, decoding, Serif and its loop; the sample service.

# Scraping the list pages: the one pattern, over RE2.
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
add_library(orvane_scrape STATIC src/scrape.cc)
target_link_libraries(orvane_scrape PUBLIC orvane_base PkgConfig::RE2)
list(APPEND ORVANE_TEST_SOURCES tests/scrape_test.cc)
list(APPEND ORVANE_TEST_LIBS orvane_scrape)

# Serif: the slideshow's state and commands and the fetcher thread, over the clock
# seam; its pictures come as list pages and GIFs through the HTTP client and are
# decoded with SDL_image.
pkg_check_modules(SDL REQUIRED IMPORTED_TARGET sdl)
pkg_check_modules(SDL_IMAGE REQUIRED IMPORTED_TARGET SDL_image)
add_library(orvane_fetcher STATIC
  src/sdl_clock.cc
  src/thread.cc
  src/image.cc
  src/decode.cc
  src/serif.cc)
target_link_libraries(orvane_fetcher PUBLIC orvane_base orvane_http orvane_scrape
                      PkgConfig::SDL PkgConfig::SDL_IMAGE Threads::Threads)
list(APPEND ORVANE_TEST_SOURCES tests/decode_test.cc tests/serif_test.cc tests/serif_fetch_test.cc)
list(APPEND ORVANE_TEST_LIBS orvane_fetcher)
# The fetcher's threaded tests, also run under ThreadSanitizer (ctest -L tsan).
add_test(NAME fetcher_threads COMMAND orvane_tests --gtest_filter=SerifRun.*:SerifConcurrency.*)
set_tests_properties(fetcher_threads PROPERTIES LABELS tsan ENVIRONMENT SDL_VIDEODRIVER=dummy)

# A stand-in for the picture service on 127.0.0.1, serving samples/ (demo, window tests).
if(NOT WIN32)
  add_executable(orvane_sample_service tools/sample_service.cc)
  target_compile_definitions(orvane_sample_service PRIVATE ORVANE_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples")
  target_link_libraries(orvane_sample_service orvane_testsupport)
endif()

if(ORVANE_WINDOW_TESTS AND NOT WIN32)
  # The slideshow end to end under Xvfb against the sample service on the build's port.
  add_test(NAME window_e2e_slideshow
           COMMAND ${CMAKE_SOURCE_DIR}/tests/window/e2e_slideshow.sh $<TARGET_FILE:orvane>
                   $<TARGET_FILE:wm_delete> $<TARGET_FILE:orvane_sample_service> ${ORVANE_SERVICE_PORT}
                   ${CMAKE_SOURCE_DIR}/samples ${CMAKE_BINARY_DIR}/screenshot.png)
  set_tests_properties(window_e2e_slideshow PROPERTIES LABELS window TIMEOUT 120
                       RESOURCE_LOCK orvane_service_port)
  # The s and c keys on the shown picture: the saved bytes, the address on the clipboard.
  add_test(NAME window_save_clip
           COMMAND ${CMAKE_SOURCE_DIR}/tests/window/save_clip.sh $<TARGET_FILE:orvane>
                   $<TARGET_FILE:wm_delete> $<TARGET_FILE:orvane_sample_service> ${ORVANE_SERVICE_PORT}
                   ${CMAKE_SOURCE_DIR}/samples)
  set_tests_properties(window_save_clip PROPERTIES LABELS window TIMEOUT 120
                       RESOURCE_LOCK orvane_service_port)
endif()

# Benchmarks: scraping a 1 MB list page; in a build for a local service also the
# time from the program's start to its first request.
list(APPEND BENCH_SOURCES bench/scrape_bench.cc)
list(APPEND BENCH_LIBS orvane_scrape)
if(ORVANE_SERVICE_HOST STREQUAL "127.0.0.1" AND NOT WIN32)
  list(APPEND BENCH_SOURCES bench/startup_bench.cc)
  list(APPEND BENCH_LIBS orvane_testsupport orvane_base)
  set_source_files_properties(bench/startup_bench.cc PROPERTIES
                              COMPILE_DEFINITIONS "ORVANE_PROGRAM=\"$<TARGET_FILE:orvane>\"")
endif()
