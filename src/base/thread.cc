/*
 * Runs a virtual body on one std::thread, leaving its result in a member.
 */
#include "base/thread.h"

#include <stdexcept>

namespace orvane {

Thread::~Thread() { wait(); }

void Thread::start() {
  if (thread_.joinable()) throw std::logic_error("thread started twice");
  thread_ = std::thread([this] { result_ = run(); });
}

int Thread::wait() {
  // Joining first makes the body's write to result_ visible here.
  if (thread_.joinable()) thread_.join();
  return result_;
}

}  // namespace orvane
