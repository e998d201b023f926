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
  };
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
  };
  for (const TokenCase& c : cases) {
    auto found = logstash_token_from_url(c.url);
    EXPECT_EQ(found ? std::optional<std::string>(std::string(*found)) : std::nullopt, c.token) << c.name;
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
// one; the loopback address written as a name, an IPv4 or a mapped IPv6
// address with or without a zone, percent-encoded, or dots alone; the port
// with leading zeros or out of range; a query or a fragment.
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
                                          ""};
  const std::vector<std::string> ports = {":" + p, ":" + p,  ":0" + p, ":000" + p,
                                          ":0",    ":65536", ":+" + p, ":" + p + ":1"};
  const std::vector<std::string> paths = {"/agent/v1/logstash/wka_tok/pipeline.conf",
                                          "/agent/v1/logstash/wka_tok/pipeline.conf?x=1",
                                          "/agent/v1/logstash/wka_tok/pipeline.conf#f"};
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

// A URL is refused exactly when curl cannot fetch from it, or a URL parser
// other than curl's (python3's) cannot read it: each generated URL is
// fetched with curl from a listener on 127.0.0.1, whose every host here
// resolves to, or would if curl read it as the others do.
TEST(ReadConfigUrl, AcceptsWhatCurlFetchesFrom) {
  if (!std::filesystem::exists("/usr/bin/curl")) GTEST_SKIP() << "no curl at hand";
  TestServer listener(TestServer::Options{.plain_http = true});
  listener.on_prefix("GET", "/agent/v1/logstash/", [](const RecordedRequest&) { return json_reply(200, "{}"); });
  const std::vector<std::string> urls = generated_urls(listener.port(), 240);
  const std::optional<std::vector<bool>> python = python_reads(urls);
  if (!python) GTEST_SKIP() << "no python3 at hand";
  // curl starts slowly: eight fetches at a time.
  std::vector<bool> fetched(urls.size());
  for (std::size_t from = 0; from < urls.size(); from += 8) {
    std::vector<std::future<bool>> runs;
    for (std::size_t i = from; i < std::min(from + 8, urls.size()); ++i) {
      // --globoff: curl's own command line would read brackets as a range.
      runs.push_back(std::async(std::launch::async, [&url = urls[i]] {
        return output_and_status("curl --silent --globoff --max-time 20 --output /dev/null --url '" + url +
                                 "' 2>/dev/null")
            .second;
      }));
    }
    for (std::size_t i = from; i < from + runs.size(); ++i) fetched[i] = runs[i - from].get();
  }
  std::size_t wrongly_accepted = 0;
  std::size_t wrongly_refused = 0;
  std::size_t accepted = 0;
  for (std::size_t i = 0; i < urls.size(); ++i) {
    const std::string& url = urls[i];
    const bool read = read_config_url(url).ok();
    accepted += read ? 1 : 0;
    if (read && !fetched[i]) {
      ++wrongly_accepted;
      ADD_FAILURE() << url << ": accepted, but curl cannot fetch from it";
    }
    if (!read && fetched[i] && (*python)[i]) {
      ++wrongly_refused;
      ADD_FAILURE() << url << ": refused, but curl fetches from it and python3 reads it";
    }
  }
  std::cout << "config URLs: " << urls.size() << " generated, " << accepted << " accepted, " << wrongly_accepted
            << " accepted that curl cannot fetch, " << wrongly_refused << " refused that curl and python3 read\n";
  // The generator reaches both sides of the check.
  EXPECT_GT(accepted, 0u);
  EXPECT_LT(accepted, urls.size());
}

}  // namespace
}  // namespace wick
