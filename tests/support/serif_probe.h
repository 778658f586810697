// A Serif whose state a test can set and read: the values the fetcher thread
// writes in the program, its own steps, and every message posted (still shown
// as the status, as in the program). Header-only; link orvane_slideshow.
#ifndef ORVANE_TESTS_SUPPORT_SERIF_PROBE_H_
#define ORVANE_TESTS_SUPPORT_SERIF_PROBE_H_

#include <string>
#include <utility>
#include <vector>

#include "slideshow/serif.h"

namespace orvane {

struct ProbeSerif : Serif {
  using Serif::ended;
  using Serif::error;
  using Serif::failureBackOffEnd;
  using Serif::failures;
  using Serif::failureText;
  using Serif::h;
  using Serif::loading;
  using Serif::page;
  using Serif::pass;
  using Serif::search;
  using Serif::Serif;
  using Serif::speed;
  using Serif::stop;
  using Serif::swapCur;

  // The thread ends before this object does: a pass that went on into
  // ~Serif would make its virtual calls on an object half destroyed.
  ~ProbeSerif() override {
    end();
    wait();
  }

  // Pictures found and not yet downloaded.
  size_t queued() const { return images.size(); }

  void setMsg(std::string m) override {
    msgs.push_back(m);
    Serif::setMsg(std::move(m));
  }
  std::vector<std::string> msgs;  // every message, oldest first
};

}  // namespace orvane

#endif  // ORVANE_TESTS_SUPPORT_SERIF_PROBE_H_
