// HTTP/1.0: one connection per request.
#ifndef ORVANE_HTTP_HTTP10_H_
#define ORVANE_HTTP_HTTP10_H_

#include "http/http.h"

namespace orvane {

// Holds no connection or other state of its own between requests; settings and the spare buffer
// live in the base.
class Http10 : public Http {
 public:
  Http10(std::string host, int port) : Http(std::move(host), port) {}

 protected:
  // Sent once: a failure reaches the caller without a retry.
  HttpResponse get_(const std::string& uri) override;
  HttpResponse post_(const std::string& uri, const std::string& q) override;
};

}  // namespace orvane

#endif  // ORVANE_HTTP_HTTP10_H_
