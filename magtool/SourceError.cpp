/*
 * Builds the what() text once, at construction, and keeps its parts separately so that callers
 * need not parse it.
 */
#include "magtool/SourceError.h"

namespace kelmar {

SourceError::SourceError(const std::string& file, int line, int column, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                         message),
      file_(file),
      line_(line),
      column_(column),
      message_(message) {}

}  // namespace kelmar
