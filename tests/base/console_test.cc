// Console lines when standard output has gone: a reader that closed its end
// (EPIPE, with SIGPIPE ignored as the program does) or a full disk. The line
// is dropped, the caller goes on, and the next line that can be written
// comes alone.
#include "base/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace orvane {

namespace {

// Standard output on `fd` for the test's length.
class StdoutOn {
 public:
  explicit StdoutOn(int fd) : saved_(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    dup2(fd, STDOUT_FILENO);
  }
  ~StdoutOn() {
    std::fflush(stdout);
    clearerr(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

std::string readAll(int fd) {
  std::string got;
  char buf[256];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
  return got;
}

TEST(ConsoleTest, LinesToAnOutputThatHasGoneAreDroppedAndTheNextComesAlone) {
  signal(SIGPIPE, SIG_IGN);
  const struct {
    const char* name;
    bool fullDisk;
  } cases[] = {{"a reader that has gone", false}, {"a full disk", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int gone = -1;
    if (c.fullDisk) {
      gone = open("/dev/full", O_WRONLY);
    } else {
      int p[2];
      ASSERT_EQ(pipe(p), 0);
      close(p[0]);
      gone = p[1];
    }
    ASSERT_GE(gone, 0);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    {
      StdoutOn out(gone);
      for (int i = 0; i < 3; ++i) consoleLine("lost " + std::string(3000, 'x'));
      dup2(p[1], STDOUT_FILENO);  // standard output back, as a new reader
      consoleLine("kept");
    }
    close(gone);
    close(p[1]);
    EXPECT_EQ(readAll(p[0]), "kept\n");
    close(p[0]);
  }
}

}  // namespace

}  // namespace orvane
