#pragma once
// The files that magtool reads and writes, taken with care. A source must be
// a plain file (a FIFO would block, a device never end). Every output, one
// file or a directory of them, follows one rule, in NewFile:
//   - a new name, or a regular file, is written under a fresh temporary name
//     in the same directory and renamed into place; a file replaced keeps
//     its mode (and its owner, where the system lets us);
//   - a FIFO, a character device (/dev/null) or "-" (standard output) is
//     written through, as a shell's redirection would;
//   - anything else is refused with what it is: a symbolic link of any kind
//     (dangling, a loop, to a file), a directory, a socket, a block device;
//   - so is a file that the command reads, under whatever name.
// Files written together (NewFiles) are all written out, synced and closed
// before the first is renamed into place, and a fault takes back every one,
// so that a run leaves either all of them or none.
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelmar {

// The whole of a regular file. Throws std::runtime_error, its message the
// reason alone ("a directory, not a regular file", or the system's words),
// for anything else; never blocks on a FIFO or a device.
std::string ReadRegularFile(const std::filesystem::path& path);

// The files that a command reads, which none of its outputs may be.
using InputFiles = std::vector<std::filesystem::path>;

// One output of a NewFiles. Nothing shows at its name until the set is
// committed (but what is written through a FIFO or a device goes out as it
// comes); errors throw std::runtime_error naming the file.
class NewFile {
 public:
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

  void Write(std::string_view bytes);
  // Writes out what is buffered, syncs and closes the file, so that no
  // descriptor stays open for a file that is done. Committing does it too.
  void Close();

 private:
  friend class NewFiles;
  enum class Way { kNew, kReplace, kThrough };

  // A file `name` in the directory open as dir_fd; shown is its path for
  // messages. Sorts the target into a Way by the rule above, or throws.
  NewFile(int dir_fd, std::string name, std::filesystem::path shown, const InputFiles& inputs);
  // Standard output.
  explicit NewFile(const InputFiles& inputs);

  void Flush();
  void Place();  // renames the temporary into place
  void Undo();   // puts back what Place replaced; never throws
  void Settle(); // removes what Place replaced
  [[noreturn]] void Fail(int error) const;
  [[noreturn]] void Refuse(const std::string& what) const;
  void RefuseAnInput(const struct stat& target, const InputFiles& inputs) const;

  int dir_fd_;
  std::string name_;          // relative to dir_fd_
  std::filesystem::path shown_;
  Way way_ = Way::kNew;
  dev_t dir_device_ = 0;      // the directory, to tell two outputs apart
  ino_t dir_inode_ = 0;
  int fd_ = -1;
  bool owns_fd_ = true;       // not for standard output
  std::string temporary_;     // relative to dir_fd_; empty once gone
  bool placed_ = false;
  bool exchanged_ = false;    // the temporary's name now holds the file replaced
  std::string buffer_;
};

// Outputs written together, all or none. Destroyed uncommitted, it removes
// every temporary.
class NewFiles {
 public:
  explicit NewFiles(InputFiles inputs);
  NewFiles(const NewFiles&) = delete;
  NewFiles& operator=(const NewFiles&) = delete;
  ~NewFiles();

  // A file at a path; "-" is standard output.
  NewFile& Create(const std::filesystem::path& path);
  // A file `name` in the directory open as dir_fd (which must outlive this).
  NewFile& Create(int dir_fd, const std::string& name, const std::filesystem::path& shown);
  // Writes out and closes every file, then renames each into place; a
  // fault puts back what was there before and throws.
  void Commit();

 private:
  NewFile& Add(std::unique_ptr<NewFile> file);

  InputFiles inputs_;
  std::vector<int> directories_;  // opened for Create(path), closed at the end
  std::vector<std::unique_ptr<NewFile>> files_;
};

// One whole file written by the rule: bytes to the path, or to standard
// output for "-".
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes, const InputFiles& inputs);

// A directory that magtool unpacks or exports into: its files are one
// NewFiles, and the directories under it are entered without following a
// link, so nothing is written outside it. Directories it made are removed
// again when it is destroyed uncommitted.
class OutputDirectory {
 public:
  // Makes the directory (and its parents) where missing.
  OutputDirectory(const std::filesystem::path& path, InputFiles inputs);
  OutputDirectory(const OutputDirectory&) = delete;
  OutputDirectory& operator=(const OutputDirectory&) = delete;
  ~OutputDirectory();

  // A new file at a relative path such as "sections/cover.txt".
  NewFile& Create(const std::string& relative);
  void Commit();

 private:
  int DirectoryOf(const std::string& relative_dir);

  std::filesystem::path path_;
  std::vector<std::filesystem::path> made_;  // directories made for path_, outermost first
  int fd_ = -1;
  std::map<std::string, int> subdirectories_;  // relative path -> open descriptor
  std::vector<std::string> made_under_;  // subdirectories made, in the order made
  std::unique_ptr<NewFiles> files_;      // destroyed before the directories close
  bool committed_ = false;
};

}  // namespace kelmar
