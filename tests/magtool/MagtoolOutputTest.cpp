// Where kelmar-mag's outputs go: what it does with whatever holds an
// output's name, and what a fault while writing leaves behind.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "tests/magtool/MagtoolCommand.h"

namespace fs = std::filesystem;

namespace kelmar {
namespace {

// What a name holds, without following a link or opening a FIFO: enough to
// tell any change to it.
std::string Describe(const fs::path& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0) return "nothing";
  const auto device = [&](const char* kind) {
    return std::string(kind) + " " + std::to_string(major(status.st_rdev)) + ":" +
           std::to_string(minor(status.st_rdev));
  };
  if (S_ISREG(status.st_mode)) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::string("file ") + mode + " owner " + std::to_string(status.st_uid) + ": " + bytes.str();
  }
  if (S_ISLNK(status.st_mode)) return "link to " + fs::read_symlink(path).string();
  if (S_ISDIR(status.st_mode)) return "directory";
  if (S_ISFIFO(status.st_mode)) return "FIFO";
  if (S_ISCHR(status.st_mode)) return device("character device");
  if (S_ISBLK(status.st_mode)) return device("block device");
  return "socket";
}

// Everything under a directory, by relative name.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> all;
  if (!fs::exists(fs::symlink_status(root))) return all;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    all[entry.path().lexically_relative(root).string()] = Describe(entry.path());
  }
  return all;
}

mode_t Umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

bool HaveProgram(const std::string& name) { return std::system(("command -v " + name + " >/dev/null").c_str()) == 0; }

class MagtoolOutput : public MagtoolCommand {
 protected:
  void SetUp() override {
    MagtoolCommand::SetUp();
    in_ = dir_ / "in";
    out_dat_ = dir_ / "out.dat";
    Write(in_ / "art.ans", "\x1B[1;31mred\x1B[0m\r\n");
    Write(in_ / "k.dat", "=Cover=\r\nhi\r\n=End=\r\n");
    // A magazine that the check passes, so that pack writes nothing but its
    // outputs' faults.
    Write(in_ / "m/m.list", "=Cover= s/a.txt\n=Matrix= s/a.txt\n=Goodbye= s/a.txt\n=Contents= s/c.txt\n=a= s/a.txt\n");
    Write(in_ / "m/s/a.txt", "hi\n");
    std::string contents;
    for (int i = 0; i < 11; ++i) contents += "Article|=a=\n";
    Write(in_ / "m/s/c.txt", contents + "QUIT|\n");
  }

  fs::path in_;       // the files read
  fs::path out_dat_;  // where a magazine goes beside its make rule
};

// Each command that writes one file, and what it writes there.
struct Surface {
  const char* name;
  std::function<std::string(const std::string& in, const std::string& target)> arguments;
  std::function<std::string(const std::string& in, const std::string& out_dat)> written;
};

const Surface kSurfaces[] = {
    {"import -o", [](auto in, auto t) { return "import " + in + "/art.ans -o " + t; },
     [](auto, auto) { return "@X0Cred@X07" + std::string(76, ' ') + "\n"; }},
    {"export -o", [](auto in, auto t) { return "export " + in + "/k.dat =Cover= --to utf8 -o " + t; },
     [](auto, auto) { return std::string("hi\n"); }},
    {"pack OUT", [](auto in, auto t) { return "pack " + in + "/m/m.list " + t; },
     [](auto, auto) {
       std::string magazine;
       for (const char* marker : {"=Cover=", "=Matrix=", "=Goodbye="}) magazine += std::string(marker) + "\r\nhi\r\n=End=\r\n";
       magazine += "=Contents=\r\n";
       for (int i = 0; i < 11; ++i) magazine += "Article|=a=\r\n";
       return magazine + "QUIT|\r\n=End=\r\n=a=\r\nhi\r\n=End=\r\n";
     }},
    {"pack --depfile",
     [](auto in, auto t) { return "pack --depfile " + t + " " + in + "/m/m.list " + in + "/../out.dat"; },
     [](auto in, auto out) {
       return out + ": \\\n  " + in + "/m/m.list \\\n  " + in + "/m/s/a.txt \\\n  " + in + "/m/s/c.txt\n";
     }},
};

TEST_F(MagtoolOutput, EveryOutputIsRefusedWrittenThroughOrReplacedByWhatHoldsItsName) {
  const bool root = ::geteuid() == 0;
  const fs::path t = dir_ / "t";
  const fs::path target = t / "out";
  const std::string new_mode = [] {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(0666 & ~Umask()));
    return std::string(mode);
  }();
  const std::string me = std::to_string(::geteuid());
  enum class Then { Refused, Replaced, ThroughFifo, ThroughDevice, StandardOutput };
  const struct {
    const char* holds;
    std::function<bool()> make;  // false: this system does not let the test make it
    Then then;
    std::string kind;  // refused: what the message calls it; replaced: the mode and owner kept
  } targets[] = {
      {"nothing", [] { return true; }, Then::Replaced, new_mode + " owner " + me},
      {"a mode-600 file of another owner",
       [&] {
         Write(target, "old");
         return ::chmod(target.c_str(), 0600) == 0 && (!root || ::chown(target.c_str(), 4321, 4321) == 0);
       },
       Then::Replaced, "0600 owner " + (root ? "4321" : me)},
      {"a dangling link", [&] { fs::create_symlink("missing", target); return true; }, Then::Refused,
       "a symbolic link"},
      {"a link loop", [&] { fs::create_symlink("out", target); return true; }, Then::Refused, "a symbolic link"},
      {"a link to a file",
       [&] {
         Write(t / "victim", "keep me");
         fs::create_symlink("victim", target);
         return true;
       },
       Then::Refused, "a symbolic link"},
      {"a directory", [&] { return fs::create_directory(target); }, Then::Refused, "a directory"},
      {"a socket",
       [&] {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (target.string().size() >= sizeof address.sun_path) return false;
         std::strcpy(address.sun_path, target.c_str());
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         ::close(fd);
         return bound;
       },
       Then::Refused, "a socket"},
      // A loop device with no file behind it: nothing to harm, should the
      // rule ever write through one.
      {"a block device", [&] { return ::mknod(target.c_str(), S_IFBLK | 0600, makedev(7, 200)) == 0; },
       Then::Refused, "a block device"},
      {"a FIFO", [&] { return ::mkfifo(target.c_str(), 0600) == 0; }, Then::ThroughFifo, ""},
      // Where the test may make it and the file system lets it be opened
      // (not mounted nodev).
      {"a character device like /dev/null",
       [&] {
         if (::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return false;
         const int fd = ::open(target.c_str(), O_WRONLY);
         if (fd >= 0) ::close(fd);
         return fd >= 0;
       },
       Then::ThroughDevice, ""},
      {"\"-\"", [] { return true; }, Then::StandardOutput, ""},
  };
  for (const Surface& surface : kSurfaces) {
    for (const auto& c : targets) {
      const std::string row = std::string(surface.name) + ", the name holding " + c.holds;
      fs::remove_all(t);
      fs::remove(out_dat_);
      fs::create_directories(t);
      if (!c.make()) {
        std::printf("skipped: %s (not permitted here)\n", row.c_str());
        continue;
      }
      const std::string name = c.then == Then::StandardOutput ? "-" : target.string();
      // A FIFO is read while it is written: the test holds it open, so the
      // writer's open does not wait, and reads what came after the run.
      const int fifo = c.then == Then::ThroughFifo ? ::open(target.c_str(), O_RDWR | O_NONBLOCK) : -1;
      const auto before = Snapshot(t);
      const auto inputs = Snapshot(in_);
      const int status = Run(surface.arguments(in_.string(), name));
      std::string through;
      if (fifo >= 0) {
        char buffer[4096];
        for (ssize_t n; (n = ::read(fifo, buffer, sizeof buffer)) > 0;) through.append(buffer, n);
        ::close(fifo);
      }
      const std::string written = surface.written(in_.string(), (in_ / "../out.dat").string());
      EXPECT_EQ(Snapshot(in_), inputs) << row;
      auto after = before;
      if (c.then == Then::Refused) {
        EXPECT_EQ(status, 1) << row;
        EXPECT_EQ(stderr_, "kelmar-mag: " + name + " is " + c.kind + ": refusing to write over it\n") << row;
        EXPECT_FALSE(fs::exists(out_dat_)) << row << ": the magazine was written without its make rule";
      } else {
        EXPECT_EQ(status, 0) << row << ": " << stderr_;
        if (c.then == Then::Replaced) after["out"] = "file " + c.kind + ": " + written;
        if (fifo >= 0) {
          EXPECT_EQ(through, written) << row;
        }
        if (c.then == Then::StandardOutput) {
          EXPECT_EQ(stdout_, written) << row;
        }
      }
      EXPECT_EQ(Snapshot(t), after) << row;
    }
  }
}

TEST_F(MagtoolOutput, NoOutputIsAFileTheCommandReads) {
  const auto in = [&](const std::string& name) { return (in_ / name).string(); };
  fs::create_symlink("art.ans", in_ / "link.ans");
  fs::create_hard_link(in_ / "m/s/a.txt", in_ / "a-too.txt");
  Write(in_ / "u/sections.list", "=Cover=\r\nhi\r\n=End=\r\n");
  Write(in_ / "all/cover.txt", "=Cover=\r\nhi\r\n=End=\r\n");
  const std::string m = in("m/m.list");
  const std::string out = out_dat_.string();
  const struct {
    std::string arguments;
    std::string target;
    std::string read;  // the input it is, by the name the command read it
  } cases[] = {
      {"import " + in("art.ans") + " -o " + in("art.ans"), in("art.ans"), in("art.ans")},
      {"import " + in("link.ans") + " -o " + in("art.ans"), in("art.ans"), in("link.ans")},
      {"export " + in("k.dat") + " =Cover= --to utf8 -o " + in("k.dat"), in("k.dat"), in("k.dat")},
      {"pack " + m + " " + m, m, m},
      {"pack " + m + " " + in("m/s/a.txt"), in("m/s/a.txt"), in("m/s/a.txt")},
      {"pack " + m + " " + in("a-too.txt"), in("a-too.txt"), in("m/s/a.txt")},
      {"pack --depfile " + m + " " + m + " " + out, m, m},
      {"unpack " + in("u/sections.list") + " " + in("u"), in("u/sections.list"), in("u/sections.list")},
      {"export " + in("all/cover.txt") + " --all --to utf8 -o " + in("all"), in("all/cover.txt"),
       in("all/cover.txt")},
  };
  for (const auto& c : cases) {
    const auto before = Snapshot(in_);
    EXPECT_EQ(Run(c.arguments), 1) << c.arguments;
    EXPECT_EQ(stderr_, "kelmar-mag: " + c.target + " is the same file as " + c.read +
                           ", which this command reads: refusing to write over it\n")
        << c.arguments;
    EXPECT_EQ(Snapshot(in_), before) << c.arguments;
    EXPECT_FALSE(fs::exists(out_dat_)) << c.arguments;
  }
  // Standard output appending to the art is refused too.
  const auto art = Snapshot(in_);
  const std::string appending = std::string(KELMAR_MAGTOOL) + " import " + in("art.ans") + " >>" + in("art.ans");
  EXPECT_EQ(RunShell("sh -c '" + appending + "'"), 1);
  EXPECT_EQ(stderr_, "kelmar-mag: standard output is the same file as " + in("art.ans") +
                         ", which this command reads: refusing to write over it\n");
  EXPECT_EQ(Snapshot(in_), art);
  // Nor may one output be another.
  EXPECT_EQ(Run("pack --depfile " + out + " " + m + " " + out), 1);
  EXPECT_EQ(stderr_, "kelmar-mag: " + out + " is also " + out +
                         ", another output of this command: refusing to write over it\n");
  EXPECT_FALSE(fs::exists(out_dat_));
}

// A set of files is written whole or not at all: a fault at the third file
// (or a full disk) takes back the two before it, and anything renamed. The
// write that fails is made to fail by a limit on a file's size rather than
// by strace, which would count the sanitizers' own writes.
TEST_F(MagtoolOutput, AFaultWhileWritingASetLeavesNoneOfIt) {
  std::string magazine;
  for (int s = 1; s <= 6; ++s) {
    magazine += "=S" + std::to_string(s) + "=\r\n";
    // 2,840 bytes a section, and twice that for the third.
    for (int i = 0; i < (s == 3 ? 80 : 40); ++i) magazine += std::string(70, static_cast<char>('a' + s)) + "\r\n";
    magazine += "=End=\r\n";
  }
  Write(in_ / "six.dat", magazine);
  const fs::path disk = dir_ / "disk";
  const fs::path out = disk / "out";
  const std::string magtool = KELMAR_MAGTOOL;
  const std::string surfaces[] = {
      "export " + (in_ / "six.dat").string() + " --all --to utf8 -o " + out.string(),
      "unpack " + (in_ / "six.dat").string() + " " + out.string(),
  };
  const bool root = ::geteuid() == 0 && HaveProgram("unshare");
  const bool strace = HaveProgram("strace");
  // LeakSanitizer cannot work under ptrace; the sanitized build runs this too.
  const auto injected = [&](const std::string& fault) {
    return "env ASAN_OPTIONS=detect_leaks=0 strace -qq -o /dev/null -e inject=" + fault + " ";
  };
  const struct {
    const char* fault;
    bool runnable;
    std::string prefix;  // the shell words before kelmar-mag
    bool earlier;        // an earlier run's files are there, to be kept as they were
    const char* error;   // nothing for a run that succeeds
  } faults[] = {
      {"a full disk", root, "", false, "No space left on device"},
      {"the third file over the size a file may have", true,
       "sh -c 'trap \"\" XFSZ; exec prlimit --fsize=4096 \"$0\" \"$@\"' ", false, "File too large"},
      {"a failing sync of the third file", strace, injected("fsync:error=EIO:when=3"), false, "Input/output error"},
      {"a failing third rename, over an earlier run", strace, injected("renameat2:error=EIO:when=3"), true,
       "Input/output error"},
      {"a file system that takes no rename flags", strace, injected("renameat2:error=EINVAL"), true, nullptr},
  };
  for (const std::string& surface : surfaces) {
    // What a run that succeeds leaves.
    fs::remove_all(disk);
    ASSERT_EQ(Run(surface), 0) << surface << ": " << stderr_;
    const auto whole = Snapshot(disk);
    ASSERT_GE(whole.size(), 6u);
    for (const auto& f : faults) {
      const std::string row = surface + ", " + f.fault;
      if (!f.runnable) {
        std::printf("skipped: %s (not permitted here)\n", row.c_str());
        continue;
      }
      fs::remove_all(disk);
      if (f.earlier) {
        ASSERT_EQ(Run(surface), 0) << row;
        for (const auto& entry : fs::recursive_directory_iterator(disk)) {
          if (entry.is_regular_file()) Write(entry.path(), "earlier " + entry.path().filename().string());
        }
      }
      fs::create_directories(disk);
      const auto before = Snapshot(disk);
      int status;
      if (f.prefix.empty()) {
        // A disk of four pages, in a mount namespace of its own; what is left
        // on it is listed before it goes.
        status = RunShell("unshare -m sh -c 'mount -t tmpfs -o size=16k none " + disk.string() + " && " + magtool +
                          " " + surface + "; s=$?; find " + disk.string() + " -mindepth 1; exit $s'");
        EXPECT_EQ(stdout_, "") << row << ": left on the disk";
      } else {
        status = RunShell(f.prefix + magtool + " " + surface);
      }
      if (f.error) {
        EXPECT_EQ(status, 1) << row;
        EXPECT_NE(stderr_.find(std::string(": ") + f.error + "\n"), std::string::npos) << row << ": " << stderr_;
        EXPECT_EQ(Snapshot(disk), before) << row;
      } else {
        EXPECT_EQ(status, 0) << row << ": " << stderr_;
        EXPECT_EQ(Snapshot(disk), whole) << row;
      }
    }
  }
}

}  // namespace
}  // namespace kelmar
