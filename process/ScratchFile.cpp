#include "process/ScratchFile.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace kelmar {

namespace {

// Plain storage, read by signal handlers: noted is cleared before the rest
// changes and set after, so a handler never acts on a half-written note.
volatile sig_atomic_t noted = 0;
char scratch_path[4096];
dev_t scratch_device = 0;
ino_t scratch_inode = 0;
volatile sig_atomic_t directory_noted = 0;
char scratch_directory[4096];

}  // namespace

void NoteScratchFile(const char* path, dev_t device, ino_t inode) {
  noted = 0;
  const std::size_t length = std::strlen(path);
  if (length >= sizeof scratch_path) return;
  std::memcpy(scratch_path, path, length + 1);
  scratch_device = device;
  scratch_inode = inode;
  noted = 1;
}

void ForgetScratchFile() { noted = 0; }

void NoteScratchDirectory(const char* path) {
  directory_noted = 0;
  const std::size_t length = std::strlen(path);
  if (length >= sizeof scratch_directory) return;
  std::memcpy(scratch_directory, path, length + 1);
  directory_noted = 1;
}

void RemoveScratchFile() {
  if (noted) {
    noted = 0;
    struct stat named {};
    if (::lstat(scratch_path, &named) == 0 && S_ISREG(named.st_mode) && named.st_dev == scratch_device &&
        named.st_ino == scratch_inode) {
      ::unlink(scratch_path);
    }
  }
  if (directory_noted) {
    directory_noted = 0;
    ::rmdir(scratch_directory);
  }
}

}  // namespace kelmar
