// The X11 clipboard against a real X server (tests/clipboard_x11_test.sh
// starts an Xvfb of its own): the text put on CLIPBOARD is read back by other
// clients, xclip and requestors on connections of their own, while the test
// runs the owner's event loop; and the hand-over to a clipboard manager.
// gtest first: Xlib's macros (None, Bool) would break its headers.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "platform/clipboard_x11.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/config.h"
#include "support/console_lines.h"

extern char** environ;

namespace orvane {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

const std::string kPath = "/images/cache/1a2b/20260101/ab12cd34.gif";
const std::string kUrl = std::string("http://") + serviceHost + "/1a2b/20260101/ab12cd34/";

// Waits until `fd` is readable or `ms` passed; a bound, not a pace.
void waitReadable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  poll(&p, 1, ms);
}

// The owner: its own connection and an unmapped window, as the viewer has.
class Owner {
 public:
  Owner() : dpy(XOpenDisplay(nullptr)) {
    if (dpy) win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
  }
  ~Owner() {
    if (dpy) XCloseDisplay(dpy);
  }
  // Answers whatever arrived for the clipboard.
  void pump(X11Clipboard& cb) {
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      cb.handle(ev);
    }
  }

  Display* dpy;
  Window win = 0;
};

struct Outcome {
  int status = -1;  // exit code, or -1 when it had to be killed
  std::string out;
};

// Runs `args` while `owner` serves the clipboard, its standard output going
// to a file (xclip keeps inherited descriptors open in a child of its own).
Outcome runServing(std::vector<std::string> args, Owner& owner, X11Clipboard& cb) {
  char outName[] = "/tmp/orvane-xclip-XXXXXX";
  int out = mkstemp(outName);
  EXPECT_GE(out, 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out, 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = -1;
  Outcome run;
  int err = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out);
  EXPECT_EQ(err, 0) << argv[0];
  if (err == 0) {
    const auto deadline = steady_clock::now() + std::chrono::seconds(10);
    int st = 0;
    while (waitpid(pid, &st, WNOHANG) == 0) {
      if (steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        ADD_FAILURE() << argv[0] << " did not finish";
        break;
      }
      owner.pump(cb);
      waitReadable(ConnectionNumber(owner.dpy), 20);
    }
    if (WIFEXITED(st)) run.status = WEXITSTATUS(st);
  }
  std::ifstream in(outName, std::ios::binary);
  run.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  unlink(outName);
  return run;
}

Outcome xclipOut(Owner& owner, X11Clipboard& cb, const char* target = nullptr) {
  std::vector<std::string> args = {"xclip", "-o", "-selection", "clipboard"};
  if (target) args.insert(args.end(), {"-t", target});
  return runServing(args, owner, cb);
}

// Another client on a connection of its own, asking for conversions.
class Requestor {
 public:
  Requestor() : dpy(XOpenDisplay(nullptr)) {
    win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
  }
  ~Requestor() { XCloseDisplay(dpy); }
  Atom atom(const char* name) { return XInternAtom(dpy, name, False); }

  // Converts CLIPBOARD to `target` into `property` and returns the reply's
  // property (None: refused), with `owner` serving meanwhile.
  Atom convert(Atom target, Atom property, Owner& owner, X11Clipboard& cb) {
    XConvertSelection(dpy, atom("CLIPBOARD"), target, property, win, CurrentTime);
    XFlush(dpy);
    const auto deadline = steady_clock::now() + std::chrono::seconds(5);
    while (steady_clock::now() < deadline) {
      owner.pump(cb);
      XEvent ev;
      if (XCheckTypedWindowEvent(dpy, win, SelectionNotify, &ev)) return ev.xselection.property;
      waitReadable(ConnectionNumber(owner.dpy), 20);
    }
    ADD_FAILURE() << "no reply";
    return None;
  }

  // The property's bytes, deleted after reading; `type` gets its type.
  std::string read(Atom property, Atom* type = nullptr) {
    Atom t = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(dpy, win, property, 0, 1 << 20, True, AnyPropertyType, &t, &format, &n,
                       &after, &data);
    std::string s;
    if (data) {
      s.assign(reinterpret_cast<char*>(data), n * (format == 32 ? sizeof(long) : format / 8));
      XFree(data);
    }
    if (type) *type = t;
    return s;
  }

  Display* dpy;
  Window win;
};

class X11ClipboardTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { XInitThreads(); }  // the fake manager runs on a thread of its own

  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "needs an X display (run through clipboard_x11_test.sh)";
    ASSERT_NE(owner_.dpy, nullptr);
  }

  void copy(X11Clipboard& cb, const std::string& path) {
    ConsoleLines out;
    ASSERT_NO_THROW(clip(serviceHost, 80, path, cb, out.console()));
    EXPECT_EQ(out.take(), "copying " + pageAddress(serviceHost, 80, path) + "\n");
    ASSERT_TRUE(cb.owner());
  }

  Owner owner_;
};

TEST_F(X11ClipboardTest, AnotherClientReadsBackExactlyTheAddress) {
  X11Clipboard cb(owner_.dpy, owner_.win);
  copy(cb, kPath);
  Outcome utf8 = xclipOut(owner_, cb);
  EXPECT_EQ(utf8.status, 0);
  EXPECT_EQ(utf8.out, kUrl);
  Outcome latin1 = xclipOut(owner_, cb, "STRING");
  EXPECT_EQ(latin1.status, 0);
  EXPECT_EQ(latin1.out, kUrl);
  Outcome targets = xclipOut(owner_, cb, "TARGETS");
  EXPECT_EQ(targets.out, "TARGETS\nMULTIPLE\nUTF8_STRING\nSTRING\n");
  Outcome png = xclipOut(owner_, cb, "image/png");
  EXPECT_NE(png.status, 0);
  EXPECT_EQ(png.out, "");
}

TEST_F(X11ClipboardTest, ALaterCopyReplacesTheText) {
  X11Clipboard cb(owner_.dpy, owner_.win);
  copy(cb, "/images/cache/xy.gif");
  copy(cb, kPath);
  EXPECT_EQ(xclipOut(owner_, cb).out, kUrl);
}

TEST_F(X11ClipboardTest, MultipleConvertsEachPairAndRefusesUnknownTargets) {
  X11Clipboard cb(owner_.dpy, owner_.win);
  copy(cb, kPath);
  Requestor r;
  Atom p1 = r.atom("P1"), p2 = r.atom("P2"), pm = r.atom("PM");
  long pairs[] = {static_cast<long>(r.atom("UTF8_STRING")), static_cast<long>(p1),
                  static_cast<long>(r.atom("image/png")), static_cast<long>(p2)};
  XChangeProperty(r.dpy, r.win, pm, r.atom("ATOM_PAIR"), 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(pairs), 4);
  ASSERT_EQ(r.convert(r.atom("MULTIPLE"), pm, owner_, cb), pm);
  EXPECT_EQ(r.read(p1), kUrl);
  std::string back = r.read(pm);
  ASSERT_EQ(back.size(), 4 * sizeof(long));
  const long* got = reinterpret_cast<const long*>(back.data());
  EXPECT_EQ(got[1], static_cast<long>(p1));
  EXPECT_EQ(got[3], static_cast<long>(None));  // refused pair

  EXPECT_EQ(r.convert(r.atom("image/png"), p2, owner_, cb), static_cast<Atom>(None));
}

// Requests kept with take() are answered by serve(), kBatch a call, so that
// a flood never holds up the frame loop's keys; each call says whether
// requests are left, and however many arrive, each gets its answer.
TEST_F(X11ClipboardTest, TakenRequestsAreAnsweredABatchAServe) {
  X11Clipboard cb(owner_.dpy, owner_.win);
  copy(cb, kPath);
  Requestor r;
  const size_t n = 2 * X11Clipboard::kBatch + 88;
  for (size_t i = 0; i < n; ++i)
    XConvertSelection(r.dpy, r.atom("CLIPBOARD"), r.atom("UTF8_STRING"), r.atom("P"), r.win,
                      CurrentTime);
  XFlush(r.dpy);
  auto answered = [&] {
    XSync(r.dpy, False);
    size_t k = 0;
    XEvent ev;
    while (XCheckTypedWindowEvent(r.dpy, r.win, SelectionNotify, &ev))
      k += ev.xselection.property != None;
    return k;
  };
  size_t taken = 0;
  const auto deadline = steady_clock::now() + std::chrono::seconds(10);
  while (taken < n && steady_clock::now() < deadline) {
    while (XPending(owner_.dpy)) {
      XEvent ev;
      XNextEvent(owner_.dpy, &ev);
      taken += cb.take(ev);
    }
    waitReadable(ConnectionNumber(owner_.dpy), 20);
  }
  ASSERT_EQ(taken, n);
  EXPECT_EQ(answered(), 0u);  // taking answers nothing
  EXPECT_TRUE(cb.serve());
  EXPECT_EQ(answered(), X11Clipboard::kBatch);
  EXPECT_TRUE(cb.serve());
  EXPECT_EQ(answered(), X11Clipboard::kBatch);
  EXPECT_FALSE(cb.serve());
  EXPECT_EQ(answered(), 88u);
  EXPECT_EQ(r.read(r.atom("P")), kUrl);
}

TEST_F(X11ClipboardTest, TakenByAnotherProgramTheTextIsDropped) {
  X11Clipboard cb(owner_.dpy, owner_.win);
  copy(cb, kPath);
  Requestor other;
  XSetSelectionOwner(other.dpy, other.atom("CLIPBOARD"), other.win, CurrentTime);
  XSync(other.dpy, False);
  const auto deadline = steady_clock::now() + std::chrono::seconds(5);
  while (cb.owner() && steady_clock::now() < deadline) {
    owner_.pump(cb);
    waitReadable(ConnectionNumber(owner_.dpy), 20);
  }
  EXPECT_FALSE(cb.owner());
  EXPECT_FALSE(cb.handOver(milliseconds(100)));
}

TEST_F(X11ClipboardTest, OwnershipRefusedForAWindowThatIsGone) {
  X11Clipboard cb(owner_.dpy, owner_.win + 1000);  // no such window
  ConsoleLines out;
  std::string error;
  try {
    clip(serviceHost, 80, kPath, cb, out.console());
  } catch (const std::runtime_error& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "the X server did not make the window the clipboard's owner");
  EXPECT_EQ(out.take(), "copying " + kUrl + "\n");
  EXPECT_FALSE(cb.owner());
}

// A clipboard manager after the freedesktop convention, on its own thread and
// connection: owns CLIPBOARD_MANAGER; on SAVE_TARGETS it reads the targets
// the client listed, fetches UTF8_STRING from CLIPBOARD and confirms. A
// silent one never answers.
class FakeManager {
 public:
  explicit FakeManager(bool answers) : answers_(answers) {
    dpy_ = XOpenDisplay(nullptr);
    win_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 10, 10, 0, 0, 0);
    XSetSelectionOwner(dpy_, XInternAtom(dpy_, "CLIPBOARD_MANAGER", False), win_, CurrentTime);
    XSync(dpy_, False);
    thread_ = std::thread([this] { loop(); });
  }
  ~FakeManager() {
    stop();
    XCloseDisplay(dpy_);
  }

  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  // Valid once stopped.
  std::string saved, targets;

 private:
  Atom atom(const char* name) { return XInternAtom(dpy_, name, False); }

  void loop() {
    while (!stop_) {
      XEvent ev;
      if (!XCheckTypedEvent(dpy_, SelectionRequest, &ev)) {
        waitReadable(ConnectionNumber(dpy_), 20);
        continue;
      }
      const XSelectionRequestEvent req = ev.xselectionrequest;
      if (!answers_ || req.target != atom("SAVE_TARGETS")) continue;
      targets = readProperty(req.requestor, req.property);
      XConvertSelection(dpy_, atom("CLIPBOARD"), atom("UTF8_STRING"), atom("SAVED"), win_,
                        CurrentTime);
      XFlush(dpy_);
      while (!stop_ && !XCheckTypedWindowEvent(dpy_, win_, SelectionNotify, &ev))
        waitReadable(ConnectionNumber(dpy_), 20);
      saved = readProperty(win_, atom("SAVED"));
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = req.requestor;
      reply.xselection.selection = req.selection;
      reply.xselection.target = req.target;
      reply.xselection.property = req.property;
      reply.xselection.time = req.time;
      XSendEvent(dpy_, req.requestor, False, NoEventMask, &reply);
      XFlush(dpy_);
    }
  }

  // Text properties as bytes; atom lists as their names, one a line.
  std::string readProperty(Window w, Atom p) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(dpy_, w, p, 0, 1 << 20, False, AnyPropertyType, &type, &format, &n, &after,
                       &data);
    std::string s;
    if (data && format == 8) s.assign(reinterpret_cast<char*>(data), n);
    for (unsigned long i = 0; data && format == 32 && i < n; ++i) {
      char* name = XGetAtomName(dpy_, static_cast<Atom>(reinterpret_cast<long*>(data)[i]));
      s += std::string(name) + "\n";
      XFree(name);
    }
    if (data) XFree(data);
    return s;
  }

  bool answers_;
  Display* dpy_;
  Window win_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(X11ClipboardTest, HandOverGivesTheTextToTheClipboardManager) {
  X11Clipboard cb(owner_.dpy, owner_.win);
  copy(cb, kPath);
  FakeManager manager(true);
  EXPECT_TRUE(cb.handOver());
  manager.stop();
  EXPECT_EQ(manager.saved, kUrl);
  EXPECT_EQ(manager.targets, "UTF8_STRING\nSTRING\n");
}

TEST_F(X11ClipboardTest, HandOverWithoutAManagerDoesNothing) {
  X11Clipboard cb(owner_.dpy, owner_.win);
  copy(cb, kPath);
  EXPECT_FALSE(cb.handOver());
  EXPECT_TRUE(cb.owner());
}

TEST_F(X11ClipboardTest, HandOverToASilentManagerEndsAtTheBound) {
  X11Clipboard cb(owner_.dpy, owner_.win);
  copy(cb, kPath);
  FakeManager manager(false);
  EXPECT_FALSE(cb.handOver(milliseconds(100)));
}

}  // namespace

}  // namespace orvane
