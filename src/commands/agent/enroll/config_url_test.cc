#include "commands/agent/enroll/config_url.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/test_server.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

struct UrlCase {
  const char* name;
  const char* url;
  // The host read, or the reason of the refusal.
  std::string expected;
};

TEST(ReadConfigUrl, TakesWhatTheAgentFetchesFrom) {
  const UrlCase cases[] = {
      {"a name and a port", "https://h:8444/agent/v1/logstash/wka_a/pipeline.conf", "h"},
      {"http in capitals", "HTTP://Listener.Example/x", "Listener.Example"},
      {"user information", "https://u:p@10.0.0.5:1/x", "10.0.0.5"},
      {"an IPv6 address and a port", "https://[::1]:8444/x", "[::1]"},
      {"an empty port is the scheme's", "https://h:/x", "h"},
      {"the largest port", "https://h:65535/x", "h"},
      {"nothing after the host", "https://h", "h"},
      {"no scheme", "h/x", "that does not begin http:// or https://"},
      {"one slash", "https:/h/x", "that does not begin http:// or https://"},
      {"another scheme", "ftp://h/x", "that does not begin http:// or https://"},
      {"the scheme alone", "https://", "that does not begin http:// or https://"},
      {"an empty host", "https:///x", "without a host"},
      {"user information without a host", "https://u@:1/x", "without a host"},
      {"port 0", "https://h:0/x", "whose port is not one from 1 to 65535"},
      {"a port past 65535", "https://h:65536/x", "whose port is not one from 1 to 65535"},
      {"leading zeros", "https://h:000001/x", "h"},
      {"leading zeros past 65535", "https://h:0065536/x", "whose port is not one from 1 to 65535"},
      {"zeros alone", "https://h:000/x", "whose port is not one from 1 to 65535"},
      {"a sign", "https://h:+1/x", "whose port is not one from 1 to 65535"},
      {"two ports", "https://h:1:2/x", "whose port is not one from 1 to 65535"},
      {"an unclosed bracket", "https://[::1/x", "whose host is no name or IPv6 address in brackets"},
      {"text after the bracket", "https://[::1]x/x", "whose host is no name or IPv6 address in brackets"},
      {"no IPv6 address", "https://[h]/x", "whose host is no name or IPv6 address in brackets"},
      {"an escape of a slash", "https://h%2Fx/x", "whose host is no name or IPv6 address in brackets"},
      {"an escape cut short", "https://h%4/x", "whose host is no name or IPv6 address in brackets"},
      {"an escape of a letter", "https://h%6F%6fst/x", "h%6F%6fst"},
      {"a zone as RFC 6874 writes it", "https://[fe80::1%25eth0]:1/x", "[fe80::1%25eth0]"},
      {"a zone as RFC 4007 writes it", "https://[fe80::1%eth0]/x", "[fe80::1%eth0]"},
      {"the zone \"25\"", "https://[fe80::1%25]/x", "[fe80::1%25]"},
      {"an empty zone", "https://[fe80::1%]/x", "whose host is no name or IPv6 address in brackets"},
      {"a zone past 15 characters", "https://[fe80::1%25abcdefghijklmnop]/x",
       "whose host is no name or IPv6 address in brackets"},
      {"a zone of another character", "https://[fe80::1%25a/b]/x", "whose host is no name or IPv6 address in brackets"},
      {"a dot", "https://./x", "whose host is dots alone, which names no address"},
      {"escaped dots", "https://%2e%2E:1/x", "whose host is dots alone, which names no address"},
      {"a name ending in a dot", "https://h./x", "h."},
      {"two '@'", "https://u@v@h/x", "whose user information holds a second '@'"},
      {"an escaped '@'", "https://u%40v@h/x", "h"},
      {"a label of 63 letters", "https://h.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.example/x",
       "h.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.example"},
      {"a label of 64 letters", "https://h.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.example/x",
       "whose host has a label longer than 63 characters, which no name lookup takes"},
      {"a label of 64 letters, one escaped",
       "https://%61aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.example/x",
       "whose host has a label longer than 63 characters, which no name lookup takes"},
      {"a label of 61 letters and two escapes",
       "https://%61aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa%61/x",
       "%61aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa%61"},
  };
  const std::string label_of_300(300, 'a');
  const Result<ConfigUrl> long_label = read_config_url("https://" + label_of_300 + "/x");
  EXPECT_EQ(long_label ? std::string(long_label->host) : long_label.error().to_string(),
            "whose host has a label longer than 63 characters, which no name lookup takes");
  for (const UrlCase& c : cases) {
    const Result<ConfigUrl> read = read_config_url(c.url);
    EXPECT_EQ(read ? std::string(read->host) : read.error().to_string(), c.expected) << c.name;
  }
}

struct TokenCase {
  const char* name;
  const char* url;
  std::optional<std::string> token;
};

TEST(LogstashTokenFromUrl, TakesTheSegmentBeforePipelineConf) {
  const TokenCase cases[] = {
      {"agent token", "https://h:8444/agent/v1/logstash/wka_abc/pipeline.conf", "wka_abc"},
      {"right after the host", "http://h/wka_abc/pipeline.conf", "wka_abc"},
      {"no scheme and host before the token", "wka_abc/pipeline.conf", std::nullopt},
      {"the token as the host", "https://wka_abc/pipeline.conf", std::nullopt},
      {"the token as the host, with a port", "https://wka_abc:1/pipeline.conf", std::nullopt},
      {"a URL the agent cannot fetch", "file:///wka_abc/pipeline.conf", std::nullopt},
      {"slash after pipeline.conf", "https://h/wka_abc/pipeline.conf/", std::nullopt},
      {"segment shorter than the prefix", "https://h/wk/pipeline.conf", std::nullopt},
      {"the prefix alone", "https://h/wka_/pipeline.conf", std::nullopt},
      {"another prefix", "https://h/wke_abc/pipeline.conf", std::nullopt},
      {"other ending", "https://h/wka_abc/pipeline.yml", std::nullopt},
      // The path as curl sends it, its "." and ".." segments resolved; a
      // query or a fragment ends it before the ending.
      {"a '.' segment before the ending", "https://h/wka_abc/./pipeline.conf", "wka_abc"},
      {"a '..' segment taking one back", "https://h/wka_abc/wka_x/../pipeline.conf", "wka_abc"},
      {"'..' past the root", "https://h/../../wka_abc/pipeline.conf", "wka_abc"},
      {"'.' and '..' together", "https://h/a/./b/../wka_abc/./pipeline.conf", "wka_abc"},
      {"an escaped dot is no dot segment", "https://h/wka_abc/%2e/pipeline.conf", std::nullopt},
      {"'.' after the ending", "https://h/wka_abc/pipeline.conf/.", std::nullopt},
      {"'..' after the ending", "https://h/wka_abc/pipeline.conf/..", std::nullopt},
      {"a query after the ending", "https://h/wka_abc/pipeline.conf?x=1", std::nullopt},
      {"a fragment after the ending", "https://h/wka_abc/pipeline.conf#f", std::nullopt},
  };
  for (const TokenCase& c : cases) {
    EXPECT_EQ(logstash_token_from_url(c.url), c.token) << c.name;
  }
}

// The output of `command`, and whether it exited 0.
std::pair<std::string, bool> output_and_status(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {"", false};
  std::string output;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  return {output, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// Config URLs for a listener on 127.0.0.1 at `port`, drawn from the forms
// in which readers part: user information with one '@', two, or an escaped
// one; the loopback address written as a name (under "localhost" with a
// label of up to 63 letters or past it), an IPv4 or a mapped IPv6 address
// with or without a zone, percent-encoded, or dots alone; the port with
// leading zeros or out of range; "." and ".." segments in the path, an
// escaped dot, a query or a fragment.
std::vector<std::string> generated_urls(std::uint16_t port, std::size_t count) {
  const std::string p = std::to_string(port);
  const std::vector<std::string> schemes = {"http://", "HTTP://", "Http://"};
  const std::vector<std::string> users = {"", "", "u@", "u:p@", "u@v@", "u:p@@", "u%40v@", "@", ":@", "u:@"};
  const std::vector<std::string> hosts = {"127.0.0.1",
                                          "localhost",
                                          "LocalHost",
                                          "127.1",
                                          "%31%32%37.0.0.1",
                                          "%6cocalhost",
                                          "%6Cocalhost",
                                          "localhos%74",
                                          "%2e",
                                          ".",
                                          "..",
                                          "...",
                                          "%2E%2e",
                                          "[::ffff:127.0.0.1]",
                                          "[::ffff:7f00:1]",
                                          "[::ffff:127.0.0.1%25lo]",
                                          "[::ffff:127.0.0.1%lo]",
                                          "[::ffff:127.0.0.1%25]",
                                          "[::ffff:127.0.0.1%]",
                                          "[::ffff:127.0.0.1%25abcdefghijklmnop]",
                                          "[::ffff:127.0.0.g]",
                                          "localhost%2F",
                                          "local%host",
                                          std::string(63, 'a') + ".localhost",
                                          std::string(64, 'a') + ".localhost",
                                          std::string(300, 'a') + ".localhost",
                                          ""};
  const std::vector<std::string> ports = {":" + p, ":" + p,  ":0" + p, ":000" + p,
                                          ":0",    ":65536", ":+" + p, ":" + p + ":1"};
  const std::vector<std::string> paths = {
      "/agent/v1/logstash/wka_tok/pipeline.conf",           "/agent/v1/logstash/wka_tok/pipeline.conf?x=1",
      "/agent/v1/logstash/wka_tok/pipeline.conf#f",         "/agent/v1/logstash/wka_tok/./pipeline.conf",
      "/agent/v1/logstash/wka_tok/x/../pipeline.conf",      "/agent/v1/logstash/wka_tok/wka_other/../pipeline.conf",
      "/../agent/v1/logstash/wka_tok/pipeline.conf",        "/agent/v1/logstash/wka_tok/%2e/pipeline.conf",
      "/agent/v1/logstash/wka_tok/pipeline.conf/.",         "/agent/v1/logstash/wka_tok/pipeline.conf/..",
      "/agent/v1/logstash/wka_tok/./pipeline.conf?x=/../y", "/agent/v1/logstash/wka_tok/pipeline.conf#/.."};
  std::mt19937 random(20261217);
  const auto pick = [&](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  std::vector<std::string> urls;
  for (std::size_t i = 0; i < count; ++i) {
    // Drawn in turn: the order of the arguments of `+` is unspecified.
    std::string url = pick(schemes);
    url += pick(users);
    url += pick(hosts);
    url += pick(ports);
    url += pick(paths);
    urls.push_back(std::move(url));
  }
  return urls;
}

// Whether python3's URL parser reads each URL as http or https with a host
// and a port it can connect to; nothing when there is no python3.
std::optional<std::vector<bool>> python_reads(const std::vector<std::string>& urls) {
  TempDir dir;
  std::string lines;
  for (const std::string& url : urls) lines += url + "\n";
  write_test_file(dir.path() / "urls", lines);
  write_test_file(dir.path() / "read.py",
                  "import sys, urllib.parse\n"
                  "for line in open(sys.argv[1]).read().splitlines():\n"
                  "    try:\n"
                  "        u = urllib.parse.urlsplit(line)\n"
                  "        ok = u.scheme in ('http', 'https') and bool(u.hostname) and u.port != 0\n"
                  "    except ValueError:\n"
                  "        ok = False\n"
                  "    print(1 if ok else 0)\n");
  const auto [output, ran] = output_and_status("python3 '" + (dir.path() / "read.py").string() + "' '" +
                                               (dir.path() / "urls").string() + "' 2>/dev/null");
  if (!ran) return std::nullopt;
  std::vector<bool> reads;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) reads.push_back(line == "1");
  if (reads.size() != urls.size()) return std::nullopt;
  return reads;
}

// The token in the path of the request curl sent, as the listener reads it:
// the segment before a closing "/pipeline.conf", the query left out.
std::optional<std::string> token_in_target(std::string_view target) {
  target = target.substr(0, target.find('?'));
  constexpr std::string_view kEnding = "/pipeline.conf";
  if (!target.ends_with(kEnding)) return std::nullopt;
  target.remove_suffix(kEnding.size());
  const std::string_view token = target.substr(target.rfind('/') + 1);
  if (!token.starts_with("wka_") || token.size() <= 4) return std::nullopt;
  return std::string(token);
}

// A URL is refused exactly when curl cannot fetch from it, or a URL parser
// other than curl's (python3's) cannot read it: each generated URL is
// fetched with curl from a listener on 127.0.0.1, whose every host here
// resolves to, or would if curl read it as the others do. One exception,
// named: a host with a label past 63 characters, which curl fetches from
// under "localhost" (it resolves those names itself) but no name lookup
// takes. The token --reuse reads from an accepted URL is the one in the
// path curl requests, "." and ".." segments resolved; from a URL with a
// query or a fragment, where the agent's request carries what the probe
// would not, it reads none.
TEST(ReadConfigUrl, AcceptsWhatCurlFetchesFrom) {
  if (!std::filesystem::exists("/usr/bin/curl")) GTEST_SKIP() << "no curl at hand";
  TestServer listener(TestServer::Options{.plain_http = true});
  listener.on_prefix("GET", "/", [](const RecordedRequest& request) { return json_reply(200, request.target); });
  const std::vector<std::string> urls = generated_urls(listener.port(), 400);
  const std::optional<std::vector<bool>> python = python_reads(urls);
  if (!python) GTEST_SKIP() << "no python3 at hand";
  // curl starts slowly: eight fetches at a time.
  std::vector<std::pair<std::string, bool>> fetched(urls.size());
  for (std::size_t from = 0; from < urls.size(); from += 8) {
    std::vector<std::future<std::pair<std::string, bool>>> runs;
    for (std::size_t i = from; i < std::min(from + 8, urls.size()); ++i) {
      // --globoff: curl's own command line would read brackets as a range.
      runs.push_back(std::async(std::launch::async, [&url = urls[i]] {
        return output_and_status("curl --silent --globoff --max-time 20 --url '" + url + "' 2>/dev/null");
      }));
    }
    for (std::size_t i = from; i < from + runs.size(); ++i) fetched[i] = runs[i - from].get();
  }
  std::size_t wrongly_accepted = 0;
  std::size_t wrongly_refused = 0;
  std::size_t accepted = 0;
  std::size_t tokens = 0;
  for (std::size_t i = 0; i < urls.size(); ++i) {
    const std::string& url = urls[i];
    const bool read = read_config_url(url).ok();
    const bool long_label = url.find(std::string(64, 'a')) != std::string::npos;
    accepted += read ? 1 : 0;
    if (read && !fetched[i].second) {
      ++wrongly_accepted;
      ADD_FAILURE() << url << ": accepted, but curl cannot fetch from it";
    }
    if (!read && fetched[i].second && (*python)[i] && !long_label) {
      ++wrongly_refused;
      ADD_FAILURE() << url << ": refused, but curl fetches from it and python3 reads it";
    }
    if (read && long_label) ADD_FAILURE() << url << ": accepted with a label past 63 characters";
    if (!read || !fetched[i].second) continue;
    const auto token = logstash_token_from_url(url);
    const std::optional<std::string> requested =
        url.find_first_of("?#") == std::string::npos ? token_in_target(fetched[i].first) : std::nullopt;
    tokens += token ? 1 : 0;
    EXPECT_EQ(token, requested) << url << ": curl requested " << fetched[i].first;
  }
  std::cout << "config URLs: " << urls.size() << " generated, " << accepted << " accepted, " << wrongly_accepted
            << " accepted that curl cannot fetch, " << wrongly_refused << " refused that curl and python3 read, "
            << tokens << " with a token for --reuse\n";
  // The generator reaches both sides of the check.
  EXPECT_GT(accepted, 0u);
  EXPECT_LT(accepted, urls.size());
  EXPECT_GT(tokens, 0u);
}

}  // namespace
}  // namespace wick
