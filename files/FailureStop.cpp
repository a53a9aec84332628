#include "files/FailureStop.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "process/ProgramEnd.h"

namespace kelmar {

std::string RuntimeErrorReport(int number, FileOperation operation, std::uint32_t line) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\r\n", number % 1000,
                static_cast<unsigned>(operation), static_cast<unsigned>(line & 0xFFFF));
  return text;
}

namespace {

std::string_view Verb(FileOperation operation) {
  switch (operation) {
    case FileOperation::kOpenRead:
    case FileOperation::kReadLine:
    case FileOperation::kSkipLine:
    case FileOperation::kAtEnd:
      return "read";
    case FileOperation::kOpenWrite:
    case FileOperation::kOpenAppend:
    case FileOperation::kWriteLine:
    case FileOperation::kFlushFile:
      return "write";
    case FileOperation::kCloseFile:
      return "close";
    case FileOperation::kDeleteFile:
      return "delete";
  }
  return "use";
}

std::string CurrentDirectory() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("the current directory");
}

// The sample issue as the build installs it. A magazine of that name that
// is not in the current directory is most often the reader started
// somewhere else than an issue's directory: the line then says how to read
// the sample. The web page has no installed sample, and no such line.
#ifdef KELMAR_INSTALLED_MAGAZINE
constexpr std::string_view kInstalledMagazine = KELMAR_INSTALLED_MAGAZINE;
#else
constexpr std::string_view kInstalledMagazine;
#endif

bool MissesAMagazineNamedAsTheSample(FileOperation operation, std::string_view file, std::string_view reason) {
  const std::size_t slash = kInstalledMagazine.rfind('/');
  return slash != std::string_view::npos && operation == FileOperation::kOpenRead &&
         file == kInstalledMagazine.substr(slash + 1) && reason == std::strerror(ENOENT);
}

}  // namespace

std::string FailureInWords(FileOperation operation, std::string_view file, std::string_view reason) {
  std::string line = "cannot ";
  line += Verb(operation);
  line += ' ';
  line += file;
  if (file.find('/') == std::string_view::npos) line += " in " + CurrentDirectory();
  if (!reason.empty()) {
    line += ": ";
    line += reason;
  }
  if (MissesAMagazineNamedAsTheSample(operation, file, reason)) {
    line += "; to read the sample issue: kelmar ";
    line += kInstalledMagazine;
  }
  return line;
}

void FailureStop(int number, FileOperation operation, const CallPlace& where, std::string_view file,
                 std::string_view reason) {
  const std::string words = file.empty() ? std::string() : FailureInWords(operation, file, reason);
  EndProgram(number, RuntimeErrorReport(number, operation, where.line()), words);
}

}  // namespace kelmar
