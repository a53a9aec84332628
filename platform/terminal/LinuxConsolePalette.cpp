/*
 * Asks the kernel by ioctl whether a descriptor is a virtual console and what its palette is;
 * built for other systems, both report none.
 */
#include "platform/terminal/LinuxConsolePalette.h"

#include <sys/ioctl.h>

#include <cstdint>

#if defined(__linux__)
#include <linux/kd.h>
#include <linux/vt.h>
#endif

namespace kelmar {

bool OnVirtualConsole(int fd) {
#if defined(__linux__)
  vt_stat state{};
  return ::ioctl(fd, VT_GETSTATE, &state) == 0;
#else
  (void)fd;
  return false;
#endif
}

std::optional<TerminalPalette> ReadKernelPalette(int fd) {
#if defined(__linux__)
  std::uint8_t map[48];
  if (::ioctl(fd, GIO_CMAP, map) != 0) return std::nullopt;
  TerminalPalette palette;
  // The map holds red, green and blue in turn: entry 1 is bytes 3 to 5.
  for (int i = 0; i < 16; ++i) palette[i] = {map[3 * i], map[3 * i + 1], map[3 * i + 2]};
  return palette;
#else
  (void)fd;
  return std::nullopt;
#endif
}

}  // namespace kelmar
