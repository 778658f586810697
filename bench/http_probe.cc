// orvane_http_peak CLIENT PORT PATH SIZE: one GET of PATH from 127.0.0.1:PORT
// with CLIENT ("orvane", "curl string" or "curl discard", see http_clients.h),
// in this fresh process, for the peak-memory benchmark in http_bench.cc.
// Prints how far the request raised the resident memory at its peak, in bytes:
// the high-water mark of the resident set (VmHWM, reset just before by writing
// 5 to /proc/self/clear_refs) minus the resident set before the request.
// Exits with 1, printing nothing, when the body is not SIZE bytes long or the
// figures cannot be read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "http_clients.h"

namespace {

// A field of /proc/self/status given in kB (VmRSS, VmHWM) in bytes, or -1.
long long statusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
      return std::atoll(line.c_str() + n + 1) * 1024;
  return -1;
}

bool resetPeak() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool written = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s CLIENT PORT PATH SIZE\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1];
  const int port = std::atoi(argv[2]);
  const std::string path = argv[3];
  const std::size_t size = std::strtoull(argv[4], nullptr, 10);
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 1;
  std::unique_ptr<orvane::bench::Client> client;
  if (kind == "orvane")
    client = std::make_unique<orvane::bench::OrvaneClient>(port, path, false);
  else if (kind == "curl string" || kind == "curl discard")
    client = std::make_unique<orvane::bench::CurlClient>(port, path, false,
                                                         kind == "curl string"
                                                             ? orvane::bench::CurlClient::kString
                                                             : orvane::bench::CurlClient::kDiscard);
  else
    return 2;
  if (!resetPeak()) return 1;
  const long long before = statusBytes("VmRSS");
  const bool ok = client->fetch() == size;
  const long long peak = statusBytes("VmHWM");
  if (!ok || before < 0 || peak < 0) return 1;
  std::printf("%lld\n", peak - before);
  return 0;
}
