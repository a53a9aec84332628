#pragma once
// An error found in a magazine's sources, with the place where it stands.
#include <stdexcept>
#include <string>

namespace kelmar {

// Thrown where a manifest or a section source cannot be packed. what() reads
// "file:line:column: message", the form compilers use, so that editors and
// build logs lead straight to the spot. Lines and columns count from 1;
// columns count characters, not bytes.
class SourceError : public std::runtime_error {
 public:
  SourceError(const std::string& file, int line, int column, const std::string& message);

  const std::string& File() const { return file_; }
  int Line() const { return line_; }
  int Column() const { return column_; }
  // The message alone, without the place.
  const std::string& Message() const { return message_; }

 private:
  std::string file_;
  int line_;
  int column_;
  std::string message_;
};

}  // namespace kelmar
