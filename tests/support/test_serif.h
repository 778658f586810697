// A Serif for tests: every message posted is kept (and still shown as the
// status, as in the program), the thread ends before the object does, and
// the requests may be answered by a function instead of the network.
// Header-only; link orvane_slideshow.
#ifndef ORVANE_TESTS_SUPPORT_TEST_SERIF_H_
#define ORVANE_TESTS_SUPPORT_TEST_SERIF_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "slideshow/serif.h"
#include "support/memory_stream.h"

namespace orvane {

struct TestSerif : Serif {
  template <class... Args>
  explicit TestSerif(Args&&... args) : Serif(std::forward<Args>(args)...) {}

  // The thread ends before this object does: a pass that went on into
  // ~Serif would make its virtual calls on an object half destroyed.
  ~TestSerif() override {
    end();
    wait();
  }

  void setMsg(std::string m) override {
    msgs.push_back(m);
    Serif::setMsg(std::move(m));
  }

  // The answer to a GET of the path, or what it throws; the network's when unset.
  HttpResponse http_get(const std::string& p, std::size_t maxBody) override {
    return answer ? answer(p) : Serif::http_get(p, maxBody);
  }

  // fetch(), with a failed round as no picture.
  ImagePtr fetchPicture() { return fetch().value_or(nullptr); }

  std::vector<std::string> msgs;  // every message, oldest first
  std::function<HttpResponse(const std::string&)> answer;
};

// `text` ("HTTP/1.1 200 OK\r\n...\r\n\r\nbody") read as a response.
inline HttpResponse responseOf(const std::string& text) {
  MemoryStream m(text);
  return HttpResponse(m);
}

}  // namespace orvane

#endif  // ORVANE_TESTS_SUPPORT_TEST_SERIF_H_
