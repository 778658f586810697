/*
 * Formats each request as one string, head and body together, and leaves the connection to
 * exchangeOnce.
 */
#include "http/http10.h"

namespace orvane {

HttpResponse Http10::get_(const std::string& uri) {
  return exchangeOnce("GET " + uri + " HTTP/1.0\r\n" + createCommonHeader() + "\r\n");
}

HttpResponse Http10::post_(const std::string& uri, const std::string& q) {
  // The length counts bytes of q, not characters.
  return exchangeOnce("POST " + uri + " HTTP/1.0\r\n" + createCommonHeader() +
                      "Content-Length: " + std::to_string(q.size()) + "\r\n\r\n" + q);
}

}  // namespace orvane
