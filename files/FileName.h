#pragma once
// A file's name, and optionally the file it must still lead to. Once the
// reader has made its section file, every later open and the final delete
// go ahead only while the name holds that very file: a file that someone
// renamed onto the name during the run is left alone.
#include <sys/types.h>

#include <optional>
#include <string>

namespace kelmar {

// A file as the file system knows it, whatever its name.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileName {
  FileName(std::string path) : path(std::move(path)) {}  // NOLINT: a plain name is the usual case
  FileName(const char* path) : path(path) {}             // NOLINT
  FileName(std::string path, std::optional<FileIdentity> held)
      : path(std::move(path)), held(held) {}

  std::string path;
  std::optional<FileIdentity> held;  // empty: whatever file the name leads to
};

}  // namespace kelmar
