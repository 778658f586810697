// Saves off the display thread. The s key hands the picture's bytes to a
// Saver, whose one worker thread makes the folder when asked and writes the
// file (platform/save.h) in the order the saves came; the display thread
// picks the results up on a later frame (done()), woken by the hook. Slow
// storage (a flush to the disk that takes seconds) then holds up neither the
// frames nor q: the program closes its window first and destroys its Saver
// last, which lets the saves under way complete. A save is whole or absent
// (save.h), so none is ever left half-written under its name.
#ifndef ORVANE_VIEWER_SAVER_H_
#define ORVANE_VIEWER_SAVER_H_

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/save.h"

namespace orvane {

class Saver {
 public:
  // `files` must outlive the Saver. The worker starts with the first save.
  explicit Saver(SaveFiles& files = systemFiles());
  // Waits for every save handed over to complete, then ends the worker.
  ~Saver();
  Saver(const Saver&) = delete;
  Saver& operator=(const Saver&) = delete;

  // Hands over one save: saveIn(dir, title, gif), after making `dir` with its
  // parents when `makeDir` is set. Display thread; never waits on the files.
  void add(std::string dir, bool makeDir, std::string title, std::string gif);

  // The outcome of each save completed since the last call, in order: empty
  // for a saved file, else the failure's text (saveIn's, or "cannot make the
  // folder DIR: REASON"). Thread-safe.
  std::vector<std::string> done();

  // Called on the worker thread after each save completes; set it before
  // the first add(), or to null (under the Saver's lock) when its target goes.
  void setDoneHook(std::function<void()> hook);

 private:
  struct Job {
    std::string dir, title, gif;
    bool makeDir;
  };
  void work();

  SaveFiles& files_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;           // guarded by mu_
  std::vector<std::string> done_;  // guarded by mu_
  std::function<void()> hook_;     // guarded by mu_
  bool ending_ = false;            // guarded by mu_
  std::thread worker_;             // display thread
};

// One save as the worker makes it, on the calling thread; returns its
// outcome as Saver::done() gives it.
std::string saveNow(SaveFiles& files, const std::string& dir, bool makeDir,
                    const std::string& title, const std::string& gif);

}  // namespace orvane

#endif  // ORVANE_VIEWER_SAVER_H_
