/*
 * Runs the curl command once per request and reads back, through a pipe, the remote port it
 * prints. Requests go in batches with one thread each; a thread spawns its child, drains the
 * output, reaps the child and parses the number. Results keep the order of the requests, and a
 * failed run leaves only its own slot empty.
 */
#include "https/testing/curl_proxy_ports.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <future>

namespace wick::testing {
namespace {

constexpr const char* kCurl = "/usr/bin/curl";

// The port curl reports for `request`; nullopt where it could not be run.
std::optional<std::uint16_t> connected_port(const CurlRequest& request) {
  // -q first: no curlrc of the user's; --globoff: brackets are an IPv6
  // address, not a range.
  std::vector<std::string> arguments = {"curl",       "-q", "--silent",    "--globoff",      "--output", "/dev/null",
                                        "--max-time", "20", "--write-out", "%{remote_port}", "--url",    request.url};
  std::vector<std::string> environment;
  for (const auto& [name, value] : request.environment) environment.push_back(name + "=" + value);
  // The list borrows the strings' storage and ends in the null that posix_spawn needs, so both
  // vectors must stay unchanged until the spawn.
  const auto pointers = [](std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (std::string& text : texts) list.push_back(text.data());
    list.push_back(nullptr);
    return list;
  };
  std::vector<char*> argv = pointers(arguments);
  std::vector<char*> envp = pointers(environment);
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, kCurl, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While this process holds the write end, read() cannot report end of file and the loop below
  // would not finish.
  close(out[1]);
  std::string output;
  char buffer[256];
  for (ssize_t n = 0; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  close(out[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  waitpid(pid, &status, 0);
  // The exit code is not looked at: a curl that failed to connect still prints a port, 0.
  if (!WIFEXITED(status)) return std::nullopt;
  std::uint16_t port = 0;
  const auto [end, error] = std::from_chars(output.data(), output.data() + output.size(), port);
  // The whole output must be one number: "", "80x" and "70000" (above 65535) all give nullopt.
  if (error != std::errc() || end != output.data() + output.size()) return std::nullopt;
  return port;
}

}  // namespace

std::optional<std::vector<std::optional<std::uint16_t>>> curl_connected_ports(
    const std::vector<CurlRequest>& requests) {
  if (!std::filesystem::exists(kCurl)) return std::nullopt;
  std::vector<std::optional<std::uint16_t>> ports(requests.size());
  // curl starts slowly: eight at a time.
  for (std::size_t from = 0; from < requests.size(); from += 8) {
    std::vector<std::future<std::optional<std::uint16_t>>> runs;
    for (std::size_t i = from; i < std::min(from + 8, requests.size()); ++i) {
      runs.push_back(std::async(std::launch::async, [&request = requests[i]] { return connected_port(request); }));
    }
    // Of 20 requests the last batch starts at 16, so runs[0] to runs[3] fill ports[16] to
    // ports[19].
    for (std::size_t i = from; i < from + runs.size(); ++i) ports[i] = runs[i - from].get();
  }
  return ports;
}

}  // namespace wick::testing
