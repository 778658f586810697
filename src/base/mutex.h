// A mutex that clang's thread-safety analysis knows (thread_annotations.h),
// and the scoped lock that holds it. Neither may be copied; a Mutex must
// outlive every MutexLock on it.
#ifndef ORVANE_BASE_MUTEX_H_
#define ORVANE_BASE_MUTEX_H_

#include <mutex>

#include "base/thread_annotations.h"

namespace orvane {

class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ACQUIRE() { mu_.lock(); }
  void unlock() RELEASE() { mu_.unlock(); }

 private:
  std::mutex mu_;
};

// Holds `mu` from construction to the end of its scope.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mu) ACQUIRE(mu) : mu_(mu) { mu_.lock(); }
  ~MutexLock() RELEASE() { mu_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mu_;
};

}  // namespace orvane

#endif  // ORVANE_BASE_MUTEX_H_
