/*
 * Checks, from one table, which runtime error number each listed errno value turns into.
 */
#include "files/ErrorNumbers.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace kelmar {
namespace {

TEST(ErrorNumbers, SystemErrorsMapToRuntimeErrors) {
  const struct {
    int error;
    int number;
  } cases[] = {{ENOENT, 2},  {ENOTDIR, 3},   {EMFILE, 4},  {ENFILE, 4},   {EACCES, 5},
               {EPERM, 5},   {EISDIR, 5},    {ELOOP, 5},   {ENOSPC, 101}, {EDQUOT, 101},
               {EFBIG, 101}, {EROFS, 150},   {ENXIO, 152}, {EIO, 162},    {EINVAL, 162}};
  // Several errors share a number, so the errno is printed to tell, say, EACCES from EPERM, which
  // both give 5.
  for (const auto& c : cases) EXPECT_EQ(RuntimeErrorNumberFor(c.error), c.number) << c.error;
}

}  // namespace
}  // namespace kelmar
