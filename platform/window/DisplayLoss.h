#pragma once
// The loss of the display server's connection (the server ended, the
// window killed through the window manager). Xlib reports it to one
// process-wide handler and ends the process with exit(1) as soon as that
// returns, so the handler ends the program itself, its own way.
namespace kelmar {

// Must end the process; it is called from inside Xlib, which may not be
// entered again.
using DisplayLostHandler = void (*)();

// Hands Xlib's I/O error handler to on_lost, where SDL shows its windows
// through X11 (Xlib, loaded by SDL, is reached at run time: nothing here
// needs X's headers). False where there is no Xlib to ask.
bool CatchDisplayLoss(DisplayLostHandler on_lost);

}  // namespace kelmar
