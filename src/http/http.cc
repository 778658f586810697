#include "http/http.h"

#include "http/uri.h"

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
  std::string headerStr = "Host: " + host_ + "\r\n";
  for (const auto& [k, v] : header) headerStr += k + ": " + v + "\r\n";
  return headerStr;
}

std::unique_ptr<Stream> Http::connect() { return SocketStream::connect(host_, port_, waiter_); }

HttpResponse Http::exchangeOnce(const std::string& request) {
  std::unique_ptr<Stream> ss = connect();
  ss->write(request);
  HttpResponse res(*ss);
  ss->close();
  return res;
}
