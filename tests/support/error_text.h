// Tests compare error texts exactly: errorOf runs `f` and gives the text of
// what it threw, or "no error".
#ifndef ORVANE_TESTS_SUPPORT_ERROR_TEXT_H_
#define ORVANE_TESTS_SUPPORT_ERROR_TEXT_H_

#include <exception>
#include <functional>
#include <string>

namespace orvane {

inline std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace orvane

#endif  // ORVANE_TESTS_SUPPORT_ERROR_TEXT_H_
