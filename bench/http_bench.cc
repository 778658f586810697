// Http11 GET against the practical limit and libcurl at its best, all fetching
// from the same nginx over loopback: files of 2 KB, 64 KB, 1 MB and 50 MB,
// each with Content-Length ("length") and chunked, each over a new
// connection per request ("new") and over one connection kept alive ("kept").
// The clients are in http_clients.h: orvane, raw per request, raw
// preallocated, curl sized and curl discard.
//
// The reference each case is held against (its goals: wall time <= 1.05x,
// CPU <= 1.10x), named in its lines:
// - up to 1 MB, raw per request: a client that keeps the body has to find
//   storage for it per request, and a block this small comes from the heap
//   at the same cost for orvane and the reference;
// - 50 MB, raw preallocated: a block this large is new pages, and a client
//   that asks for 4 KiB pages pays 12,800 faults for it where orvane's Body
//   maps huge pages, so that raw per request would be beaten by the page
//   faults it takes, not by receiving; the preallocated buffer takes none.
// Each case is also held against libcurl at its best, curl sized (a 512 KiB
// receive buffer and the body kept in a buffer sized from Content-Length):
// goal <= 1.00. The other raw reference is printed beside them, without a
// goal.
//
// The server is a real nginx (scripts/bench starts it: one worker, sendfile,
// nginx's default keep-alive and its ordinary response header; /chunked/
// serves the same files through its SSI filter, which drops Content-Length,
// so nginx sends them chunked) whose port comes in ORVANE_BENCH_NGINX_PORT;
// without it these benchmarks are skipped.
//
// Interleaving. One benchmark per case. Every iteration is a round that makes
// one request with each client, in an order shuffled anew for every round
// (a fixed seed: the same orders in every run), so that every client follows
// every other as often: a rotation kept the neighbours, and the client after
// curl found the cache full of its 512 KiB buffer. Timed by hand: wall time
// (CLOCK_MONOTONIC) and the
// process's CPU time (CLOCK_PROCESS_CPUTIME_ID; nginx is another process, so
// this is the client's own work, in user space and in the kernel on its
// behalf). Each round gives one ratio orvane / raw and one orvane / curl sized
// of requests made next to each other, so a drift of the machine (frequency,
// other load) reaches both sides of a ratio alike; printed are the median
// over the rounds and the spread of their middle half. The iteration time
// Google Benchmark shows is the whole round.
//
// Peak memory (50 MB, new connection, both framings). Every request runs in
// a fresh process of its own, the helper orvane_http_probe (http_probe.cc),
// so that neither earlier requests nor memory the allocator kept from them
// change the figure: how far the request raised the resident memory at its
// peak. Under the system's transparent-huge-page mode and with huge pages
// turned off for the helper (the mode "never"); the goal is the body + 1 MiB
// and a tenth. scripts/bench counts the system calls per request with the
// same helper under strace.
//
// Printed at the end (see compare.h), e.g.
//   http 2KB length new wall vs raw: ratio <r> (<q1>-<q3>)  goal <= 1.05
//   http 2KB length new cpu vs raw: ratio <r> (<q1>-<q3>)   goal <= 1.10
//   http 2KB length new wall vs curl sized: ratio <r> (<q1>-<q3>)  goal <= 1.00
//   http 50MB chunked peak memory, thp never: <MB> MB (<q1>-<q3>)  goal <= 56.0
// and each client's wall and CPU time per request.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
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
using bench::RawClient;

constexpr std::size_t kKB = 1024, kMB = kKB * kKB;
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
  const char* label;  // "2KB", "64KB", "1MB", "50MB"
  std::size_t size;
  bool chunked;
  bool reuse;
};

std::string path(const Case& c) {
  return std::string(c.chunked ? "/chunked/" : "/") + c.label + ".gif";
}

std::string caseName(const Case& c) {
  return std::string("http ") + c.label + (c.chunked ? " chunked" : " length") +
         (c.reuse ? " kept" : " new");
}

// Index 0 is orvane, 1 raw per request, 2 raw preallocated, 3 curl sized, 4
// curl discard.
std::vector<std::unique_ptr<Client>> clients(const Case& c, int port) {
  std::vector<std::unique_ptr<Client>> all;
  all.push_back(std::make_unique<OrvaneClient>(port, path(c), c.reuse));
  all.push_back(std::make_unique<RawClient>(port, path(c), c.reuse, c.chunked, c.size));
  all.push_back(std::make_unique<RawClient>(port, path(c), c.reuse, c.chunked, c.size, true));
  all.push_back(std::make_unique<CurlClient>(port, path(c), c.reuse, CurlClient::kSized));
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
  auto all = clients(c, port);
  for (auto& client : all)  // also opens the connections the reusing clients keep
    if (client->fetch() != c.size) {
      state.SkipWithError((client->name() + ": no " + path(c) + " of the expected size").c_str());
      return;
    }

  std::vector<std::vector<Instant>> took(all.size());  // per client, per round
  std::size_t round = 0;
  std::vector<std::size_t> order(all.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::mt19937 shuffle(1);  // the same orders in every run
  for (auto _ : state) {
    double roundWall = 0;
    std::shuffle(order.begin(), order.end(), shuffle);
    for (std::size_t k = 0; k < all.size(); ++k) {
      const std::size_t i = order[k];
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

  const std::string name = caseName(c);
  // The reference held to the goals, and the other raw one (see the top).
  const std::size_t held = c.size >= (4u << 20) ? 2 : 1, other = 3 - held;
  for (std::size_t r = 0; r < round; ++r) {
    for (const char* what : {"wall", "cpu"}) {
      const bool wall = what[0] == 'w';
      const auto of = [&](std::size_t i) { return wall ? took[i][r].wall : took[i][r].cpu; };
      const std::string line = name + " " + what + " vs ";
      bench::addRatio(line + all[held]->name(), of(0) / of(held), wall ? "<= 1.05" : "<= 1.10");
      bench::addRatio(line + all[3]->name(), of(0) / of(3), "<= 1.00");
      bench::addRatio(line + all[other]->name(), of(0) / of(other));
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
      const std::string who = name + " " + all[i]->name();
      bench::addFigure(who + " wall", 1e6 * took[i][r].wall, "us");
      bench::addFigure(who + " cpu", 1e6 * took[i][r].cpu, "us");
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(round * all.size() * c.size));
}

// Runs the helper for one request with client `kind` in a process of its
// own; returns how far that request raised the resident memory at its peak,
// in bytes, or -1 when the helper failed.
long long peakGrowth(const std::string& kind, int port, const Case& c, bool thp) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addclose(&fa, fds[1]);
  std::string program = ORVANE_HTTP_PROBE, portText = std::to_string(port), file = path(c),
              size = std::to_string(c.size), client = kind, one = "1", mode = "no-thp";
  std::vector<char*> argv{program.data(), client.data(), portText.data(),
                          file.data(),    size.data(),   one.data()};
  if (!thp) argv.push_back(mode.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid = -1;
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

// The system-wide transparent-huge-page mode: the bracketed word of
// /sys/kernel/mm/transparent_hugepage/enabled, or "unknown".
std::string thpMode() {
  std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string line;
  std::getline(f, line);
  const auto a = line.find('['), b = line.find(']');
  return a != std::string::npos && b > a ? line.substr(a + 1, b - a - 1) : "unknown";
}

void BM_HttpPeakMemory(benchmark::State& state, Case c, bool thp) {
  const int port = serverPort();
  if (!setUp(state, port)) return;
  const std::vector<std::string> kinds{"orvane", "raw", "curl sized", "curl discard"};
  std::vector<std::vector<double>> grew(kinds.size());
  std::size_t round = 0;
  for (auto _ : state) {
    const Instant t0 = now();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      const std::size_t i = (k + round) % kinds.size();
      const long long g = peakGrowth(kinds[i], port, c, thp);
      if (g < 0) {
        state.SkipWithError((kinds[i] + ": no peak memory from " ORVANE_HTTP_PROBE).c_str());
        return;
      }
      grew[i].push_back(static_cast<double>(g));
    }
    state.SetIterationTime(now().wall - t0.wall);
    ++round;
  }
  const std::string name = std::string("http ") + c.label + (c.chunked ? " chunked" : " length") +
                           " peak memory, thp " + (thp ? thpMode() : "never");
  char goal[32];
  std::snprintf(goal, sizeof goal, "<= %.1f", (1.1 * static_cast<double>(c.size) + kMB) / kMB);
  for (std::size_t r = 0; r < round; ++r)
    for (std::size_t i = 0; i < kinds.size(); ++i)
      bench::addFigure(name + " " + kinds[i], grew[i][r] / kMB, "MB", i == 0 ? goal : "");
}

// Rounds per case: each case takes about a second.
void registerAll() {
  const struct {
    const char* label;
    std::size_t size;
    int rounds;
  } sizes[] = {
      {"2KB", 2 * kKB, 3000}, {"64KB", 64 * kKB, 2000}, {"1MB", kMB, 300}, {"50MB", 50 * kMB, 15}};
  for (const auto& s : sizes)
    for (bool chunked : {false, true})
      for (bool reuse : {false, true}) {
        const Case c{s.label, s.size, chunked, reuse};
        std::string name = std::string("BM_HttpGet/") + s.label + (chunked ? "_chunked" : "") +
                           (reuse ? "_kept" : "");
        auto* b = benchmark::RegisterBenchmark(name.c_str(), BM_HttpGet, c);
        b->UseManualTime()->Iterations(s.rounds);
        if (s.size >= kMB) b->Unit(benchmark::kMillisecond);
      }
  for (bool chunked : {false, true})
    for (bool thp : {true, false}) {
      const Case c{"50MB", 50 * kMB, chunked, false};
      std::string name = std::string("BM_HttpPeakMemory/50MB") + (chunked ? "_chunked" : "") +
                         (thp ? "_thp_" + thpMode() : "_thp_never");
      benchmark::RegisterBenchmark(name.c_str(), BM_HttpPeakMemory, c, thp)
          ->UseManualTime()
          ->Iterations(8)
          ->Unit(benchmark::kMillisecond);
    }
}

[[maybe_unused]] const int registered = (registerAll(), 0);

}  // namespace

}  // namespace orvane
