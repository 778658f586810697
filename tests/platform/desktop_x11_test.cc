// The desktop on Linux without a display: the video driver chosen from the
// environment, the event filter, and the clipboard under a driver that has
// none.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "support/error_text.h"

// Last: Xlib's macros (None, Bool) would break the GoogleTest headers.
#include <SDL_syswm.h>

#include "platform/clipboard_x11.h"
#include "platform/desktop_x11.h"

namespace orvane {

namespace {

constexpr int kClassic = SDL_VERSIONNUM(1, 2, 15), kCompat = SDL_VERSIONNUM(1, 2, 60);

// Only window drivers: the user's choice as it is, X11 where DISPLAY names a
// display, Wayland where only WAYLAND_DISPLAY does and the SDL can draw there;
// never SDL 1.2's fallback to the terminal.
TEST(ChooseVideoDriverTest, WindowDriversOnly) {
  const std::string noX = "cannot open a window: no X display (DISPLAY is not set)";
  struct {
    const char *driver, *display, *wayland;
    int sdl;
    const char* runtimeDir;
    std::string chosen, problem;
  } cases[] = {
      {nullptr, nullptr, nullptr, kClassic, "/run/user/1", "", noX},
      {"", "", "", kCompat, "/run/user/1", "", noX},
      {nullptr, ":0", nullptr, kClassic, nullptr, "x11", ""},
      {nullptr, ":0", "wayland-0", kCompat, "/run/user/1", "x11", ""},
      {nullptr, nullptr, "wayland-0", kCompat, "/run/user/1", "wayland", ""},
      {nullptr, nullptr, "/run/w/wayland-0", kCompat, nullptr, "wayland", ""},
      {nullptr, nullptr, "wayland-0", kCompat, nullptr, "",
       "cannot open a window: Wayland display wayland-0: XDG_RUNTIME_DIR is not set"},
      {"", "", "wayland-0", kCompat, "/run/user/1", "wayland", ""},
      {nullptr, nullptr, "wayland-0", kClassic, "/run/user/1", "",
       "cannot open a window: no X display (DISPLAY is not set), and this SDL 1.2.15 cannot draw "
       "on Wayland (sdl12-compat can)"},
      {"dummy", nullptr, nullptr, kClassic, nullptr, "", ""},
      {"fbcon", ":0", nullptr, kClassic, nullptr, "", ""},
      {"x11", "", nullptr, kClassic, nullptr, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("SDL_VIDEODRIVER=") + (c.driver ? c.driver : "(unset)") +
                 " DISPLAY=" + (c.display ? c.display : "(unset)") +
                 " WAYLAND_DISPLAY=" + (c.wayland ? c.wayland : "(unset)"));
    VideoEnv env;
    env.videoDriver = c.driver;
    env.display = c.display;
    env.waylandDisplay = c.wayland;
    env.linkedSdl = c.sdl;
    env.runtimeDir = c.runtimeDir;
    VideoChoice v = chooseVideoDriver(env);
    EXPECT_EQ(v.driver, c.chosen);
    EXPECT_EQ(v.problem, c.problem);
  }
}

// Under a driver without a clipboard (neither X11 nor SDL2's), c fails with
// the reason in this system's words.
TEST(DesktopClipboardTest, UnderADriverWithoutOneTheReasonIsGiven) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  std::string error = errorOf([] {
    clip("example.org", 80, "/images/cache/a/b/c.gif", systemClipboard(), [](std::string_view) {});
  });
  closeClipboard();
  SDL_Quit();
  EXPECT_EQ(error, "no clipboard under SDL's dummy video driver");
}

// SDL's own events all pass the filter, and of the X events only a window's
// destruction; selection traffic goes to the clipboard instead of SDL's queue.
TEST(KeepEventTest, KeepsEverySdlEventAndOfXEventsDestroyedWindows) {
  SDL_Event key = {};
  key.type = SDL_KEYDOWN;
  EXPECT_TRUE(keepEvent(key, nullptr));

  SDL_Event bare = {};
  bare.type = SDL_SYSWMEVENT;
  EXPECT_FALSE(keepEvent(bare, nullptr));

  X11Clipboard cb(nullptr, 0);  // without a display it takes nothing
  struct Row {
    int xtype;
    bool kept;
  };
  for (Row r : {Row{SelectionRequest, false}, Row{SelectionClear, false},
                Row{SelectionNotify, false}, Row{DestroyNotify, true}, Row{MotionNotify, false},
                Row{Expose, false}, Row{PropertyNotify, false}}) {
    SDL_SysWMmsg msg = {};
    SDL_VERSION(&msg.version);
    msg.subsystem = SDL_SYSWM_X11;
    msg.event.xevent.type = r.xtype;
    SDL_Event ev = {};
    ev.type = SDL_SYSWMEVENT;
    ev.syswm.msg = &msg;
    EXPECT_EQ(keepEvent(ev, &cb), r.kept) << "X event type " << r.xtype;
  }
}

}  // namespace

}  // namespace orvane
