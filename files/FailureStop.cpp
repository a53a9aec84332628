#include "files/FailureStop.h"

#include <unistd.h>

#include <cstdio>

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
  return line;
}

void FailureStop(int number, FileOperation operation, const CallPlace& where, std::string_view file,
                 std::string_view reason) {
  const std::string words = file.empty() ? std::string() : FailureInWords(operation, file, reason);
  EndProgram(number, RuntimeErrorReport(number, operation, where.line()), words);
}

}  // namespace kelmar
