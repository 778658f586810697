// A GoogleTest fixture for the fetcher's tests over the fake picture service:
// a TestSerif `s` on `clock` (starting at 1000 ms), asking the loopback
// service `svc`, its console lines kept in `out`. The Serif is only
// constructed: a test sets the service up and calls or starts it. Header-only;
// link orvane_slideshow and GoogleTest.
#ifndef ORVANE_TESTS_SUPPORT_FETCHER_FIXTURE_H_
#define ORVANE_TESTS_SUPPORT_FETCHER_FIXTURE_H_

#include <gtest/gtest.h>

#include "support/console_lines.h"
#include "support/fake_service.h"
#include "support/test_serif.h"

namespace orvane {

template <class ClockType>
class FetcherTest : public testing::Test {
 protected:
  // Declared in this order so that the Serif ends before what it uses goes.
  FakeService svc;
  ClockType clock{1000};
  ConsoleLines out;
  TestSerif s{clock, FakeService::kHost, svc.port(), out.console()};
};

}  // namespace orvane

#endif  // ORVANE_TESTS_SUPPORT_FETCHER_FIXTURE_H_
