// A clipboard for tests: records what it is given, and each step fails when
// told to. Header-only; link orvane_platform.
#ifndef ORVANE_TESTS_SUPPORT_FAKE_CLIPBOARD_H_
#define ORVANE_TESTS_SUPPORT_FAKE_CLIPBOARD_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/clipboard.h"

namespace orvane {

class FakeClipboard : public Clipboard {
 public:
  Result prepare(std::string_view t) override {
    calls.push_back("prepare " + std::string(t));
    if (prepareResult == Result::ok) prepared = t;
    return prepareResult;
  }
  Result put() override {
    calls.push_back("put");
    if (putResult == Result::ok) text = prepared;
    return putResult;
  }

  Result prepareResult = Result::ok, putResult = Result::ok;
  std::string prepared;              // the text of the last successful prepare
  std::string text = "held before";  // what the clipboard holds
  std::vector<std::string> calls;    // "prepare <text>", "put", in order
};

}  // namespace orvane

#endif  // ORVANE_TESTS_SUPPORT_FAKE_CLIPBOARD_H_
