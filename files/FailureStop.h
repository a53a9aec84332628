#pragma once
// The failure stop: a file operation that fails ends the program at once
// with the run-time error report
//
//     Runtime error NNN at SSSS:OOOO.<CR><LF>
//
// on standard output and NNN as exit status, after the restore steps have
// given back the terminal and stopped the music.
//
// The place SSSS:OOOO tells a maintainer which call failed:
//   SSSS  the file operation (hexadecimal):
//           0001 OpenRead    0002 OpenWrite   0003 OpenAppend
//           0004 ReadLine    0005 SkipLine    0006 AtEnd
//           0007 WriteLine   0008 FlushFile   0009 CloseFile
//           000A DeleteFile
//   OOOO  the source line of the call to that operation (hexadecimal),
//         in the reader's code that called it.
// So "Runtime error 002 at 0001:0029." is an OpenRead called on line 41
// that found no file; grep for the operation name near that line.
//
// After the report, one line on standard error says the same in words:
//     kelmar: cannot read kelmar.dat in /home/ann/mags: No such file or directory; to read the sample issue: kelmar /usr/share/kelmar/kelmar.dat
#include <cstdint>
#include <string>
#include <string_view>

#include "files/CallPlace.h"

namespace kelmar {

enum class FileOperation : std::uint16_t {
  kOpenRead = 1,
  kOpenWrite,
  kOpenAppend,
  kReadLine,
  kSkipLine,
  kAtEnd,
  kWriteLine,
  kFlushFile,
  kCloseFile,
  kDeleteFile,
};

// The report text for an error number and place, CR LF included.
std::string RuntimeErrorReport(int number, FileOperation operation, std::uint32_t line);

// The line in words: what the operation could not do to which file, and
// why. A bare name is a file of the current directory, which the line
// names; a path is named as it was given. A magazine of the installed
// sample's name missing from the current directory also names the sample.
std::string FailureInWords(FileOperation operation, std::string_view file, std::string_view reason);

[[noreturn]] void FailureStop(int number, FileOperation operation, const CallPlace& where,
                              std::string_view file = {}, std::string_view reason = {});

}  // namespace kelmar
