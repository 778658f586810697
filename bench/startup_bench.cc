// Time from starting the orvane program to its first request reaching the
// service: SDL and window start-up, font discovery and opening, the fetcher's
// start and its connection. The program runs under SDL's dummy video driver
// against a loopback server on the port compiled into this build (a build for
// 127.0.0.1), which answers with a list page without pictures; the program is
// then ended with SIGTERM (SDL turns it into a quit event).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/config.h"
#include "support/loopback_server.h"

extern char** environ;

namespace orvane {

namespace {

pid_t startOrvane() {
  std::vector<std::string> env{"SDL_VIDEODRIVER=dummy"};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("SDL_VIDEODRIVER=", 0) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char program[] = ORVANE_PROGRAM;
  char* argv[] = {program, nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program, &fa, nullptr, argv, envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

void stopOrvane(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void BM_StartupToFirstRequest(benchmark::State& state) {
  LoopbackServer service(
      [](const std::string&) {
        return LoopbackServer::Reply{
            LoopbackServer::response("<html><body></body></html>", "Connection: close\r\n"),
            LoopbackServer::Reply::kClose};
      },
      servicePort);
  for (auto _ : state) {
    const size_t before = service.requests().size();
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = startOrvane();
    if (pid < 0) {
      state.SkipWithError("cannot start " ORVANE_PROGRAM);
      break;
    }
    const bool asked = service.waitForRequests(before + 1);
    const auto t1 = std::chrono::steady_clock::now();
    stopOrvane(pid);
    if (!asked) {
      state.SkipWithError("no request within 10 s");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}
BENCHMARK(BM_StartupToFirstRequest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

}  // namespace orvane
