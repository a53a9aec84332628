/*
 * Turns a rendered text screen into a PNG and stores it under a numbered name. The bytes go into a
 * hidden temporary file in the target directory, and a hard link gives them their public name only
 * once the write, the mode change and the close have succeeded. The temporary name is removed on
 * success and failure alike.
 */
#include "platform/window/Screenshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vga/PngImage.h"
#include "vga/TextModeRenderer.h"

namespace kelmar {

namespace {

constexpr int kMostScreenshots = 999;

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal that interrupts the write before any byte went out is no failure; a short write
    // just moves done forward.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string ScreenshotDirectory() {
  const char* pictures = std::getenv("XDG_PICTURES_DIR");
  return pictures && *pictures ? pictures : ".";
}

std::optional<std::string> SaveScreenshot(const std::vector<std::uint8_t>& rgb, const std::string& directory,
                                          std::string& error) {
  const std::optional<std::string> png = EncodePng(rgb.data(), kVgaWidth, kVgaHeight);
  if (!png) {
    error = "the picture could not be encoded";
    return std::nullopt;
  }
  // Written under a temporary name first, then given its own name by a
  // link, which never replaces a file that is there.
  std::string temporary = directory + "/.kelmar-screenshot-XXXXXX";
  // mkstemp replaces the X's in place, so temporary holds the real name for the link and the
  // unlink.
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = directory + ": " + std::strerror(errno);
    return std::nullopt;
  }
  const bool written = WriteAll(fd, *png) && ::fchmod(fd, 0644) == 0;
  // Kept before close, which may overwrite errno.
  const int write_error = errno;
  const bool closed = ::close(fd) == 0;
  std::optional<std::string> saved;
  if (!written || !closed) {
    error = temporary + ": " + std::strerror(written ? errno : write_error);
  } else {
    error = "every name from kelmar-001.png to kelmar-999.png is taken";
    for (int n = 1; n <= kMostScreenshots && !saved; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "/kelmar-%03d.png", n);
      const std::string path = directory + name;
      // A taken name (EEXIST) moves on to the next number: with 001 and 002 there, this gives 003.
      if (::link(temporary.c_str(), path.c_str()) == 0) {
        saved = path;
      } else if (errno != EEXIST) {
        error = path + ": " + std::strerror(errno);
        break;
      }
    }
  }
  ::unlink(temporary.c_str());
  return saved;
}

}  // namespace kelmar
