#pragma once
// The files that magtool reads and writes, taken with care: a source must be
// a plain file (a FIFO would block, a device never end), and an output is
// written under a fresh temporary name and renamed into place, so that no
// link planted in the way is written through, and a failed run leaves
// neither a half-written file nor the temporary behind.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace kelmar {

// The whole of a regular file. Throws std::runtime_error, its message the
// reason alone ("a directory, not a regular file", or the system's words),
// for anything else; never blocks on a FIFO or a device.
std::string ReadRegularFile(const std::filesystem::path& path);

// A file being written. Nothing shows at its name until Commit; a NewFile
// destroyed before that removes its temporary. Errors throw
// std::runtime_error naming the file.
class NewFile {
 public:
  // A file at path, its temporary made by mkstemp in the same directory.
  explicit NewFile(const std::filesystem::path& path);
  // A file `name` in the directory open as dir_fd; shown is its path for
  // messages. Refuses when the name holds anything but a regular file (a
  // symbolic link above all): a tool that unpacks into a directory must not
  // replace what it did not make.
  NewFile(int dir_fd, const std::string& name, const std::filesystem::path& shown);
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

  void Write(std::string_view bytes);
  // Writes out what is buffered and renames the file into place.
  void Commit();

 private:
  void Flush();
  [[noreturn]] void Fail(const std::string& what) const;

  int dir_fd_ = -1;          // AT_FDCWD for the path form
  std::string name_;         // final name, relative to dir_fd_
  std::string temporary_;    // relative to dir_fd_; empty once renamed or removed
  std::filesystem::path shown_;
  int fd_ = -1;
  std::string buffer_;
};

// A directory that magtool unpacks into: the files under it are made with
// NewFile, and the directories under it are entered without following a
// link, so nothing is written outside it.
class OutputDirectory {
 public:
  // Makes the directory (and its parents) where missing.
  explicit OutputDirectory(const std::filesystem::path& path);
  OutputDirectory(const OutputDirectory&) = delete;
  OutputDirectory& operator=(const OutputDirectory&) = delete;
  ~OutputDirectory();

  // A new file at a relative path such as "sections/cover.txt".
  std::unique_ptr<NewFile> Create(const std::string& relative);

 private:
  int DirectoryOf(const std::string& relative_dir);

  std::filesystem::path path_;
  int fd_ = -1;
  std::map<std::string, int> subdirectories_;  // relative path -> open descriptor
};

}  // namespace kelmar
