#pragma once
// The run-time error numbers that a failed file operation reports, and how
// the system's errors map onto them.

namespace kelmar {

namespace runtime_error {
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kDiskWriteError = 101;
constexpr int kFileNotOpen = 103;
constexpr int kFileNotOpenForReading = 104;
constexpr int kFileNotOpenForWriting = 105;
constexpr int kWriteProtected = 150;
constexpr int kDriveNotReady = 152;
constexpr int kGeneralFailure = 162;
}  // namespace runtime_error

// The run-time error number for an errno value. Anything without a closer
// meaning is a general device failure (162).
int RuntimeErrorNumberFor(int error);

}  // namespace kelmar
