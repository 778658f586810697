// The HTTP client's own error type: a response that cannot be read as HTTP.
#ifndef ORVANE_HTTP_HTTP_ERROR_H_
#define ORVANE_HTTP_HTTP_ERROR_H_

#include <stdexcept>
#include <string>

class HttpError : public std::runtime_error {
 public:
  explicit HttpError(const std::string& msg) : std::runtime_error(msg) {}
};

#endif  // ORVANE_HTTP_HTTP_ERROR_H_
