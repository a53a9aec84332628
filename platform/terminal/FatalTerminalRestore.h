#pragma once
// What a fatal signal undoes of the terminal (see FatalSignals): the modes
// and the bytes that leave the full screen, kept in plain storage that the
// handler reads, and given back from there with async-signal-safe calls.
#include <termios.h>

#include <string_view>

namespace kelmar::fatal_restore {

// The terminal modes to set back on input_fd and the bytes that leave the
// full screen (the user's palette put back among them), written to
// output_fd. At most 1023 bytes; arming again replaces them.
void Arm(int input_fd, const termios& modes, int output_fd, std::string_view bytes);
void Disarm();

// The restore itself, for the fatal signals' handler: the modes, then the
// bytes, waiting for a terminal that does not take them as long as it is
// there, up to kLongestLeaveWait. Nothing where disarmed or hung up.
void RunNow();

}  // namespace kelmar::fatal_restore
