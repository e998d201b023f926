/*
 * Picks the path for a bundle and writes its bytes, treating a path given by the user differently
 * from a name the server sent. bundle_file records which of the two it was, and the later calls go
 * by that flag: a server's name may only create a file, while a user's path may replace one.
 */
#include "commands/agent/bundle_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/atomic_file.h"
#include "core/file_context.h"
#include "core/io_error.h"
#include "core/json.h"
#include "core/safe_file_name.h"

namespace wick {
namespace {

constexpr std::string_view kDefaultName = "elastic-agent-diagnostics.zip";

std::string final_name(const std::string& name) {
  // Cuts at either separator, so "a/b\c.zip" gives "c.zip".
  const std::size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

Status write_in_place(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return writing_error(system_error(errno), path);
  Status status = write_all_fd(fd, bytes);
  // A failed close counts only if the write succeeded, so the first error is the one reported.
  if (::close(fd) != 0 && status) status = system_error(errno);
  return with_writing_context(std::move(status), path);
}

Error name_taken(const std::filesystem::path& path) {
  return Error(path.string() + " already exists; a name the server chose replaces no file: give --out to choose one");
}

}  // namespace

BundleFile bundle_file(const std::filesystem::path& cwd, const std::optional<std::string>& out, const Json& file_name) {
  // An absolute `out` replaces `cwd` under the path operator.
  if (out) return {cwd / *out, false};
  const std::string name = file_name.is_string() ? final_name(file_name.get<std::string>()) : std::string();
  return {cwd / safe_file_name(name, kDefaultName), true};
}

Status refuse_taken_name(const BundleFile& file) {
  struct stat st;
  // lstat doesn't follow links, so a dangling one also counts as taken.
  if (file.named_by_server && ::lstat(file.path.c_str(), &st) == 0) return name_taken(file.path);
  return {};
}

Status write_bundle_file(const BundleFile& file, std::string_view bytes) {
  if (file.named_by_server) {
    Result<bool> created = create_file_atomically(file.path, bytes, 0600);
    if (!created) return named_by_server(std::move(created).error(), "the bundle");
    // The name can be taken after refuse_taken_name looked, so the creation itself decides.
    if (!*created) return name_taken(file.path);
    return {};
  }
  struct stat st;
  // An existing link, device or pipe is opened and written through, which leaves the entry itself
  // in place.
  if (::lstat(file.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return write_in_place(file.path, bytes);
  return write_private_file(file.path, bytes, 0600);
}

}  // namespace wick
