/*
 * Turns an errno value into the run-time error number to report, by a linear search of one
 * constant table. Several errors share a number, so the errno cannot be recovered from the result;
 * whoever needs the system's own wording must keep the errno as well.
 */
#include "files/ErrorNumbers.h"

#include <cerrno>

namespace kelmar {

namespace {

struct Mapping {
  int error;
  int number;
};

// One table for every system error a file operation can meet.
constexpr Mapping kMappings[] = {
    {ENOENT, runtime_error::kFileNotFound},
    {ENOTDIR, runtime_error::kPathNotFound},
    {ENAMETOOLONG, runtime_error::kPathNotFound},
    {EMFILE, runtime_error::kTooManyOpenFiles},
    {ENFILE, runtime_error::kTooManyOpenFiles},
    {EACCES, runtime_error::kAccessDenied},
    {EPERM, runtime_error::kAccessDenied},
    {EISDIR, runtime_error::kAccessDenied},
    {ELOOP, runtime_error::kAccessDenied},
    {ETXTBSY, runtime_error::kAccessDenied},
    {EBUSY, runtime_error::kAccessDenied},
    {EEXIST, runtime_error::kAccessDenied},
    {EMLINK, runtime_error::kAccessDenied},
    {ENOSPC, runtime_error::kDiskWriteError},
    {EDQUOT, runtime_error::kDiskWriteError},
    {EFBIG, runtime_error::kDiskWriteError},
    {EROFS, runtime_error::kWriteProtected},
    {ENXIO, runtime_error::kDriveNotReady},
    {ENODEV, runtime_error::kDriveNotReady},
    {ENOMEDIUM, runtime_error::kDriveNotReady},
    {EIO, runtime_error::kGeneralFailure},
};

}  // namespace

// ENOSPC gives 101, for example, while EINVAL has no row and falls through to 162. The result is
// therefore never 0, even for an errno of 0.
int RuntimeErrorNumberFor(int error) {
  for (const Mapping& m : kMappings) {
    if (m.error == error) return m.number;
  }
  return runtime_error::kGeneralFailure;
}

}  // namespace kelmar
