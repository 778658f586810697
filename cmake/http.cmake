# The HTTP/1.x client library: byte streams, response reader, Http and its
# three protocol variants. No SDL; portable to mingw-w64 (Winsock).
add_library(orvane_http STATIC
  src/stream.cc
  src/memory_stream.cc
  src/socket_stream.cc
  src/uri.cc
  src/http_response.cc
  src/http.cc
  src/http09.cc
  src/http10.cc
  src/http11.cc)
target_include_directories(orvane_http PUBLIC src)
target_link_libraries(orvane_http PUBLIC Threads::Threads)
if(WIN32)
  target_link_libraries(orvane_http PUBLIC ws2_32)
endif()

list(APPEND TESTSUPPORT_SOURCES tests/loopback_server.cc)
list(APPEND HTTP_TEST_SOURCES
  tests/stream_test.cc
  tests/uri_test.cc
  tests/http_response_test.cc
  tests/http_client_test.cc
  tests/http11_test.cc)

# Http11 GET over loopback against libcurl (Debian's libcurl4-openssl-dev).
pkg_check_modules(CURL QUIET IMPORTED_TARGET libcurl)
if(CURL_FOUND)
  list(APPEND BENCH_SOURCES bench/http_bench.cc)
  list(APPEND BENCH_LIBS orvane_http PkgConfig::CURL)
endif()
