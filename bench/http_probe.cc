// orvane_http_probe CLIENT PORT PATH SIZE [REQUESTS [kept] [no-thp]]: GETs of
// PATH (a body of SIZE bytes; chunked when PATH starts with /chunked/) from
// 127.0.0.1:PORT with CLIENT ("raw", "orvane", "curl discard", "curl sized",
// see http_clients.h), in this fresh process, for the HTTP benchmarks:
//   - the peak memory of one request (REQUESTS 1, the default): prints how far
//     the request raised the resident memory at its peak, in bytes: the
//     high-water mark of the resident set (VmHWM, reset just before by
//     writing 5 to /proc/self/clear_refs) minus the resident set before it;
//   - the system calls per request, under strace -c -f: REQUESTS requests,
//     "kept" on one connection (else a new one each), so that the difference
//     between two counts over different numbers of requests is theirs alone.
// "no-thp" turns transparent huge pages off for this process
// (PR_SET_THP_DISABLE), as the system-wide mode "never" would.
// Exits with 1, printing nothing, when a body is not SIZE bytes long or the
// figures cannot be read.
#include <sys/prctl.h>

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
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s CLIENT PORT PATH SIZE [REQUESTS [kept] [no-thp]]\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1];
  const int port = std::atoi(argv[2]);
  const std::string path = argv[3];
  const std::size_t size = std::strtoull(argv[4], nullptr, 10);
  const int requests = argc > 5 ? std::atoi(argv[5]) : 1;
  bool reuse = false;
  for (int i = 6; i < argc; ++i) {
    if (std::strcmp(argv[i], "kept") == 0)
      reuse = true;
    else if (std::strcmp(argv[i], "no-thp") == 0 && prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0)
      return 1;
  }
  const bool chunked = path.rfind("/chunked/", 0) == 0;
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 1;
  using namespace orvane::bench;
  std::unique_ptr<Client> client;
  if (kind == "raw")
    client = std::make_unique<RawClient>(port, path, reuse, chunked, size);
  else if (kind == "orvane")
    client = std::make_unique<OrvaneClient>(port, path, reuse);
  else if (kind == "curl discard" || kind == "curl sized")
    client = std::make_unique<CurlClient>(
        port, path, reuse, kind == "curl sized" ? CurlClient::kSized : CurlClient::kDiscard);
  else
    return 2;
  if (requests != 1) {
    for (int i = 0; i < requests; ++i)
      if (client->fetch() != size) return 1;
    return 0;
  }
  if (!resetPeak()) return 1;
  const long long before = statusBytes("VmRSS");
  const bool ok = client->fetch() == size;
  const long long peak = statusBytes("VmHWM");
  if (!ok || before < 0 || peak < 0) return 1;
  std::printf("%lld\n", peak - before);
  return 0;
}
