#pragma once
// The one file the program makes for its own use (the section file), kept
// where a signal handler can reach it, so that an end by a signal removes
// it instead of leaving it behind. Only the file the program itself
// created is removed: the name must still hold that very file (same device
// and inode) when the removal comes.
#include <sys/types.h>

namespace kelmar {

// Notes the file at path, as created, by its device and inode; replaces
// any earlier note. A path too long to keep is not noted.
void NoteScratchFile(const char* path, dev_t device, ino_t inode);
// Forgets the note (the program has removed the file itself).
void ForgetScratchFile();
// Notes the private directory made for the run, which holds the file: it
// is removed after the file, at every end.
void NoteScratchDirectory(const char* path);
// Removes the noted file if the name still holds it, then the noted
// directory (if it is empty by then), and forgets both. Async-signal-safe:
// only lstat, unlink and rmdir on storage prepared in advance.
void RemoveScratchFile();

}  // namespace kelmar
