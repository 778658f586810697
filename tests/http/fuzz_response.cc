// libFuzzer target for the response reader. The first byte picks how many
// bytes each receive delivers (1 to 8, or all), the rest is the response.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "http/http_response.h"
#include "support/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t piece = data[0] % 9 == 0 ? static_cast<std::size_t>(-1) : data[0] % 9;
  MemoryStream s(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), piece);
  try {
    HttpResponse r(s);
    // A response never holds more body than the bytes that came.
    if (r.messageBody.size() > size) __builtin_trap();
    (void)r.toString();
  } catch (const std::exception&) {
  }
  return 0;
}
