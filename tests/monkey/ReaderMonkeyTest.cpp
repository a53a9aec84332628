// The whole reader, headless, over random magazines and random keys: at
// every key the invariants hold, and every run ends as the program may end
// (normally, on a break, or at a failure stop), never in a crash, an
// exception or a wait for a key that never comes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/HeadlessFrontEnd.h"
#include "process/ProgramEnd.h"
#include "process/RestoreRegistry.h"
#include "screens/PageFile.h"
#include "shell/ArticleMenu.h"
#include "shell/MagazineFiles.h"
#include "shell/ProgramFlow.h"
#include "shell/ReaderState.h"
#include "tests/monkey/MonkeyInput.h"
#include "tests/support/TempDirectory.h"

namespace kelmar {
namespace {

using testing::ReadFile;
using testing::TempDirectory;
using testing::WriteFile;

constexpr std::uint32_t kRuns = 300;
constexpr int kKeysPerRun = 120;
// Far more frames than any run of that many keys presents: a reader past
// this is going round without waiting for a key.
constexpr std::size_t kMostFrames = 200'000;

struct RunawayReader {};

// The headless front end, watched: a reader that presents frame after frame
// without ever waiting for a key would otherwise run for ever.
class WatchedFrontEnd final : public FrontEnd {
 public:
  WatchedFrontEnd(VirtualClock& clock, std::vector<ScriptStep> script) : front_(clock, std::move(script)) {}
  void Present(const VideoMemory& video, const Dac& dac) override {
    if (++presented_ > kMostFrames) throw RunawayReader{};
    front_.Present(video, dac);
  }
  void WaitForInput(Keyboard& keyboard, Milliseconds deadline) override {
    front_.WaitForInput(keyboard, deadline);
  }
  void Beep() override { front_.Beep(); }
  const Clock& GetClock() const override { return front_.GetClock(); }

 private:
  HeadlessFrontEnd front_;
  std::size_t presented_ = 0;
};

// What descriptors of this process lead to the file, with their open flags.
std::vector<int> OpenFlagsOf(const std::filesystem::path& file) {
  std::vector<int> flags;
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return flags;
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length < 0 || std::string_view(target, static_cast<std::size_t>(length)) != file.native()) continue;
    std::ifstream info(std::string("/proc/self/fdinfo/") + entry->d_name);
    std::string key;
    int value = -1;
    while (info >> key) {
      if (key == "flags:") {
        info >> std::oct >> value;
        break;
      }
    }
    flags.push_back(value);
  }
  ::closedir(dir);
  return flags;
}

std::set<std::string> Names(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

struct MonkeyRun {
  std::uint32_t seed;
  TempDirectory dir;
  std::string magazine;
  struct stat magazine_stat {};
  std::filesystem::path magazine_path = dir.Path() / kMagazineFileName;
  std::filesystem::path section_path = dir.Path() / kSectionFileName;
  VirtualClock clock;
  std::unique_ptr<WatchedFrontEnd> front;
  std::unique_ptr<Machine> machine;
  std::string report;
  int status = -1;
  int keys_checked = 0;
  const MenuState* menu = nullptr;           // the run's menu, once it has started
  std::optional<PagerPosition> pager;        // where the pager stands, while one runs

  explicit MonkeyRun(std::uint32_t run_seed) : seed(run_seed) {
    monkey::Random random(seed);
    magazine = monkey::RandomMagazine(random);
    WriteFile(kMagazineFileName, magazine);
    ::stat(kMagazineFileName, &magazine_stat);
    clock.SetTimeOfDay({static_cast<int>(random.Below(24)), static_cast<int>(random.Below(60)),
                        static_cast<int>(random.Below(60)), static_cast<int>(random.Below(100))});
    std::vector<ScriptStep> script = monkey::RandomScript(random, kKeysPerRun);
    for (ScriptStep& step : script) {
      const bool idle = step.when_idle;
      step.on_deliver = [this, idle] { CheckAtKey(idle); };
    }
    front = std::make_unique<WatchedFrontEnd>(clock, std::move(script));
    machine = std::make_unique<Machine>(*front);
  }

  std::string Where() const {
    return "seed " + std::to_string(seed) + ", key " + std::to_string(keys_checked);
  }

  // What must hold whenever a key arrives. Idle keys come while the reader
  // waits for one, the others in the middle of a fade.
  void CheckAtKey(bool idle) {
    ++keys_checked;
    EXPECT_TRUE(menu && MenuInvariantHolds(*menu)) << Where();
    const CursorPosition cursor = machine->video.Cursor();
    EXPECT_TRUE(cursor.column >= 1 && cursor.column <= kScreenColumns && cursor.row >= 1 &&
                cursor.row <= kScreenRows)
        << Where() << ": cursor (" << cursor.column << "," << cursor.row << ")";
    for (const Cell& cell : machine->video.Cells()) {
      if (cell.attribute & 0x80) {
        ADD_FAILURE() << Where() << ": a cell with the blink bit";
        break;
      }
    }
    if (pager) {
      // The top offset stays between what End, Home and Page Up can give.
      const PagerLineCount last_top = pager->lines - kPageRows;
      EXPECT_TRUE(pager->top >= std::min<PagerLineCount>(0, last_top) &&
                  pager->top <= std::max<PagerLineCount>(0, last_top))
          << Where() << ": top offset " << pager->top << " of " << pager->lines << " lines";
    }
    if (idle) {
      // Every fade has ended: the palette is the one the reader started with.
      const Dac power_on;
      for (int entry = 0; entry < 64; ++entry) {
        if (!(machine->dac.Read(entry) == power_on.Read(entry))) {
          ADD_FAILURE() << Where() << ": DAC entry " << entry << " is not back at its level";
          break;
        }
      }
    }
    // Between extractions the magazine is closed; the section file is at
    // most open for reading, by the pager.
    EXPECT_TRUE(OpenFlagsOf(magazine_path).empty()) << Where() << ": the magazine is open";
    for (int flags : OpenFlagsOf(section_path)) {
      EXPECT_EQ(flags & O_ACCMODE, O_RDONLY) << Where() << ": the section file is open for writing";
    }
    const std::set<std::string> names = Names(dir.Path());
    EXPECT_TRUE(names.count(kMagazineFileName) == 1 && names.size() <= 2 &&
                (names.size() == 1 || names.count(kSectionFileName) == 1))
        << Where() << ": files other than the magazine and the section file";
    // Cheaply at every key; byte by byte after the run.
    struct stat now {};
    EXPECT_TRUE(::stat(kMagazineFileName, &now) == 0 && now.st_size == magazine_stat.st_size &&
                now.st_mtim.tv_sec == magazine_stat.st_mtim.tv_sec &&
                now.st_mtim.tv_nsec == magazine_stat.st_mtim.tv_nsec)
        << Where() << ": the magazine changed";
  }

  void Run() {
    ScopedProgramEndHooks hooks(CapturingHooks(report));
    try {
      ReaderWatch watch;
      watch.started = [this](const ReaderState& reader) { menu = &reader.menu; };
      watch.pager = [this](std::optional<PagerPosition> position) { pager = position; };
      RunReader(*machine, [] { return std::make_unique<SilentMusicPlayer>(); }, {}, watch);
      ADD_FAILURE() << Where() << ": the reader returned";
    } catch (const ProgramExit& exit) {
      status = exit.status;
      return;
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << Where() << ": the reader waited for a key after the leaving keys";
    } catch (const RunawayReader&) {
      ADD_FAILURE() << Where() << ": the reader went on without waiting for a key";
    } catch (const std::exception& e) {
      ADD_FAILURE() << Where() << ": exception " << e.what();
    }
    RunRestoreSteps();  // what the program's end would have done
  }
};

TEST(ReaderMonkey, RandomMagazinesAndKeysKeepTheInvariants) {
  int normal = 0, breaks = 0, failure_stops = 0;
  long keys = 0;
  for (std::uint32_t seed = 1; seed <= kRuns && !HasFailure(); ++seed) {
    MonkeyRun run(seed);
    run.Run();
    keys += run.keys_checked;
    const std::string where = "seed " + std::to_string(seed);
    EXPECT_EQ(RestoreStepCount(), 0) << where << ": restore steps left";
    if (run.status == 0) {
      ++normal;
      EXPECT_EQ(run.report, "") << where;
      EXPECT_EQ(Names(run.dir.Path()), std::set<std::string>{kMagazineFileName})
          << where << ": the section file stayed behind";
    } else if (run.status == 255) {
      ++breaks;
      EXPECT_EQ(run.report, "^C\r\n") << where;
    } else {
      ++failure_stops;
      char expected[32];
      std::snprintf(expected, sizeof expected, "Runtime error %03d at ", run.status);
      EXPECT_TRUE(run.report.starts_with(expected)) << where << ": status " << run.status << ", " << run.report;
    }
    EXPECT_EQ(ReadFile(kMagazineFileName), run.magazine) << where << ": the magazine changed";
  }
  std::printf("monkey: %ld keys; %d normal ends, %d breaks, %d failure stops\n", keys, normal, breaks,
              failure_stops);
  // The mix reaches both ways out.
  EXPECT_GT(normal, 0);
  EXPECT_GT(breaks, 0);
}

}  // namespace
}  // namespace kelmar
