/*
 * Creates a uniquely named directory and makes it the current one; the destructor goes back before
 * deleting the tree. The current directory belongs to the whole process, so objects whose
 * lifetimes overlap must end in reverse order. WriteFile and ReadFile handle whole files as raw
 * bytes.
 */
#include "tests/support/TempDirectory.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kelmar::testing {

TempDirectory::TempDirectory() : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelmar-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // Other users (the permission tests drop to nobody) may enter it.
  std::filesystem::permissions(path_, std::filesystem::perms::all);
  std::filesystem::current_path(path_);
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  // Make everything removable again, whatever a test did to it.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // permissions follows symbolic links, so without this test a link would change its target,
    // perhaps outside the directory.
    if (!entry.is_symlink()) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace kelmar::testing
