/*
 * Reads and writes text files line by line through a single buffer, and ends the program when an
 * operation fails. Each open first writes out and closes whatever was open before. While reading,
 * position_ to end_ marks the bytes not yet consumed, and Fill brings in more; while writing,
 * position_ counts the bytes that still wait for WriteOut. When the name carries a held identity,
 * the opens and the delete go on only if the file they reach has that identity.
 */
#include "files/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "files/ErrorNumbers.h"
#include "files/MagazineText.h"

namespace kelmar {

namespace {

// OpenAppend cuts at a Ctrl-Z among the last this many bytes.
constexpr off_t kAppendScan = 128;
constexpr char kNotTheFileMade[] = "another file has taken the name of the one the reader made";
constexpr char kNotOpen[] = "the file is not open";
constexpr char kNotOpenForReading[] = "the file is not open for reading";
constexpr char kNotOpenForWriting[] = "the file is not open for writing";

int CloseDescriptor(int fd) {
  // Linux closes the descriptor even when close reports an error.
  return ::close(fd) == 0 ? 0 : errno;
}

}  // namespace

constexpr std::align_val_t kBufferAlignment{4096};

// Memory from the aligned operator new[] must be given back with the same alignment, which a plain
// delete[] would not do.
void TextFile::AlignedFree::operator()(char* p) const { ::operator delete[](p, kBufferAlignment); }

// One buffer, sized for the larger of the two uses, serves both reading and writing. It is made at
// the first open that passes its checks and kept across reopens.
void TextFile::EnsureBuffer() {
  if (buffer_) return;
  std::size_t size = std::max(kReadBufferSize, kWriteBufferSize);
  buffer_.reset(static_cast<char*>(::operator new[](size, kBufferAlignment)));
}

TextFile::TextFile(FileName name) : name_(std::move(name.path)), held_(name.held) {}

// Asks the descriptor, not the name, so a rename since the open does not change the answer.
std::optional<FileIdentity> TextFile::OpenIdentity() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

// Without a held identity any file will do. A failed fstat counts as a mismatch, so the callers
// refuse the file.
bool TextFile::IsHeldFile(int fd) const {
  if (!held_) return true;
  struct stat info {};
  return ::fstat(fd, &info) == 0 && FileIdentity{info.st_dev, info.st_ino} == *held_;
}

TextFile::~TextFile() {
  if (fd_ >= 0) {
    // Lines still in the buffer are written out, but an error here goes unreported; CloseFile is
    // the call that reports one.
    if (mode_ == Mode::kWriting) {
      int error = 0;
      WriteOut(error);
    }
    ::close(fd_);
  }
}

void TextFile::Fail(int number, FileOperation operation, const Where& where, std::string_view reason) {
  FailureStop(number, operation, where, name_, reason);
}

void TextFile::FailWithErrno(int error, FileOperation operation, const Where& where) {
  Fail(RuntimeErrorNumberFor(error), operation, where, std::strerror(error));
}

// A write that takes nothing without saying why counts as a full disk.
bool TextFile::WriteOut(int& error) {
  const char* data = buffer_.get();
  std::size_t left = position_;
  while (left > 0) {
    ssize_t n = ::write(fd_, data, left);
    // An interrupted call has written nothing, so the same bytes are tried again. A short write
    // only moves data forward and goes round for the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      position_ = 0;  // what could not be written is lost either way
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  position_ = 0;
  return true;
}

void TextFile::CloseForReopen(FileOperation operation, const Where& where) {
  if (mode_ == Mode::kClosed) return;
  int error = 0;
  bool written = mode_ != Mode::kWriting || WriteOut(error);
  int close_error = CloseDescriptor(fd_);
  fd_ = -1;
  mode_ = Mode::kClosed;
  // The descriptor is closed and the state reset before an error is reported. A failed write goes
  // before a failed close, and both name the operation that asked for the close, such as OpenRead.
  if (!written) FailWithErrno(error, operation, where);
  if (close_error != 0) FailWithErrno(close_error, operation, where);
}

void TextFile::OpenRead(Where where) {
  CloseForReopen(FileOperation::kOpenRead, where);
  // Non-blocking, so that a FIFO in the file's place cannot hang the open.
  // A held file is never reached through a link.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (held_ ? O_NOFOLLOW : 0);
  int fd = ::open(name_.c_str(), flags);
  if (fd < 0) FailWithErrno(errno, FileOperation::kOpenRead, where);
  if (!IsHeldFile(fd)) {
    ::close(fd);
    Fail(runtime_error::kAccessDenied, FileOperation::kOpenRead, where, kNotTheFileMade);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // info starts zeroed, so after a failed fstat this is false and the report says "not a plain
    // file".
    const bool directory = S_ISDIR(info.st_mode);
    ::close(fd);
    if (directory) FailWithErrno(EISDIR, FileOperation::kOpenRead, where);
    Fail(runtime_error::kAccessDenied, FileOperation::kOpenRead, where, "not a plain file");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  EnsureBuffer();
  fd_ = fd;
  mode_ = Mode::kReading;
  position_ = end_ = 0;
  no_more_ = false;
}

// Returns a checked descriptor at offset 0 but leaves fd_ and mode_ closed: the caller first
// changes the contents, then takes the descriptor over. It opens for reading too because
// OpenAppend looks at the file's tail. Without create, a missing file is an error.
int TextFile::OpenForWriting(bool create, FileOperation operation, const Where& where) {
  CloseForReopen(operation, where);
  // The file is opened without following a link and without truncating;
  // only once it is known to be a plain file of one name is it changed.
  int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0);
  int fd = ::open(name_.c_str(), flags, 0666);
  if (fd < 0) {
    // A directory with no room for one more name refuses the name itself,
    // which is not the same as a write that falls short.
    if (create && (errno == ENOSPC || errno == EDQUOT)) {
      // Through the table these two would give 101, the number for a failed write; here they give
      // 5.
      Fail(runtime_error::kAccessDenied, operation, where, std::strerror(errno));
    }
    // A read-only file opens for neither reading-and-writing nor writing.
    FailWithErrno(errno, operation, where);
  }
  // A file with a second hard link is refused, since writing to it would change what the other
  // name shows.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) {
    ::close(fd);
    Fail(runtime_error::kAccessDenied, operation, where, "not a plain file with a single name");
  }
  if (!IsHeldFile(fd)) {
    ::close(fd);
    Fail(runtime_error::kAccessDenied, operation, where, kNotTheFileMade);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  EnsureBuffer();
  return fd;
}

void TextFile::OpenWrite(Where where) {
  int fd = OpenForWriting(true, FileOperation::kOpenWrite, where);
  if (::ftruncate(fd, 0) != 0) {
    // Saved first, because close may overwrite errno.
    int error = errno;
    ::close(fd);
    FailWithErrno(error, FileOperation::kOpenWrite, where);
  }
  fd_ = fd;
  mode_ = Mode::kWriting;
  position_ = 0;
}

void TextFile::OpenAppend(Where where) {
  int fd = OpenForWriting(false, FileOperation::kOpenAppend, where);
  auto fail = [&](int error) {
    ::close(fd);
    FailWithErrno(error, FileOperation::kOpenAppend, where);
  };
  off_t size = ::lseek(fd, 0, SEEK_END);
  if (size < 0) fail(errno);
  // With 1000 bytes, start is 872 and the last 128 are read; a Ctrl-Z at tail[100] cuts the file
  // to 972 bytes. A file of 50 bytes is read whole from 0. A Ctrl-Z before the window is not
  // looked for.
  off_t start = std::max<off_t>(0, size - kAppendScan);
  char tail[kAppendScan];
  ssize_t got = ::pread(fd, tail, static_cast<std::size_t>(size - start), start);
  if (got < 0) fail(errno);
  if (const void* z = std::memchr(tail, kCtrlZ, static_cast<std::size_t>(got))) {
    off_t cut = start + (static_cast<const char*>(z) - tail);
    if (::ftruncate(fd, cut) != 0) fail(errno);
  }
  // ftruncate does not move the offset, so without this seek the first write after a cut would
  // leave a gap of zero bytes.
  if (::lseek(fd, 0, SEEK_END) < 0) fail(errno);
  fd_ = fd;
  mode_ = Mode::kWriting;
  position_ = 0;
}

// Returns whether new text came in. Once the end or a Ctrl-Z is met, no_more_ makes further calls
// return false until the next OpenRead.
bool TextFile::Fill(FileOperation operation, const Where& where) {
  if (no_more_) return false;
  // Keep what is left of the buffer, read behind it.
  std::size_t left = end_ - position_;
  if (left > 0 && position_ > 0) std::memmove(buffer_.get(), buffer_.get() + position_, left);
  position_ = 0;
  end_ = left;
  ssize_t n;
  do {
    n = ::read(fd_, buffer_.get() + end_, kReadBufferSize - end_);
  } while (n < 0 && errno == EINTR);
  if (n < 0) FailWithErrno(errno, operation, where);
  if (n == 0) {
    no_more_ = true;
    return false;
  }
  // Nothing after a Ctrl-Z is ever text: the buffer simply ends there.
  const char* fresh = buffer_.get() + end_;
  if (const void* z = std::memchr(fresh, kCtrlZ, static_cast<std::size_t>(n))) {
    end_ += static_cast<std::size_t>(static_cast<const char*>(z) - fresh);
    no_more_ = true;
    // Reading "ab", Ctrl-Z, "cd" into an empty buffer leaves end_ at 2 and returns true; with the
    // Ctrl-Z first it returns false.
    return end_ > left;
  }
  end_ += static_cast<std::size_t>(n);
  return true;
}

// Moves past one whole line, whatever its length; a null line only skips. Append drops what goes
// beyond 255 characters, but those bytes are consumed all the same.
void TextFile::ConsumeLine(Line* line, FileOperation operation, const Where& where) {
  for (;;) {
    const char* start = buffer_.get() + position_;
    std::size_t available = end_ - position_;
    const void* found = std::memchr(start, kCarriageReturn, available);
    std::size_t count =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - start) : available;
    if (line) line->Append(start, count);
    position_ += count;
    if (found) {
      ++position_;  // the CR
      // The CR may be the last byte in the buffer with its LF still unread. Without this Fill,
      // that LF would become the first byte of the next line.
      if (position_ == end_) Fill(operation, where);
      if (position_ < end_ && buffer_[position_] == kLineFeed) ++position_;
      return;
    }
    if (!Fill(operation, where)) return;  // the text ends without a line end
  }
}

void TextFile::ReadLine(Line& line, Where where) {
  if (mode_ != Mode::kReading) Fail(runtime_error::kFileNotOpenForReading, FileOperation::kReadLine, where, kNotOpenForReading);
  // At the end of the text the line stays empty, just as for a blank line, so the caller has to
  // test for the end separately.
  line.Clear();
  ConsumeLine(&line, FileOperation::kReadLine, where);
}

void TextFile::SkipLine(Where where) {
  if (mode_ != Mode::kReading) Fail(runtime_error::kFileNotOpenForReading, FileOperation::kSkipLine, where, kNotOpenForReading);
  ConsumeLine(nullptr, FileOperation::kSkipLine, where);
}

// On true the next read starts at the line after the match; on false the text is used up. Lines
// that lie whole in the buffer are compared there without a copy. A wanted text of more than 255
// characters never matches.
bool TextFile::SkipToLine(std::string_view wanted, Where where) {
  if (mode_ != Mode::kReading) Fail(runtime_error::kFileNotOpenForReading, FileOperation::kReadLine, where, kNotOpenForReading);
  for (;;) {
    if (position_ >= end_ && !Fill(FileOperation::kReadLine, where)) return false;
    const char* start = buffer_.get() + position_;
    const void* found = std::memchr(start, kCarriageReturn, end_ - position_);
    if (!found) {
      // The line goes on past the buffer: read it the ordinary way.
      Line line;
      ConsumeLine(&line, FileOperation::kReadLine, where);
      if (line == wanted) return true;
      continue;
    }
    // A line read is cut after 255 characters; compare what would be kept.
    const std::string_view kept =
        KeptOfLine(std::string_view(start, static_cast<std::size_t>(static_cast<const char*>(found) - start)));
    // Must be worked out before Fill below, which may overwrite the bytes that kept points to.
    const bool equal = kept == wanted;
    position_ = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.get()) + 1;
    if (position_ == end_) Fill(FileOperation::kReadLine, where);
    if (position_ < end_ && buffer_[position_] == kLineFeed) ++position_;
    if (equal) return true;
  }
}

bool TextFile::AtEndSlow(const Where& where) {
  if (mode_ != Mode::kReading) Fail(runtime_error::kFileNotOpenForReading, FileOperation::kAtEnd, where, kNotOpenForReading);
  if (position_ < end_) return false;
  // Finding out may take a read; the bytes it brings stay in the buffer for the next line. A
  // Ctrl-Z as the next byte counts as the end.
  return !Fill(FileOperation::kAtEnd, where) && position_ >= end_;
}

void TextFile::WriteLine(std::string_view line, Where where) {
  if (mode_ != Mode::kWriting) Fail(runtime_error::kFileNotOpenForWriting, FileOperation::kWriteLine, where, kNotOpenForWriting);
  auto put = [&](const char* data, std::size_t size) {
    while (size > 0) {
      // The buffer is written out only when it is full and more bytes are waiting, so one line may
      // be split over two writes.
      if (position_ == kWriteBufferSize) {
        int error = 0;
        if (!WriteOut(error)) {
          FailWithErrno(error, FileOperation::kWriteLine, where);
        }
      }
      std::size_t n = std::min(size, kWriteBufferSize - position_);
      std::memcpy(buffer_.get() + position_, data, n);
      position_ += n;
      data += n;
      size -= n;
    }
  };
  // A line of 300 characters takes 257 bytes in the file: the first 255, then CR LF.
  const std::string_view kept = KeptOfLine(line);
  put(kept.data(), kept.size());
  put("\r\n", 2);
}

void TextFile::FlushFile(Where where) {
  if (mode_ == Mode::kClosed) Fail(runtime_error::kFileNotOpen, FileOperation::kFlushFile, where, kNotOpen);
  // A file open for reading has nothing waiting to be written, so this is no error.
  if (mode_ != Mode::kWriting) return;
  int error = 0;
  if (!WriteOut(error)) {
    FailWithErrno(error, FileOperation::kFlushFile, where);
  }
}

void TextFile::CloseFile(Where where) {
  // Closing a closed file is an error here, while CloseForReopen lets it pass so that a first open
  // can call it.
  if (mode_ == Mode::kClosed) Fail(runtime_error::kFileNotOpen, FileOperation::kCloseFile, where, kNotOpen);
  CloseForReopen(FileOperation::kCloseFile, where);
}

void TextFile::DeleteFile(Where where) {
  // An open file must still be the one under the name, even when no identity is held. With neither
  // a held identity nor an open file, whatever the name leads to is removed.
  std::optional<FileIdentity> expected = held_;
  if (fd_ >= 0) {
    struct stat open_file {};
    if (::fstat(fd_, &open_file) != 0) FailWithErrno(errno, FileOperation::kDeleteFile, where);
    if (held_ && !(FileIdentity{open_file.st_dev, open_file.st_ino} == *held_)) {
      Fail(runtime_error::kAccessDenied, FileOperation::kDeleteFile, where, kNotTheFileMade);
    }
    expected = FileIdentity{open_file.st_dev, open_file.st_ino};
  }
  if (expected) {
    struct stat named {};
    // lstat looks at the name itself, so a symbolic link to the expected file does not pass for
    // that file.
    if (::lstat(name_.c_str(), &named) != 0) FailWithErrno(errno, FileOperation::kDeleteFile, where);
    if (!(FileIdentity{named.st_dev, named.st_ino} == *expected)) {
      // Something else has taken the name since the file was made or opened.
      Fail(runtime_error::kAccessDenied, FileOperation::kDeleteFile, where, kNotTheFileMade);
    }
  }
  if (::unlink(name_.c_str()) != 0) FailWithErrno(errno, FileOperation::kDeleteFile, where);
}

}  // namespace kelmar
