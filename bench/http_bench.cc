// Http11 GET against libcurl, both fetching from the same nginx over loopback:
// files of 2 KB, 1 MB and 50 MB, each over a new connection per request and
// over one connection kept alive across requests.
//
// The server is a real nginx (scripts/bench starts it: one worker, sendfile,
// nginx's default keep-alive and its ordinary response header) whose port
// comes in ORVANE_BENCH_NGINX_PORT; without it these benchmarks are skipped.
//
// Clients. orvane: Http11 with close(true) (a new connection per request,
// "Connection: close") or close(false) (the default: the connection is kept).
// libcurl: one easy handle; for a new connection per request it sends
// "Connection: close" too and has CURLOPT_FORBID_REUSE, so the exchanges on
// the wire are the same; kept alive, the handle reuses its connection. Its
// write callback appends to a std::string, as orvane keeps the body in
// HttpResponse::messageBody ("curl string"); on 50 MB a second libcurl client
// throws the body away ("curl discard"), the floor of what receiving costs.
//
// Interleaving. One benchmark per case. Every iteration is a round that makes
// one request with each client, the order rotating from round to round (A B,
// B A, ...; with three clients A B C, B C A, C A B), timed by hand: wall time
// (CLOCK_MONOTONIC) and the process's CPU time (CLOCK_PROCESS_CPUTIME_ID;
// nginx is another process, so this is the client's own work, in user space
// and in the kernel on its behalf). Each round gives one ratio orvane /
// libcurl of requests made next to each other, so a drift of the machine
// (frequency, other load) reaches both sides of a ratio alike; the printed
// ratio is the median over the rounds. The iteration time Google Benchmark
// shows is the whole round.
//
// Peak memory (50 MB, new connection). Every request runs in a fresh process
// of its own, the helper orvane_http_peak (http_peak.cc), so that neither
// earlier requests nor memory the allocator kept from them (which a forked
// child would inherit) change the figure: it makes its client, resets the
// kernel's high-water mark of its resident set (writing 5 to
// /proc/self/clear_refs), notes VmRSS, makes the request and reports VmHWM
// minus that VmRSS: how far the request raised the resident memory at its
// peak. The clients take turns as above; the ratio is the median of orvane /
// curl string per round.
//
// Printed at the end (see compare.h), e.g.
//   http 2KB: ratio <r>              wall time, new connection per request
//   http 2KB cpu: ratio <r>          CPU time, new connection per request
//   http 2KB reused wall: ratio <r>  kept alive
//   http 2KB reused cpu: ratio <r>
//   http 50MB cpu per MB vs curl discard: ratio <r>
//   http 50MB peak memory: ratio <r>
// and the median throughput of each client on 1 MB and 50 MB in MB/s
// (MB = 2^20 bytes, as the file sizes), and on 50 MB its CPU time per MB and
// its peak memory.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "compare.h"
#include "http_clients.h"

extern char** environ;

namespace orvane {

namespace {

using bench::Client;
using bench::CurlClient;
using bench::OrvaneClient;

constexpr std::size_t kMB = std::size_t(1) << 20;
const char kNoServer[] =
    "ORVANE_BENCH_NGINX_PORT is not set: the HTTP benchmarks need the nginx that scripts/bench "
    "starts";

int serverPort() {
  const char* p = std::getenv("ORVANE_BENCH_NGINX_PORT");
  return p ? std::atoi(p) : 0;
}

struct Instant {
  double wall;
  double cpu;
};

double seconds(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Instant now() { return {seconds(CLOCK_MONOTONIC), seconds(CLOCK_PROCESS_CPUTIME_ID)}; }

struct Case {
  const char* label;  // "2KB", "1MB", "50MB"
  std::size_t size;
  bool reuse;
};

std::string path(const Case& c) { return std::string("/") + c.label + ".gif"; }

std::vector<std::unique_ptr<Client>> clients(const Case& c, int port, bool discarding) {
  std::vector<std::unique_ptr<Client>> all;
  all.push_back(std::make_unique<OrvaneClient>(port, path(c), c.reuse));
  all.push_back(std::make_unique<CurlClient>(port, path(c), c.reuse, CurlClient::kString));
  if (discarding)
    all.push_back(std::make_unique<CurlClient>(port, path(c), c.reuse, CurlClient::kDiscard));
  return all;
}

bool setUp(benchmark::State& state, int port) {
  static bool curl = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!port)
    state.SkipWithError(kNoServer);
  else if (!curl)
    state.SkipWithError("curl_global_init failed");
  return port && curl;
}

// Wall and CPU time per request; see the top of the file.
void BM_HttpGet(benchmark::State& state, Case c) {
  const int port = serverPort();
  if (!setUp(state, port)) return;
  const bool big = c.size >= 50 * kMB;
  auto all = clients(c, port, big);
  for (auto& client : all)  // also opens the connections the reusing clients keep
    if (client->fetch() != c.size) {
      state.SkipWithError((client->name() + ": no " + path(c) + " of the expected size").c_str());
      return;
    }

  std::vector<std::vector<Instant>> took(all.size());  // per client, per round
  std::size_t round = 0;
  for (auto _ : state) {
    double roundWall = 0;
    for (std::size_t k = 0; k < all.size(); ++k) {
      const std::size_t i = (k + round) % all.size();
      const Instant t0 = now();
      const std::size_t got = all[i]->fetch();
      const Instant t1 = now();
      if (got != c.size) {
        state.SkipWithError((all[i]->name() + ": short body").c_str());
        return;
      }
      took[i].push_back({t1.wall - t0.wall, t1.cpu - t0.cpu});
      roundWall += t1.wall - t0.wall;
    }
    state.SetIterationTime(roundWall);
    ++round;
  }

  const std::string name = std::string("http ") + c.label;
  const std::string wallName = c.reuse ? name + " reused wall" : name;
  const std::string cpuName = name + (c.reuse ? " reused cpu" : " cpu");
  const double mb = static_cast<double>(c.size) / kMB;
  for (std::size_t r = 0; r < round; ++r) {
    const Instant& o = took[0][r];
    if (!big) {
      bench::addRatio(wallName, o.wall / took[1][r].wall);
      bench::addRatio(cpuName, o.cpu / took[1][r].cpu);
    } else {
      // Against curl string under the same names as the smaller files; against
      // curl discard as well.
      const std::string stem = name + (c.reuse ? " reused" : "");
      bench::addRatio(wallName, o.wall / took[1][r].wall);
      bench::addRatio(stem + " wall vs curl discard", o.wall / took[2][r].wall);
      bench::addRatio(stem + " cpu per MB vs curl string", o.cpu / took[1][r].cpu);
      bench::addRatio(stem + " cpu per MB vs curl discard", o.cpu / took[2][r].cpu);
    }
    if (c.size >= kMB)
      for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string who = name + (c.reuse ? " reused " : " ") + all[i]->name();
        bench::addFigure(who + " throughput", mb / took[i][r].wall, "MB/s");
        if (big) bench::addFigure(who + " cpu per MB", 1e3 * took[i][r].cpu / mb, "ms");
      }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(round * all.size() * c.size));
}

// Runs the helper for one request with client `kind` in a process of its
// own; returns how far that request raised the resident memory at its peak,
// in bytes, or -1 when the helper failed.
long long peakGrowth(const std::string& kind, int port, const Case& c) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addclose(&fa, fds[1]);
  std::string program = ORVANE_HTTP_PEAK, portText = std::to_string(port), file = path(c),
              size = std::to_string(c.size), client = kind;
  char* argv[] = {program.data(), client.data(), portText.data(),
                  file.data(),    size.data(),   nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  std::string out;
  char buf[64];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
  close(fds[0]);
  int status = 1;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status))
    return -1;
  return std::atoll(out.c_str());
}

void BM_HttpPeakMemory(benchmark::State& state, Case c) {
  const int port = serverPort();
  if (!setUp(state, port)) return;
  const std::vector<std::string> kinds{"orvane", "curl string", "curl discard"};
  std::vector<std::vector<double>> grew(kinds.size());
  std::size_t round = 0;
  for (auto _ : state) {
    const Instant t0 = now();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      const std::size_t i = (k + round) % kinds.size();
      const long long g = peakGrowth(kinds[i], port, c);
      if (g < 0) {
        state.SkipWithError((kinds[i] + ": no peak memory from " ORVANE_HTTP_PEAK).c_str());
        return;
      }
      grew[i].push_back(static_cast<double>(g));
    }
    state.SetIterationTime(now().wall - t0.wall);
    ++round;
  }
  const std::string name = std::string("http ") + c.label;
  for (std::size_t r = 0; r < round; ++r) {
    bench::addRatio(name + " peak memory", grew[0][r] / grew[1][r]);
    for (std::size_t i = 0; i < kinds.size(); ++i)
      bench::addFigure(name + " " + kinds[i] + " peak memory", grew[i][r] / kMB, "MB");
  }
}

// Rounds per case: each case takes one to a few seconds.
BENCHMARK_CAPTURE(BM_HttpGet, 2KB, Case{"2KB", 2048, false})->UseManualTime()->Iterations(4000);
BENCHMARK_CAPTURE(BM_HttpGet, 2KB_reused, Case{"2KB", 2048, true})
    ->UseManualTime()
    ->Iterations(10000);
BENCHMARK_CAPTURE(BM_HttpGet, 1MB, Case{"1MB", kMB, false})->UseManualTime()->Iterations(1000);
BENCHMARK_CAPTURE(BM_HttpGet, 1MB_reused, Case{"1MB", kMB, true})
    ->UseManualTime()
    ->Iterations(1000);
BENCHMARK_CAPTURE(BM_HttpGet, 50MB, Case{"50MB", 50 * kMB, false})
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HttpGet, 50MB_reused, Case{"50MB", 50 * kMB, true})
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HttpPeakMemory, 50MB, Case{"50MB", 50 * kMB, false})
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace orvane
