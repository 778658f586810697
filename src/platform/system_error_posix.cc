#include <system_error>

#include "platform/system_error.h"

namespace orvane {

std::string systemErrorText(long code) {
  return std::system_category().message(static_cast<int>(code));
}

}  // namespace orvane
