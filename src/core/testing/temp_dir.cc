/*
 * Gives a test its own directory under the system's temporary path, and reads, writes and lists
 * the files it puts there.
 */
#include "core/testing/temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace wick {

TempDir::TempDir() {
  // mkdtemp writes the chosen name over the six X's in place, so it needs a buffer of our own.
  std::string pattern = (std::filesystem::temp_directory_path() / "wickctl-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // A directory without owner permissions could not be listed or emptied. The error_code overloads
  // keep the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string read_test_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_test_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::string> tree_entries(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    out.push_back(entry.path().lexically_relative(dir).string());
  }
  // Directory iteration has no specified order.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace wick
