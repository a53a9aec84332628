// ExtractSection of the last section of a large magazine. The magazine is
// made by bench/run (KELMAR_BENCH_DIR holds it as kelmar.dat, its last
// section "=Last="), so that sed and cat read the very same file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "shell/ExtractSection.h"

namespace {

void BM_ExtractLastSection(benchmark::State& state) {
  const char* dir = std::getenv("KELMAR_BENCH_DIR");
  if (!dir || ::chdir(dir) != 0) {
    state.SkipWithError("KELMAR_BENCH_DIR must name the directory holding kelmar.dat");
    return;
  }
  kelmar::SectionFiles files;
  for (auto _ : state) kelmar::ExtractSection(files, "=Last=");
}
BENCHMARK(BM_ExtractLastSection)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
