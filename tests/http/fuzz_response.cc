// libFuzzer target for the response reader. The first byte picks how many
// bytes each receive delivers (1 to 8, or all) and whether the bounds are the
// defaults or small enough for short inputs to pass them; the rest is the
// response.
// Beyond not crashing, it checks two promises: a response never holds more
// body than the bytes that came, and an error text never carries a control
// byte, DEL or invalid UTF-8 from the server, nor more than a bounded quote.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "http/http_response.h"
#include "support/memory_stream.h"

namespace orvane {
namespace {

bool safeForConsole(std::string_view text) {
  return forEachCodePoint(
      text, [](const CodePoint& c) { return c.valid && c.cp >= 0x20 && c.cp != 0x7f; });
}

}  // namespace
}  // namespace orvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane;  // libFuzzer calls this by its C name, outside the namespace
  if (size == 0) return 0;
  std::size_t piece = data[0] % 9 == 0 ? static_cast<std::size_t>(-1) : data[0] % 9;
  ResponseLimits limits;
  if ((data[0] / 9) % 2 == 1) {
    limits.maxLine = 40;
    limits.maxHead = 120;
    limits.maxFields = 4;
    limits.maxBody = 64;
  }
  MemoryStream s(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), piece);
  try {
    HttpResponse r(s, limits);
    if (r.messageBody.size() > size) __builtin_trap();
    (void)r.toString();
  } catch (const std::exception& e) {
    // Two quotes of at most 200 bytes, each byte escaped at most 4 times over.
    const std::string_view text = e.what();
    if (!safeForConsole(text) || text.size() > 2 * 4 * 200 + 100) __builtin_trap();
  }
  return 0;
}
