#include "platform/error_report.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace orvane {

namespace test {
struct Fault : std::runtime_error {
  using std::runtime_error::runtime_error;
};
}  // namespace test

namespace {

TEST(ErrorReport, DescribesTextAndDemangledClass) {
  EXPECT_EQ(describeError(std::make_exception_ptr(std::runtime_error("boom"))),
            "Error: boom (std::runtime_error)");
  EXPECT_EQ(describeError(std::make_exception_ptr(test::Fault("no socket"))),
            "Error: no socket (orvane::test::Fault)");
  EXPECT_EQ(describeError(std::make_exception_ptr(42)), "Error: no text (int)");
  EXPECT_EQ(describeError(nullptr), "Error: terminated without an error (none)");
}

TEST(ErrorReportDeathTest, EscapingErrorEndsTheProcessWithTheReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        installErrorReport();
        std::thread([] { throw test::Fault("frame gone"); }).join();
      },
      testing::ExitedWithCode(1),
      "^An unhandled error occurred\\.\nError: frame gone \\(orvane::test::Fault\\)\nbacktrace:\n  "
      "#0 .*\n  #1 ");
}

}  // namespace

}  // namespace orvane
