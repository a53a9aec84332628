// Runs one extraction in the current directory, as the reader does, so that
// tests can run it under a lower privilege, resource limits or injected
// system-call failures:
//   extract_driver <marker> [--one-descriptor-left]
// With --one-descriptor-left the process may open one more file only.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "shell/ExtractSection.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: extract_driver <marker> [--one-descriptor-left]\n", stderr);
    return 64;
  }
  if (argc == 3 && std::strcmp(argv[2], "--one-descriptor-left") == 0) {
    int next = ::dup(0);
    ::close(next);
    rlimit limit{static_cast<rlim_t>(next + 1), static_cast<rlim_t>(next + 1)};
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  kelmar::SectionFiles files;
  kelmar::ExtractSection(files, argv[1]);
  return 0;
}
