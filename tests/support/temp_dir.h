// Temporary folders for tests (POSIX). TempDir makes a new empty folder under
// $TMPDIR (else /tmp) and removes it with everything in it when it goes;
// InTempDir also makes it the working directory for its lifetime. Both throw
// std::runtime_error when the folder cannot be made or entered.
#ifndef ORVANE_TESTS_SUPPORT_TEMP_DIR_H_
#define ORVANE_TESTS_SUPPORT_TEMP_DIR_H_

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace orvane {

class TempDir {
 public:
  // `tag` goes into the folder's name, to tell which test left one behind.
  explicit TempDir(const std::string& tag) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvane-" + tag + "-XXXXXX";
    if (!mkdtemp(&pattern[0])) throw std::runtime_error(pattern + ": cannot make the folder");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;  // a test that failed half-way may have left anything
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class InTempDir : public TempDir {
 public:
  explicit InTempDir(const std::string& tag) : TempDir(tag), old_(std::filesystem::current_path()) {
    std::filesystem::current_path(path());
  }
  ~InTempDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }

 private:
  std::filesystem::path old_;
};

}  // namespace orvane

#endif  // ORVANE_TESTS_SUPPORT_TEMP_DIR_H_
