#include "magtool/MagtoolFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace kelmar {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::string Reason(int error) { return std::strerror(error); }

// What a file that is not a regular file is, for messages.
std::string Kind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a plain file";
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Moves a temporary onto a name with renameat2's flags; where the file
// system takes no flags, a plain rename. Says whether the flags were taken.
bool Rename(int dir_fd, const std::string& from, const std::string& to, unsigned flags) {
  if (::renameat2(dir_fd, from.c_str(), dir_fd, to.c_str(), flags) == 0) return true;
  if (errno != EINVAL) throw std::system_error(errno, std::generic_category());
  if (::renameat(dir_fd, from.c_str(), dir_fd, to.c_str()) != 0) {
    throw std::system_error(errno, std::generic_category());
  }
  return false;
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

NewFile::NewFile(int dir_fd, std::string name, fs::path shown, const InputFiles& inputs)
    : dir_fd_(dir_fd), name_(std::move(name)), shown_(std::move(shown)) {
  struct stat directory;
  if (::fstat(dir_fd_, &directory) != 0) Fail(errno);
  dir_device_ = directory.st_dev;
  dir_inode_ = directory.st_ino;
  // "out/", "out/." and "out/.." name a directory, not a file in one.
  if (name_.empty() || name_ == "." || name_ == "..") Refuse("a directory");

  struct stat target;
  if (::fstatat(dir_fd_, name_.c_str(), &target, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) Fail(errno);
    way_ = Way::kNew;
  } else if (S_ISREG(target.st_mode)) {
    way_ = Way::kReplace;
  } else if (S_ISFIFO(target.st_mode) || S_ISCHR(target.st_mode)) {
    way_ = Way::kThrough;
  } else {
    Refuse(Kind(target.st_mode));
  }
  if (way_ != Way::kNew) RefuseAnInput(target, inputs);

  if (way_ == Way::kThrough) {
    // Opening a FIFO waits for its reader, as a shell's redirection does.
    fd_ = ::openat(dir_fd_, name_.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) Fail(errno);
    struct stat opened;
    if (::fstat(fd_, &opened) != 0 || !SameFile(opened, target)) {
      ::close(fd_);
      Refuse("no longer what it was when looked at");
    }
    return;
  }
  // A file replaced is private until it has its owner and mode; a new one
  // gets the mode any new file gets (umask applies).
  for (int attempt = 0; fd_ < 0; ++attempt) {
    std::string temporary = TemporaryName(name_);
    fd_ = ::openat(dir_fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   way_ == Way::kReplace ? 0600 : 0666);
    if (fd_ >= 0) {
      temporary_ = temporary;
    } else if (errno != EEXIST || attempt == 100) {
      Fail(errno);
    }
  }
  if (way_ == Way::kReplace) {
    // Only root may give a file away; anyone may keep a group they are in.
    if (::fchown(fd_, target.st_uid, target.st_gid) != 0) (void)!::fchown(fd_, static_cast<uid_t>(-1), target.st_gid);
    if (::fchmod(fd_, target.st_mode & 07777) != 0) {
      const int error = errno;
      ::close(fd_);
      ::unlinkat(dir_fd_, temporary_.c_str(), 0);  // no destructor runs for a constructor that throws
      Fail(error);
    }
  }
}

NewFile::NewFile(const InputFiles& inputs)
    : dir_fd_(-1), name_("-"), shown_("standard output"), way_(Way::kThrough), fd_(STDOUT_FILENO), owns_fd_(false) {
  struct stat target;
  if (::fstat(fd_, &target) == 0 && S_ISREG(target.st_mode)) RefuseAnInput(target, inputs);
}

NewFile::~NewFile() {
  if (fd_ >= 0 && owns_fd_) ::close(fd_);
  if (!temporary_.empty() && !placed_) ::unlinkat(dir_fd_, temporary_.c_str(), 0);
}

void NewFile::RefuseAnInput(const struct stat& target, const InputFiles& inputs) const {
  for (const fs::path& input : inputs) {
    struct stat status;
    if (::stat(input.c_str(), &status) == 0 && SameFile(status, target)) {
      Refuse("the same file as " + input.string() + ", which this command reads");
    }
  }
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
    if (n < 0) Fail(errno);
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  buffer_.clear();
}

void NewFile::Close() {
  if (fd_ < 0) return;
  Flush();
  // A write the file system takes may still fail on the disk: sync before
  // the name shows the file. A FIFO or a device has nothing to sync.
  if (way_ != Way::kThrough && ::fsync(fd_) != 0) Fail(errno);
  const int fd = std::exchange(fd_, -1);
  if (owns_fd_ && ::close(fd) != 0) Fail(errno);
}

void NewFile::Place() {
  if (way_ == Way::kThrough) return;
  try {
    // A regular file is swapped with the temporary, to be put back on a
    // fault; a new name must still be free, or something came meanwhile.
    exchanged_ = Rename(dir_fd_, temporary_, name_, way_ == Way::kReplace ? RENAME_EXCHANGE : RENAME_NOREPLACE) &&
                 way_ == Way::kReplace;
  } catch (const std::system_error& error) {
    Fail(error.code().value());
  }
  placed_ = true;
  if (!exchanged_) temporary_.clear();
}

void NewFile::Undo() {
  if (!placed_) return;
  if (exchanged_) {
    // Should the swap back fail, the file replaced stays under the
    // temporary's name rather than be lost.
    if (::renameat2(dir_fd_, temporary_.c_str(), dir_fd_, name_.c_str(), RENAME_EXCHANGE) == 0) {
      ::unlinkat(dir_fd_, temporary_.c_str(), 0);
    }
  } else {
    ::unlinkat(dir_fd_, name_.c_str(), 0);
  }
  temporary_.clear();
  placed_ = false;
}

void NewFile::Settle() {
  if (exchanged_) ::unlinkat(dir_fd_, temporary_.c_str(), 0);
  temporary_.clear();
}

void NewFile::Fail(int error) const {
  throw std::runtime_error("cannot write " + shown_.string() + ": " + Reason(error));
}

void NewFile::Refuse(const std::string& what) const {
  throw std::runtime_error(shown_.string() + " is " + what + ": refusing to write over it");
}

NewFiles::NewFiles(InputFiles inputs) : inputs_(std::move(inputs)) {}

NewFiles::~NewFiles() {
  files_.clear();
  for (int fd : directories_) ::close(fd);
}

NewFile& NewFiles::Create(const fs::path& path) {
  if (path == "-") return Add(std::unique_ptr<NewFile>(new NewFile(inputs_)));
  const fs::path directory = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  const int fd = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot write " + path.string() + ": " + Reason(errno));
  directories_.push_back(fd);
  return Create(fd, path.filename().string(), path);
}

NewFile& NewFiles::Create(int dir_fd, const std::string& name, const fs::path& shown) {
  return Add(std::unique_ptr<NewFile>(new NewFile(dir_fd, name, shown, inputs_)));
}

NewFile& NewFiles::Add(std::unique_ptr<NewFile> file) {
  for (const auto& other : files_) {
    if (other->dir_device_ == file->dir_device_ && other->dir_inode_ == file->dir_inode_ &&
        other->name_ == file->name_) {
      file->Refuse("also " + other->shown_.string() + ", another output of this command");
    }
  }
  files_.push_back(std::move(file));
  return *files_.back();
}

void NewFiles::Commit() {
  for (auto& file : files_) file->Close();
  std::size_t placed = 0;
  try {
    for (; placed < files_.size(); ++placed) files_[placed]->Place();
  } catch (...) {
    while (placed > 0) files_[--placed]->Undo();
    throw;
  }
  for (auto& file : files_) file->Settle();
}

void WriteWholeFile(const fs::path& path, std::string_view bytes, const InputFiles& inputs) {
  NewFiles files(inputs);
  files.Create(path).Write(bytes);
  files.Commit();
}

OutputDirectory::OutputDirectory(const fs::path& path, InputFiles inputs) : path_(path) {
  // Each missing directory on the way is made, and remembered so that an
  // uncommitted run takes it away again.
  fs::path prefix;
  for (const fs::path& part : path) {
    prefix /= part;
    if (::mkdir(prefix.c_str(), 0777) == 0) made_.push_back(prefix);
  }
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::rmdir(it->c_str());
    throw std::runtime_error("cannot enter " + path.string() + ": " + Reason(error));
  }
  files_ = std::make_unique<NewFiles>(std::move(inputs));
}

OutputDirectory::~OutputDirectory() {
  files_.reset();
  if (!committed_) {
    // Innermost first; a directory that holds anything stays.
    for (auto it = made_under_.rbegin(); it != made_under_.rend(); ++it) ::unlinkat(fd_, it->c_str(), AT_REMOVEDIR);
  }
  for (const auto& [name, fd] : subdirectories_) ::close(fd);
  ::close(fd_);
  if (!committed_) {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::rmdir(it->c_str());
  }
}

int OutputDirectory::DirectoryOf(const std::string& relative_dir) {
  if (relative_dir.empty()) return fd_;
  if (auto it = subdirectories_.find(relative_dir); it != subdirectories_.end()) return it->second;
  const auto slash = relative_dir.rfind('/');
  const int parent = DirectoryOf(slash == std::string::npos ? "" : relative_dir.substr(0, slash));
  const std::string name = slash == std::string::npos ? relative_dir : relative_dir.substr(slash + 1);
  const fs::path shown = path_ / relative_dir;
  if (::mkdirat(parent, name.c_str(), 0777) == 0) {
    made_under_.push_back(relative_dir);
  } else if (errno != EEXIST) {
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

NewFile& OutputDirectory::Create(const std::string& relative) {
  const auto slash = relative.rfind('/');
  const int dir = DirectoryOf(slash == std::string::npos ? "" : relative.substr(0, slash));
  const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
  return files_->Create(dir, name, path_ / relative);
}

void OutputDirectory::Commit() {
  files_->Commit();
  committed_ = true;
}

}  // namespace kelmar
