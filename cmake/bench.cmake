# Benchmarks, built when Google Benchmark is found: one binary, orvane_bench,
# run by scripts/bench. Each area adds its benchmarks in its own cmake fragment:
#   list(APPEND BENCH_SOURCES bench/<area>_bench.cc)   # sources
#   list(APPEND BENCH_LIBS <libraries they need>)
# This fragment is included last, so it sees every area's entries.
# A benchmark compares itself with a reference run in the same process through
# bench/compare.h:
#   ORVANE_COMPARE("frame", "BM_Frame/real_time", "BM_FrameReference/real_time");
# and orvane_bench then ends with the line "frame: ratio <r>" (orvane's time
# divided by the reference's).
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(orvane_bench bench/bench_main.cc ${BENCH_SOURCES})
  target_include_directories(orvane_bench PRIVATE bench)
  target_link_libraries(orvane_bench ${BENCH_LIBS} benchmark::benchmark Threads::Threads)
endif()
