#include "files/FailureStop.h"

#include <cstdio>

#include "platform/ProgramEnd.h"

namespace kelmar {

std::string RuntimeErrorReport(int number, FileOperation operation, std::uint32_t line) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\r\n", number % 1000,
                static_cast<unsigned>(operation), static_cast<unsigned>(line & 0xFFFF));
  return text;
}

void FailureStop(int number, FileOperation operation, const CallPlace& where) {
  EndProgram(number, RuntimeErrorReport(number, operation, where.line()));
}

}  // namespace kelmar
