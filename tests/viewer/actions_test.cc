// The s and c keys through the key table, on the frame's picture: what they
// print, the message they set (also when they fail), and what reaches the
// folder and the clipboard.
#include "viewer/actions.h"

#include <SDL.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/clipboard.h"
#include "slideshow/image.h"
#include "support/fake_clipboard.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/test_serif.h"
#include "viewer/keys.h"
#include "viewer/saver.h"

namespace orvane {

namespace {

const std::string kPath = "/images/cache/mochi/20240105/k3f9a2.gif";
const std::string kUrl = "http://127.0.0.1:8080/mochi/20240105/k3f9a2/";
const std::string kGif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);

// Each test in a fresh working directory holding save/, with a recording
// console and fetcher and a clipboard of its own.
class ActionsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir("save", 0755), 0);
    f.console = [this](std::string_view line) { lines.emplace_back(line); };
    f.opts.host = "127.0.0.1";
    f.opts.port = 8080;
    useClipboard(&cb);
  }
  void TearDown() override { useClipboard(nullptr); }

  void showPicture(const std::string& path = kPath) {
    f.im = makeImage("今日はいい天気ですね", path);
    f.im->gif = kGif;
  }

  InTempDir dir_{"actions"};
  View view;
  FakeClock clock;
  TestSerif serif{clock};
  Frame f{view, serif};
  FakeClipboard cb;
  std::vector<std::string> lines;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ActionsTest, WithoutAPictureBothKeysDoNothing) {
  EXPECT_TRUE(pressKey(f, SDLK_s));
  EXPECT_TRUE(pressKey(f, SDLK_c));
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(serif.msgs.empty());
  EXPECT_EQ(cb.prepared, "");
  EXPECT_EQ(rmdir("save"), 0);  // empty
  ASSERT_EQ(mkdir("save", 0755), 0);
}

TEST_F(ActionsTest, SSavesTheBytesAndSaysSo) {
  showPicture();
  pressKey(f, SDLK_s);
  EXPECT_EQ(readFile("save/今日はいい天気ですね.gif"), kGif);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(serif.msgs, std::vector<std::string>{"Saved"});
}

TEST_F(ActionsTest, ANamedSaveFolderIsMadeWithItsParents) {
  showPicture();
  f.opts.saveDir = "pics/new";
  f.opts.makeSaveDir = true;
  pressKey(f, SDLK_s);
  EXPECT_EQ(readFile("pics/new/今日はいい天気ですね.gif"), kGif);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(serif.msgs, std::vector<std::string>{"Saved"});
}

TEST_F(ActionsTest, CCopiesTheAddressWithItsPortAndSaysSo) {
  showPicture();
  pressKey(f, SDLK_c);
  EXPECT_EQ(cb.text, kUrl);
  EXPECT_EQ(lines, std::vector<std::string>{"copying " + kUrl});
  EXPECT_EQ(serif.msgs, std::vector<std::string>{"Clipped URL"});

  f.opts.host = "example.org";
  f.opts.port = 80;
  pressKey(f, SDLK_c);
  EXPECT_EQ(cb.text, "http://example.org/mochi/20240105/k3f9a2/");
}

// A failed action: its text as a console line, the row's message as the
// status, and the next key still works.
TEST_F(ActionsTest, FailuresShowTheirRowsMessage) {
  struct {
    const char* name;
    SDLKey sym;
    std::string path;
    std::string saveDir;
    bool makeSaveDir;
    Clipboard::Result put;
    std::vector<std::string> lines;
    const char* msg;
  } cases[] = {
      {"no save/",
       SDLK_s,
       kPath,
       "save",
       false,
       Clipboard::Result::ok,
       {"save/今日はいい天気ですね.gif: No such file or directory"},
       "Save failed"},
      {"a file where the folder would be",
       SDLK_s,
       kPath,
       "file/sub",
       true,
       Clipboard::Result::ok,
       {"cannot make the folder file/sub: Not a directory"},
       "Save failed"},
      {"a path too short to name a page",
       SDLK_c,
       "/images/cache/x.gif",
       "save",
       false,
       Clipboard::Result::ok,
       {"/images/cache/x.gif: too short to name a picture page"},
       "Copy failed"},
      {"clipboard refused",
       SDLK_c,
       kPath,
       "save",
       false,
       Clipboard::Result::openFailed,
       {"copying " + kUrl, "OpenClipboard failed"},
       "Copy failed"},
  };
  ASSERT_EQ(rmdir("save"), 0);
  std::ofstream("file") << "x";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    serif.msgs.clear();
    showPicture(c.path);
    f.opts.saveDir = c.saveDir;
    f.opts.makeSaveDir = c.makeSaveDir;
    cb.putResult = c.put;
    EXPECT_TRUE(pressKey(f, c.sym));
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(serif.msgs, std::vector<std::string>{c.msg});
    EXPECT_EQ(serif.status(), c.msg);
    EXPECT_EQ(f.failed, c.lines.back());  // shown under the status
    pressKey(f, SDLK_p);
    EXPECT_TRUE(serif.paused());
    pressKey(f, SDLK_p);
  }
}

// The system's files, whose flush to the disk waits until the test lets it
// go, as slow storage does; a write on the thread that made it (the display
// thread) fails at once instead, so that a save there shows without hanging.
class HeldFiles : public SaveFiles {
 public:
  std::string writeTemp(const std::string& dir, std::string_view bytes, std::string* tmp) override {
    if (std::this_thread::get_id() == display_) return "written on the display thread";
    entered_.set_value();
    released_.wait();
    return systemFiles().writeTemp(dir, bytes, tmp);
  }
  std::string replace(const std::string& from, const std::string& to) override {
    return systemFiles().replace(from, to);
  }
  void remove(const std::string& path) override { systemFiles().remove(path); }
  bool heldByAnother(const std::string& dir, const std::string& name) override {
    return systemFiles().heldByAnother(dir, name);
  }

  void waitEntered() { entered_.get_future().wait(); }
  void release() { release_.set_value(); }

 private:
  const std::thread::id display_ = std::this_thread::get_id();
  std::promise<void> entered_, release_;
  std::shared_future<void> released_ = release_.get_future().share();
};

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

// s hands the save over and returns; q ends the frame loop while the flush
// is held; the save completes afterwards, whole, with nothing else left.
TEST_F(ActionsTest, ASaveOnSlowStorageHoldsUpNeitherTheFramesNorQ) {
  HeldFiles files;
  {
    Saver saver(files);
    f.saver = &saver;
    showPicture();
    pressKey(f, SDLK_s);
    files.waitEntered();
    collectSaves(f);
    EXPECT_TRUE(serif.msgs.empty());
    pressKey(f, SDLK_q);
    EXPECT_TRUE(f.done);
    EXPECT_TRUE(filesIn("save").empty());
    files.release();
  }  // the Saver's end waits for the save handed over
  EXPECT_EQ(readFile("save/今日はいい天気ですね.gif"), kGif);
  EXPECT_EQ(filesIn("save"), std::vector<std::string>{"今日はいい天気ですね.gif"});
  EXPECT_TRUE(lines.empty());
}

// The outcomes reach the frame on a later look: "Saved", or the failure's
// line, "Save failed" and its reason under it.
TEST_F(ActionsTest, ASaveHandedOverShowsItsOutcomeWhenDone) {
  std::promise<void> twoDone;
  int done = 0;
  Saver saver;
  saver.setDoneHook([&] {
    if (++done == 2) twoDone.set_value();
  });
  f.saver = &saver;
  f.clock = &clock;
  showPicture();
  pressKey(f, SDLK_s);
  f.opts.saveDir = "missing";
  pressKey(f, SDLK_s);
  twoDone.get_future().wait();
  collectSaves(f);
  EXPECT_EQ(readFile("save/今日はいい天気ですね.gif"), kGif);
  const std::string failure = "missing/今日はいい天気ですね.gif: No such file or directory";
  EXPECT_EQ(lines, std::vector<std::string>{failure});
  EXPECT_EQ(serif.msgs, (std::vector<std::string>{"Saved", "Save failed"}));
  EXPECT_EQ(f.failed, failure);
  EXPECT_EQ(f.failedUntil, clock.ticks() + kFailureTime);
}

}  // namespace

}  // namespace orvane
