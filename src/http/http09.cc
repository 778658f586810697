/*
 * Sends a bare request line on a connection of its own and refuses POST by throwing.
 */
#include "http/http09.h"

#include <stdexcept>

namespace orvane {

HttpResponse Http09::get_(const std::string& uri) { return exchangeOnce("GET " + uri + "\r\n"); }

HttpResponse Http09::post_(const std::string&, const std::string&) {
  throw std::runtime_error("POST is not part of HTTP/0.9");
}

}  // namespace orvane
