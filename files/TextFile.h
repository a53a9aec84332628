#pragma once
// Line-oriented text files in the current directory, as the magazine file
// and the section file are read and written.
//
// Reading, by the line rules of files/MagazineText.h: a line ends at CR LF
// or at a lone CR; a lone LF is an ordinary character; a line is cut after
// 255 characters (the rest is dropped up to its end); a Ctrl-Z (1Ah) ends
// the text and is never consumed. At the end, ReadLine gives empty lines
// without failing. The lines come out as MagazineLines takes them from the
// same bytes, read a buffer at a time.
// Writing: every line ends with CR LF; output is buffered and written out
// when the buffer fills, on FlushFile and on CloseFile.
//
// Every operation that fails ends the program through the failure stop,
// with the caller's source line as the place of the report.
//
// Files opened for writing (OpenWrite, OpenAppend) must be plain files with
// a single name: a symbolic link, a hard link, a directory or a device in
// their place is refused with "access denied" (5), so that an archive can
// never make the reader overwrite a file of the user's. A file bound to the
// file its name must lead to (FileName::held) opens, for reading as well,
// only while the name holds that file, and never through a link.
#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "files/CallPlace.h"
#include "files/FailureStop.h"
#include "files/FileName.h"
#include "files/Line.h"

namespace kelmar {

class TextFile {
 public:
  using Where = CallPlace;

  // A text file bound to a name, closed.
  explicit TextFile(FileName name);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Every open first closes the file if it is open, writing out pending output.
  void OpenRead(Where where = Where::current());
  void OpenWrite(Where where = Where::current());
  void OpenAppend(Where where = Where::current());

  void ReadLine(Line& line, Where where = Where::current());
  Line ReadLine(Where where = Where::current()) {
    Line line;
    ReadLine(line, where);
    return line;
  }
  void SkipLine(Where where = Where::current());
  // Reads line after line until one equals the given text, and returns true
  // with that line consumed; false once the text has ended. The same as
  // ReadLine in a loop with AtEnd, but the lines are compared where they
  // lie in the buffer instead of being copied out one by one.
  bool SkipToLine(std::string_view wanted, Where where = Where::current());
  bool AtEnd(Where where = Where::current()) {
    if (mode_ == Mode::kReading && position_ < end_) return false;  // the common case, inline
    return AtEndSlow(where);
  }

  void WriteLine(std::string_view line, Where where = Where::current());
  void FlushFile(Where where = Where::current());
  void CloseFile(Where where = Where::current());
  // Removes the named file. While the file is open, or when the file is
  // held, it is removed only if the name still leads to that very file.
  void DeleteFile(Where where = Where::current());

  // From now on, opens and the delete go ahead only while the name leads to
  // this file.
  void Hold(FileIdentity identity) { held_ = identity; }
  // The file open now; empty while closed.
  std::optional<FileIdentity> OpenIdentity() const;

  const std::string& Name() const { return name_; }
  bool IsOpen() const { return mode_ != Mode::kClosed; }
  bool IsOpenForReading() const { return mode_ == Mode::kReading; }
  bool IsOpenForWriting() const { return mode_ == Mode::kWriting; }

  // Buffer sizes: large enough that a 100 MB magazine reads in a few
  // hundred system calls, small enough to stay in the processor's cache.
  static constexpr std::size_t kReadBufferSize = 256 * 1024;
  static constexpr std::size_t kWriteBufferSize = 64 * 1024;

 private:
  enum class Mode { kClosed, kReading, kWriting };

  [[noreturn]] void Fail(int number, FileOperation operation, const Where& where, std::string_view reason);
  [[noreturn]] void FailWithErrno(int error, FileOperation operation, const Where& where);
  // Whether the open descriptor is the held file (true when none is held).
  bool IsHeldFile(int fd) const;
  void CloseForReopen(FileOperation operation, const Where& where);
  int OpenForWriting(bool create, FileOperation operation, const Where& where);
  // Reads more text into the buffer; false when no more is to come.
  bool Fill(FileOperation operation, const Where& where);
  bool AtEndSlow(const Where& where);
  // Drops the rest of a line after its first 255 characters, then its end.
  void ConsumeLine(Line* line, FileOperation operation, const Where& where);
  // Writes out pending output; false with the errno when it cannot.
  bool WriteOut(int& error);

  std::string name_;
  std::optional<FileIdentity> held_;
  Mode mode_ = Mode::kClosed;
  int fd_ = -1;
  // Page-aligned: the kernel copies into an aligned buffer several times
  // faster than into one that is not.
  struct AlignedFree {
    void operator()(char* p) const;
  };
  std::unique_ptr<char[], AlignedFree> buffer_;
  void EnsureBuffer();
  std::size_t position_ = 0;  // reading: next character; writing: bytes pending
  std::size_t end_ = 0;       // reading: end of the valid text in the buffer
  bool no_more_ = false;      // reading: end of file or Ctrl-Z reached
};

}  // namespace kelmar
