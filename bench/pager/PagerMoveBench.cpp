// One pager movement deep in a long article: Down at offset 30000 of a
// 32767-line article, as the pager does it: reopen the file, skip 30001
// lines, read 24, reopen again, draw the 24 rows. The article is made by
// bench/run (KELMAR_BENCH_DIR/article.txt) so that sed reads the same file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/headless/HeadlessFrontEnd.h"
#include "platform/Keyboard.h"
#include "screens/PageFile.h"

namespace {

void BM_PagerDownAtOffset30000(benchmark::State& state) {
  const char* dir = std::getenv("KELMAR_BENCH_DIR");
  if (!dir) {
    state.SkipWithError("KELMAR_BENCH_DIR must name the directory holding article.txt");
    return;
  }
  kelmar::VirtualClock clock;
  kelmar::HeadlessFrontEnd front(clock);
  kelmar::Machine machine(front);
  kelmar::Console console(machine);
  kelmar::TextFile file(std::string(dir) + "/article.txt");
  kelmar::PageBuffer page;
  const kelmar::PagerLineCount lines = 32767;
  for (auto _ : state) {
    file.OpenRead();
    kelmar::PagerMove move = kelmar::MovePage(kelmar::scan::kDown, 30000, lines);
    kelmar::RefillPage(file, page, move.top);
    file.OpenRead();
    kelmar::DrawPage(console, page);
    benchmark::DoNotOptimize(machine.video.Cells().data());
  }
}
BENCHMARK(BM_PagerDownAtOffset30000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
