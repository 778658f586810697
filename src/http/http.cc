#include "http/http.h"

#include "http/uri.h"

namespace orvane {

Http::Http(std::string host, int port)
    : host_(std::move(host)), port_(port), waiter_(std::make_shared<Waiter>()) {}

HttpResponse Http::get(const std::string& uri) { return get_(uri); }

HttpResponse Http::get(const std::string& uri, const std::string& q) { return get(uri + "?" + q); }

HttpResponse Http::get(const std::string& uri, const Fields& q) { return get(uri, joinQuery(q)); }

HttpResponse Http::post(const std::string& uri, const std::string& q) { return post_(uri, q); }

HttpResponse Http::post(const std::string& uri, const Fields& q) { return post(uri, joinQuery(q)); }

std::string Http::joinQuery(const Fields& q) {
  std::string qs;
  for (const auto& [k, v] : q) qs += k + "=" + v + "&";
  if (!qs.empty()) qs.pop_back();
  return encodeUri(qs);
}

std::string Http::createCommonHeader() {
  // The port the connection goes to (SocketStream::connect takes its low 16
  // bits) is part of the Host field unless it is the scheme's default.
  const int wirePort = port_ & 0xFFFF;
  std::string headerStr = "Host: ";
  headerStr.append(host_);
  if (wirePort != 80) headerStr.append(":").append(std::to_string(wirePort));
  headerStr.append("\r\n");
  for (const auto& [k, v] : header) headerStr.append(k).append(": ").append(v).append("\r\n");
  return headerStr;
}

std::unique_ptr<Stream> Http::connect() { return SocketStream::connect(host_, port_, waiter_); }

std::unique_ptr<Stream> Http::open() {
  std::unique_ptr<Stream> s = connect();
  s->adoptBuffer(std::move(spare_));
  return s;
}

HttpResponse Http::read(Stream& s) const {
  ResponseLimits limits;
  limits.maxLine = maxLine_.load(std::memory_order_relaxed);
  limits.maxHead = maxHead_.load(std::memory_order_relaxed);
  limits.maxFields = maxFields_.load(std::memory_order_relaxed);
  limits.maxBody = maxBody_.load(std::memory_order_relaxed);
  return HttpResponse(s, limits);
}

HttpResponse Http::exchangeOnce(const std::string& request) {
  Exchange exchange(*this);
  std::unique_ptr<Stream> ss = open();
  ss->write(request);
  HttpResponse res = read(*ss);
  ss->close();
  retire(*ss);
  return res;
}

}  // namespace orvane
