// Base class of an object that runs its body on a thread of its own.
#ifndef ORVANE_BASE_THREAD_H_
#define ORVANE_BASE_THREAD_H_

#include <thread>

namespace orvane {

class Thread {
 public:
  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Joins the thread if it is still running. A derived class whose body uses
  // its own members must end and wait for the thread in its own destructor:
  // by the time this one runs, the derived part is gone.
  virtual ~Thread();

  // Starts run() on a new thread with the default stack size. Throws
  // std::logic_error while an earlier start has not been waited for.
  void start();

  // The thread body. Its result is what wait() returns. An exception that
  // escapes it ends the process (std::terminate).
  virtual int run() = 0;

  // Blocks, without a time limit, until run() has returned, and gives its
  // result. Returns 0 at once when the thread was never started or has been
  // waited for already. Call it from one thread at a time.
  int wait();

 private:
  std::thread thread_;
  int result_ = 0;
};

}  // namespace orvane

#endif  // ORVANE_BASE_THREAD_H_
