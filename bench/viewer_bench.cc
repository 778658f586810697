// orvane_viewer_bench ORVANE PROBE PORT DRIVER RUNS [stalled]: the viewer as a user
// meets it, run RUNS times under DRIVER ("x11": the display in DISPLAY, or
// "dummy": SDL's dummy driver) against the sample service on 127.0.0.1:PORT,
// with the library PROBE (viewer_probe.cc) loaded into the program. Each run
// starts the program and notes, on CLOCK_MONOTONIC:
//   - exec to first picture: from just before posix_spawn to the first flip
//     that put a picture on screen;
//   - the key to the end: a key sent at a random point of the frame cycle
//     (200 to 500 ms after the first picture: q in most runs, Escape and the
//     close button in every fifth run each), to the moment waitpid reports
//     the program's end;
// and in three runs of their own the idle cost: the program's CPU time (all
// its threads' schedstat) over 3 s, as a share of one core, where nothing on
// screen changes: running (5 s after the first picture, once its fade has
// converged, with a picture interval far longer than the run), paused (p
// sent 100 ms after the first picture, measured from 5 s after it) and
// showing ERROR (pointed at a port nothing listens on, from 4 s after the
// start, while the failure back-off grows). The paused and ERROR runs end
// with SIGTERM, which ends the program as q does.
// Prints the median and the maximum of each, with its goal.
// "stalled": against a service whose second picture never comes
// (tests/window/hostile_service.py, scenario stall), with a picture interval
// of 5 s (the floor) and q 5.3 to 5.6 s after the first picture, so that the fetcher is
// waiting for the silent server's answer: q to the end alone.
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

long long nowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The CPU time of all threads of a process, in seconds: the first field of
// each /proc/PID/task/TID/schedstat (nanoseconds on a CPU), finer than the
// clock ticks of /proc/PID/stat.
double cpuSeconds(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(tasks.c_str());
  if (!d) return -1;
  double ns = 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream f(tasks + "/" + e->d_name + "/schedstat");
    double onCpu = 0;
    if (f >> onCpu) ns += onCpu;
  }
  closedir(d);
  return ns / 1e9;
}

// What a run measures besides its times.
enum class Idle { none, running, paused, error };

// A port on 127.0.0.1 that nothing listens on: one the system gave and took back.
int closedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    std::exit(1);
  close(s);
  return ntohs(a.sin_port);
}

// The share of one core the process `pid` used over the next `over` (all its
// threads): the hook for every idle figure.
double coreShare(pid_t pid, std::chrono::milliseconds over) {
  const double c0 = cpuSeconds(pid);
  std::this_thread::sleep_for(over);
  return (cpuSeconds(pid) - c0) / (static_cast<double>(over.count()) / 1000);
}

struct Run {
  long long spawned = 0, picture = 0, key = 0, ended = 0;
  long long flips = 0;
  double idleCore = -1;
};

// Reads "<what> <value>" lines from fd until the program closes it.
class Lines {
 public:
  explicit Lines(int fd) : fd_(fd) {}
  // The next line, or "" at the end.
  std::string next() {
    for (;;) {
      auto nl = buf_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buf_.substr(0, nl);
        buf_.erase(0, nl + 1);
        return line;
      }
      char chunk[256];
      ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buf_.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  std::string buf_;
};

Run runOnce(const std::string& orvane, const std::string& probe, int port,
            const std::string& driver, const std::string& key, int delayMs, Idle idle = Idle::none,
            int intervalS = 3600) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("SDL_VIDEODRIVER=", 0) != 0 && v.rfind("LD_PRELOAD=", 0) != 0) env.push_back(v);
  }
  env.push_back("LD_PRELOAD=" + probe);
  env.push_back("ORVANE_PROBE_FD=" + std::to_string(fds[1]));
  env.push_back("ORVANE_PROBE_KEY=" + key);
  env.push_back("ORVANE_PROBE_DELAY_MS=" + std::to_string(delayMs));
  if (driver == "dummy") env.push_back("SDL_VIDEODRIVER=dummy");
  std::vector<char*> envp;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string service = "127.0.0.1:" + std::to_string(port), program = orvane;
  char serviceOpt[] = "--service", intervalOpt[] = "--interval", interval[8];
  std::snprintf(interval, sizeof interval, "%d", intervalS);
  char* argv[] = {program.data(), serviceOpt, service.data(), intervalOpt, interval, nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  Run r;
  pid_t pid = -1;
  r.spawned = nowNs();
  if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv, envp.data()) != 0) std::exit(1);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  Lines lines(fds[0]);
  std::thread idleMeter;
  // Measures from `after` on for 3 s; ends the program (SIGTERM) unless its key does.
  auto meter = [&r, pid, idle](int after) {
    return std::thread([&r, pid, idle, after] {
      std::this_thread::sleep_for(std::chrono::milliseconds(after));
      r.idleCore = coreShare(pid, std::chrono::seconds(3));
      if (idle != Idle::running) kill(pid, SIGTERM);
    });
  };
  if (idle == Idle::error) idleMeter = meter(4000);
  for (std::string line; !(line = lines.next()).empty();) {
    long long v = std::atoll(line.c_str() + line.find(' ') + 1);
    if (line.rfind("picture ", 0) == 0) {
      r.picture = v;
      if (idle == Idle::running || idle == Idle::paused) idleMeter = meter(5000);
    } else if (line.rfind("key ", 0) == 0) {
      r.key = v;
    } else if (line.rfind("flips ", 0) == 0) {
      r.flips = v;
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.ended = nowNs();
  if (idleMeter.joinable()) idleMeter.join();
  close(fds[0]);
  return r;
}

double ms(long long ns) { return static_cast<double>(ns) / 1e6; }

// `maxMs` > 0: the goal for the maximum, and whether it was met.
void print(const std::string& name, std::vector<double> v, double maxMs = 0) {
  if (v.empty()) {
    std::printf("%s: no samples\n", name.c_str());
    return;
  }
  std::sort(v.begin(), v.end());
  std::printf("%s: median %.1f ms, max %.1f ms (%zu runs)", name.c_str(), v[v.size() / 2], v.back(),
              v.size());
  if (maxMs > 0)
    std::printf("  goal max <= %.0f ms  %s", maxMs, v.back() <= maxMs ? "met" : "missed");
  std::printf("\n");
}

// An idle figure (coreShare), against a goal of at most `most` of a core.
void printIdle(const std::string& name, double share, double most) {
  std::printf("%s: %.3f%% of a core  goal <= %.1f%%  %s\n", name.c_str(), 100 * share, 100 * most,
              share <= most ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && !(argc == 7 && std::strcmp(argv[6], "stalled") == 0)) {
    std::fprintf(stderr, "usage: %s ORVANE PROBE PORT DRIVER RUNS [stalled]\n", argv[0]);
    return 2;
  }
  const std::string orvane = argv[1], probe = argv[2], driver = argv[4];
  const int port = std::atoi(argv[3]), runs = std::atoi(argv[5]);
  std::mt19937 random(std::random_device{}());
  if (argc == 7) {
    std::uniform_int_distribution<int> late(5300, 5600);
    std::vector<double> q;
    for (int i = 0; i < runs; ++i) {
      Run r = runOnce(orvane, probe, port, driver, "q", late(random), Idle::none, 5);
      if (r.picture && r.key) q.push_back(ms(r.ended - r.key));
    }
    print("viewer " + driver + " q to exit, the server silent", q, 20);
    return 0;
  }
  std::uniform_int_distribution<int> delay(200, 500);
  std::vector<double> toPicture, q, escape, close;
  Run idle = runOnce(orvane, probe, port, driver, "q", 8500, Idle::running);
  if (idle.picture) toPicture.push_back(ms(idle.picture - idle.spawned));
  Run paused = runOnce(orvane, probe, port, driver, "p", 100, Idle::paused);
  Run error = runOnce(orvane, probe, closedPort(), driver, "", 0, Idle::error);
  for (int i = 0; i < runs; ++i) {
    const char* key = i % 5 == 3 ? "Escape" : i % 5 == 4 ? "close" : "q";
    Run r = runOnce(orvane, probe, port, driver, key, delay(random));
    if (!r.picture || !r.key) {
      std::fprintf(stderr, "run %d: no picture or no key\n", i);
      continue;
    }
    toPicture.push_back(ms(r.picture - r.spawned));
    (key[0] == 'q' ? q : key[0] == 'E' ? escape : close).push_back(ms(r.ended - r.key));
  }
  const std::string v = "viewer " + driver;
  print(v + " exec to first picture", toPicture);
  print(v + " q to exit", q, 20);
  print(v + " Escape to exit", escape, 20);
  print(v + " close button to exit", close, 20);
  printIdle(v + " idle running, once the fade has converged", idle.idleCore, 0.001);
  printIdle(v + " idle paused", paused.idleCore, 0.001);
  printIdle(v + " idle ERROR", error.idleCore, 0.001);
  return 0;
}
