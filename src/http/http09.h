// HTTP/0.9: "GET <uri>" alone, no header lines; the answer is a bare body.
#ifndef ORVANE_HTTP_HTTP09_H_
#define ORVANE_HTTP_HTTP09_H_

#include "http/http.h"

namespace orvane {

class Http09 : public Http {
 public:
  Http09(std::string host, int port) : Http(std::move(host), port) {}

 protected:
  HttpResponse get_(const std::string& uri) override;
  // HTTP/0.9 has no POST: throws std::runtime_error "POST is not part of
  // HTTP/0.9" without connecting or sending anything.
  HttpResponse post_(const std::string& uri, const std::string& q) override;
};

}  // namespace orvane

#endif  // ORVANE_HTTP_HTTP09_H_
