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
