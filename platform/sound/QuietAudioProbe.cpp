#include "platform/sound/QuietAudioProbe.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace kelmar {

namespace {

void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

QuietAudioProbe::QuietAudioProbe() {
  // SDL opens the same shared library, so the handler holds for its calls.
  snd_lib_error_set_handler(&DropAlsaMessage);
  std::fflush(stderr);
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere < 0) return;
  saved_error_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_error_ >= 0) ::dup2(nowhere, STDERR_FILENO);
  ::close(nowhere);
}

QuietAudioProbe::~QuietAudioProbe() {
  if (saved_error_ < 0) return;
  std::fflush(stderr);
  ::dup2(saved_error_, STDERR_FILENO);
  ::close(saved_error_);
}

}  // namespace kelmar
