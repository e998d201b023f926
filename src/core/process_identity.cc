#include "core/process_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <mutex>
#include <string_view>

#include "core/fd_closer.h"
#include "core/fd_read.h"

namespace wick {
namespace {

// /proc/PID/stat and the boot id are one short line each.
constexpr std::size_t kProcLineLimit = 4096;

// The first line of the small file at `path`, within the bound; "" when
// it cannot be read.
std::string read_proc_line(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  const FdCloser closer{fd};
  std::string text(kProcLineLimit, '\0');
  Result<std::size_t> n = read_up_to(fd, text.data(), text.size());
  text.resize(n ? *n : 0);
  return text.substr(0, text.find('\n'));
}

std::string this_boot() {
  static const std::string boot = read_proc_line("/proc/sys/kernel/random/boot_id");
  return boot;
}

// The inode of this process's PID namespace; 0 where the kernel tells none.
std::uint64_t this_namespace() {
  struct stat st;
  if (::stat("/proc/self/ns/pid", &st) != 0) return 0;
  return st.st_ino;
}

std::string this_host() {
  std::array<char, HOST_NAME_MAX + 1> name{};
  if (::gethostname(name.data(), name.size() - 1) != 0) return "";
  return name.data();
}

// Whether /proc shows the processes of this process's own PID namespace,
// numbered as it numbers them: a /proc mounted by an ancestor namespace
// (a namespace made without mounting its own) numbers this process
// otherwise.
bool proc_is_of_own_namespace() {
  std::array<char, 32> link{};
  const ssize_t n = ::readlink("/proc/self", link.data(), link.size() - 1);
  return n > 0 && std::string_view(link.data(), static_cast<std::size_t>(n)) == std::to_string(::getpid());
}

// The state and start time of /proc/PID/stat: the fields after the
// command's name, which is in parentheses and may hold any character.
std::optional<std::uint64_t> started_if_running(std::string_view stat) {
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string_view::npos) return std::nullopt;
  std::string_view rest = stat.substr(name_end + 1);
  // Field 3 is the state; field 22 the start time.
  std::string_view fields[20];
  std::size_t count = 0;
  while (count < 20) {
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    fields[count++] = rest.substr(0, end);
    rest.remove_prefix(end);
  }
  // Ended, and only its exit status left to collect.
  if (fields[0] == "Z" || fields[0] == "X") return std::nullopt;
  std::uint64_t started = 0;
  const std::string_view text = fields[19];
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), started);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return started;
}

// The start time of the running process `pid` as /proc shows it, which
// the caller has found to be of its own PID namespace.
std::optional<std::uint64_t> started_in_proc(std::int64_t pid) {
  if (pid <= 0) return std::nullopt;
  return started_if_running(read_proc_line("/proc/" + std::to_string(pid) + "/stat"));
}

}  // namespace

ProcessIdentity this_process() {
  // Asked again in a child a fork made, which is a process of its own.
  static std::mutex mutex;
  static ProcessIdentity me;
  const std::lock_guard<std::mutex> hold(mutex);
  if (me.pid != ::getpid()) {
    // /proc/self is this process whatever namespace /proc is of.
    me = ProcessIdentity{::getpid(), this_boot(), started_if_running(read_proc_line("/proc/self/stat")).value_or(0),
                         this_namespace(), this_host()};
  }
  return me;
}

std::optional<ProcessIdentity> running_process(std::int64_t pid) {
  if (!proc_is_of_own_namespace()) return std::nullopt;
  const std::optional<std::uint64_t> started = started_in_proc(pid);
  if (!started) return std::nullopt;
  return ProcessIdentity{pid, this_boot(), *started, this_namespace(), this_host()};
}

ProcessSeen look_at_process(const ProcessIdentity& identity) {
  if (identity.boot != this_boot()) return ProcessSeen::OutOfSight;
  if (identity.ns != 0 && identity.ns != this_namespace()) return ProcessSeen::OutOfSight;
  if (!proc_is_of_own_namespace()) return ProcessSeen::OutOfSight;
  const std::optional<std::uint64_t> started = started_in_proc(identity.pid);
  return started && *started == identity.started ? ProcessSeen::Running : ProcessSeen::Gone;
}

}  // namespace wick
