#pragma once
// What each end of a run does with the section file, decided here alone.
// The reader leaves the file behind after an end the person chose (the
// break key) and after a run-time error, as it always has, and deletes it
// itself at its normal end; an end it did not choose (a signal, the window
// closed, the terminal or the display lost, a fatal signal) removes it.
// A section file in a directory of the run's own goes, with the directory,
// at every end.
#include "platform/FrontEnd.h"
#include "platform/Machine.h"

namespace kelmar {

// Whether a run that ended so leaves the section file where it is.
bool LeavesSectionFile(RunEnd end);

// Arranges it for the run on this machine: a restore step that, at every
// end, removes the noted scratch file (see ScratchFile) unless the end its
// front end saw leaves it, and the fatal signals' handler told the same in
// advance. own_directory: the file lies in the run's own directory, which
// has been noted with it, so that every end removes both.
void ArrangeEndOfRun(const Machine& machine, bool own_directory);

}  // namespace kelmar
