#pragma once
// The signals whose default action ends the process and that no front end
// answers as a key: faults (SIGSEGV, SIGABRT, ...) and the ones sent from
// outside (SIGUSR1, SIGALRM, a CPU limit's SIGXCPU, ...). Each goes through
// one handler that removes the scratch file where the program said so in
// advance, runs the front end's async-signal-safe restore, and then lets
// the signal take its previous course, so that the process still ends by it.
namespace kelmar {

// Undoes what a front end took, with async-signal-safe calls only.
using FatalRestore = void (*)();

// Installs the handler, keeping the previous dispositions. The faults are
// always caught; a signal from outside only where its disposition is the
// default (one the parent ignores stays ignored, such as SIGXFSZ for a
// write that is to fail with EFBIG instead). restore may be null.
void InstallFatalSignals(FatalRestore restore);
// Puts the previous dispositions back.
void UninstallFatalSignals();

// Whether the handler removes the noted scratch file (see ScratchFile)
// before anything else; off until the program decides. A handler cannot
// ask the program what an end means, so it is told beforehand.
void SetFatalEndRemovesScratchFile(bool remove);

}  // namespace kelmar
