#include "magtool/MagtoolFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>

namespace kelmar {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::string Reason(int error) { return std::strerror(error); }

// What a file that is not a regular file is, for messages.
std::string Kind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a plain file";
}

// A name for a temporary beside `name` that nobody else can guess.
std::string TemporaryName(const std::string& name) {
  std::random_device device;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out = "." + name + ".";
  for (int i = 0; i < 8; ++i) out += kLetters[device() % (sizeof kLetters - 1)];
  return out;
}

}  // namespace

std::string ReadRegularFile(const fs::path& path) {
  // O_NONBLOCK: opening a FIFO without a writer would wait for one.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(Reason(errno));
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    int error = errno;
    ::close(fd);
    throw std::runtime_error(Reason(error));
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    throw std::runtime_error(Kind(status.st_mode) + ", not a regular file");
  }
  // Read into a string of the file's size; only a file that grows meanwhile
  // makes it grow, so the usual file is held once, without slack.
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t have = 0;
  for (;;) {
    char probe[4096];
    const bool full = have == bytes.size();
    ssize_t n = full ? ::read(fd, probe, sizeof probe)
                     : ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      throw std::runtime_error(Reason(error));
    }
    if (n == 0) break;
    if (full) bytes.append(probe, static_cast<std::size_t>(n));
    have += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(have);
  return bytes;
}

NewFile::NewFile(const fs::path& path) : dir_fd_(AT_FDCWD), name_(path.string()), shown_(path) {
  fs::path directory = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::string hidden = ".";
  hidden += path.filename().string();
  hidden += ".XXXXXX";
  std::string pattern = (directory / hidden).string();
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0) Fail("cannot make a temporary file in " + directory.string() + ": " + Reason(errno));
  temporary_ = pattern;
  // mkstemp makes the file private; the output gets the mode a new file gets.
  mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd_, 0666 & ~mask) != 0) {
    const int error = errno;
    ::close(fd_);
    ::unlink(temporary_.c_str());  // no destructor runs for a constructor that throws
    Fail("cannot write " + shown_.string() + ": " + Reason(error));
  }
}

NewFile::NewFile(int dir_fd, const std::string& name, const fs::path& shown)
    : dir_fd_(dir_fd), name_(name), shown_(shown) {
  struct stat status;
  if (::fstatat(dir_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(status.st_mode)) {
    throw std::runtime_error(shown.string() + " is " + Kind(status.st_mode) +
                             ": refusing to write over it");
  }
  for (int attempt = 0; fd_ < 0; ++attempt) {
    std::string temporary = TemporaryName(name);
    fd_ = ::openat(dir_fd, temporary.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_ = temporary;
    } else if (errno != EEXIST || attempt == 100) {
      Fail("cannot write " + shown.string() + ": " + Reason(errno));
    }
  }
}

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlinkat(dir_fd_, temporary_.c_str(), 0);
}

void NewFile::Write(std::string_view bytes) {
  buffer_ += bytes;
  if (buffer_.size() >= kBufferSize) Flush();
}

void NewFile::Flush() {
  std::string_view rest = buffer_;
  while (!rest.empty()) {
    ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("cannot write " + shown_.string() + ": " + Reason(errno));
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  buffer_.clear();
}

void NewFile::Commit() {
  Flush();
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail("cannot write " + shown_.string() + ": " + Reason(errno));
  // rename replaces whatever holds the name, a link included, and never
  // writes through it.
  if (::renameat(dir_fd_, temporary_.c_str(), dir_fd_, name_.c_str()) != 0) {
    Fail("cannot write " + shown_.string() + ": " + Reason(errno));
  }
  temporary_.clear();
}

void NewFile::Fail(const std::string& what) const { throw std::runtime_error(what); }

OutputDirectory::OutputDirectory(const fs::path& path) : path_(path) {
  std::error_code error;
  fs::create_directories(path, error);
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("cannot enter " + path.string() + ": " + Reason(errno));
}

OutputDirectory::~OutputDirectory() {
  for (const auto& [name, fd] : subdirectories_) ::close(fd);
  ::close(fd_);
}

int OutputDirectory::DirectoryOf(const std::string& relative_dir) {
  if (relative_dir.empty()) return fd_;
  if (auto it = subdirectories_.find(relative_dir); it != subdirectories_.end()) return it->second;
  const auto slash = relative_dir.rfind('/');
  const int parent = DirectoryOf(slash == std::string::npos ? "" : relative_dir.substr(0, slash));
  const std::string name = slash == std::string::npos ? relative_dir : relative_dir.substr(slash + 1);
  const fs::path shown = path_ / relative_dir;
  if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
    throw std::runtime_error("cannot make " + shown.string() + ": " + Reason(errno));
  }
  int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    struct stat status;
    if (::fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(status.st_mode)) {
      throw std::runtime_error(shown.string() + " is " + Kind(status.st_mode) +
                               ": refusing to write into it");
    }
    throw std::runtime_error("cannot enter " + shown.string() + ": " + Reason(error));
  }
  subdirectories_.emplace(relative_dir, fd);
  return fd;
}

std::unique_ptr<NewFile> OutputDirectory::Create(const std::string& relative) {
  const auto slash = relative.rfind('/');
  const int dir = DirectoryOf(slash == std::string::npos ? "" : relative.substr(0, slash));
  const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
  return std::make_unique<NewFile>(dir, name, path_ / relative);
}

}  // namespace kelmar
