#include "platform/window/DisplayLoss.h"

#include <dlfcn.h>

namespace kelmar {

namespace {

// Xlib's types, with the display as an opaque pointer.
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler handler);

DisplayLostHandler lost_handler = nullptr;

int OnIoError(void*) {
  if (lost_handler) lost_handler();
  return 0;  // not reached: the handler ends the process
}

}  // namespace

bool CatchDisplayLoss(DisplayLostHandler on_lost) {
  // Only the Xlib already in the process: SDL's own.
  void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return false;
  auto set_handler = reinterpret_cast<SetIoErrorHandler>(::dlsym(xlib, "XSetIOErrorHandler"));
  if (set_handler) {
    lost_handler = on_lost;
    set_handler(OnIoError);
  }
  ::dlclose(xlib);  // SDL keeps it loaded
  return set_handler != nullptr;
}

}  // namespace kelmar
