#include "viewer/saver.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

namespace orvane {

std::string saveNow(SaveFiles& files, const std::string& dir, bool makeDir,
                    const std::string& title, const std::string& gif) {
  if (makeDir) {
    std::error_code ec;
    // u8path: on Windows a path made from a plain string would read it in the
    // ANSI code page, not as the UTF-8 the options hold.
    std::filesystem::create_directories(std::filesystem::u8path(dir), ec);
    if (ec) return "cannot make the folder " + dir + ": " + ec.message();
  }
  try {
    saveIn(dir, title, gif, files);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

Saver::Saver(SaveFiles& files) : files_(files) {}

Saver::~Saver() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    ending_ = true;
  }
  cv_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void Saver::add(std::string dir, bool makeDir, std::string title, std::string gif) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    jobs_.push_back(Job{std::move(dir), std::move(title), std::move(gif), makeDir});
  }
  cv_.notify_all();
  if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
}

std::vector<std::string> Saver::done() {
  std::lock_guard<std::mutex> lock(mu_);
  return std::exchange(done_, {});
}

void Saver::setDoneHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(mu_);
  hook_ = std::move(hook);
}

void Saver::work() {
  std::unique_lock<std::mutex> lock(mu_);
  while (true) {
    cv_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
    // Ending waits for the saves handed over: each is the user's picture.
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    std::string outcome = saveNow(files_, job.dir, job.makeDir, job.title, job.gif);
    lock.lock();
    done_.push_back(std::move(outcome));
    if (hook_) hook_();
  }
}

}  // namespace orvane
