#include "commands/agent/bundle_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/atomic_file.h"
#include "core/io_error.h"
#include "core/json.h"

namespace wick {
namespace {

constexpr std::string_view kDefaultName = "elastic-agent-diagnostics.zip";

std::string final_name(const std::string& name) {
  const std::size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

Status write_in_place(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return system_error(errno);
  Status status = write_all_fd(fd, bytes);
  if (::close(fd) != 0 && status) status = system_error(errno);
  return status;
}

}  // namespace

std::filesystem::path bundle_file_path(const std::filesystem::path& cwd, const std::optional<std::string>& out,
                                       const Json& file_name) {
  if (out) return cwd / *out;
  std::string name(kDefaultName);
  if (file_name.is_string()) {
    std::string last = final_name(file_name.get<std::string>());
    // A NUL would end the name the system sees early, so the file written
    // would not be the one reported.
    const bool usable = !last.empty() && last != "." && last != ".." && last.find('\0') == std::string::npos;
    if (usable) name = std::move(last);
  }
  return cwd / name;
}

Status write_bundle_file(const std::filesystem::path& path, std::string_view bytes) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return write_in_place(path, bytes);
  return write_private_file(path, bytes, 0600);
}

}  // namespace wick
