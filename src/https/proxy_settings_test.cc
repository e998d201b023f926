// The proxy of each request as libcurl reads the variables, which spelling
// wins and which hosts are exempt, held against curl itself, run with the
// same variables, where it is at hand.
#include "https/proxy_settings.h"

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/test_server.h"
#include "core/text.h"
#include "https/testing/curl_proxy_ports.h"

namespace wick {
namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

// Both spellings of every variable of the program's table: HTTP_PROXY too,
// which is read by nobody.
std::vector<std::string> every_spelling() {
  std::set<std::string> names;
  for (const ProxyVariable& variable : proxy_variables()) {
    names.insert(ascii_lower(variable.name));
    names.insert(ascii_upper(variable.name));
  }
  return {names.begin(), names.end()};
}

bool is_exemption_spelling(const std::string& name) { return ascii_lower(name) == "no_proxy"; }

// A proxy listener for every spelling of a proxy variable, so that the
// port curl connected to names the variable it read; and a port where
// nothing listens, for the requests that go direct.
class ProxyReading : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& name : every_spelling()) {
      if (const char* value = std::getenv(name.c_str())) saved_.emplace_back(name, value);
      unsetenv(name.c_str());
      if (is_exemption_spelling(name)) continue;
      proxies_[name] = std::make_unique<TestServer>(TestServer::Options{.plain_http = true});
    }
    TestServer gone(TestServer::Options{.plain_http = true});
    closed_port_ = std::to_string(gone.port());
  }
  void TearDown() override {
    for (const std::string& name : every_spelling()) unsetenv(name.c_str());
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

  // The proxy URL `name` holds, where it holds one.
  std::string proxy_of(const std::string& name) const { return proxies_.at(name)->url(); }

  // What the client reads with `environment`: the variable of the proxy of
  // `url`, "" for none.
  static std::string client_reads(const Environment& environment, const std::string& url) {
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    const ProxySettings settings = ProxySettings::from_environment();
    for (const auto& [name, value] : environment) unsetenv(name.c_str());
    const ChosenProxy* chosen = settings.proxy_for(url);
    return chosen ? chosen->variable : "";
  }

  // The variable whose listener curl connected to, "" for none; "?" where
  // curl gave no port.
  std::string variable_at(const std::optional<std::uint16_t>& port) const {
    if (!port) return "?";
    for (const auto& [name, server] : proxies_) {
      if (server->port() == *port) return name;
    }
    return "";
  }

  std::map<std::string, std::unique_ptr<TestServer>> proxies_;
  std::string closed_port_;

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

// Both spellings of a variable, one of them empty, and the variables of
// other schemes: lower case wins, an empty value counts as unset,
// http_proxy is read in lower case only, a scheme's own variable before
// all_proxy, and no variable of one scheme serves the other.
TEST_F(ProxyReading, TheSpellingCurlReads) {
  struct Case {
    std::string scheme;
    // Names, each with its listener's URL, or "" for an empty value.
    std::vector<std::pair<std::string, bool>> set;
    // The exemptions, "" for none.
    std::vector<std::pair<std::string, std::string>> exemptions;
    std::string read;  // the variable, "" for direct
  };
  const std::vector<Case> cases = {
      {"https", {{"HTTPS_PROXY", true}, {"https_proxy", true}}, {}, "https_proxy"},
      {"https", {{"HTTPS_PROXY", true}}, {}, "HTTPS_PROXY"},
      {"https", {{"https_proxy", true}}, {}, "https_proxy"},
      {"https", {{"https_proxy", false}, {"HTTPS_PROXY", true}}, {}, "HTTPS_PROXY"},
      {"https", {{"ALL_PROXY", true}, {"all_proxy", true}}, {}, "all_proxy"},
      {"https", {{"ALL_PROXY", true}}, {}, "ALL_PROXY"},
      {"https", {{"all_proxy", false}, {"ALL_PROXY", true}}, {}, "ALL_PROXY"},
      {"https", {{"HTTPS_PROXY", true}, {"all_proxy", true}}, {}, "HTTPS_PROXY"},
      {"https", {{"http_proxy", true}, {"HTTP_PROXY", true}}, {}, ""},
      {"https", {{"http_proxy", true}, {"ALL_PROXY", true}}, {}, "ALL_PROXY"},
      {"http", {{"HTTP_PROXY", true}}, {}, ""},
      {"http", {{"http_proxy", true}}, {}, "http_proxy"},
      {"http", {{"HTTP_PROXY", true}, {"http_proxy", true}}, {}, "http_proxy"},
      {"http", {{"HTTP_PROXY", true}, {"ALL_PROXY", true}}, {}, "ALL_PROXY"},
      {"http", {{"HTTPS_PROXY", true}}, {}, ""},
      {"http", {{"https_proxy", true}}, {}, ""},
      {"http", {{"HTTPS_PROXY", true}, {"all_proxy", true}}, {}, "all_proxy"},
      {"http", {{"ALL_PROXY", true}, {"all_proxy", true}}, {}, "all_proxy"},
      {"https", {{"HTTPS_PROXY", true}}, {{"NO_PROXY", "localhost"}}, ""},
      {"https", {{"HTTPS_PROXY", true}}, {{"no_proxy", "localhost"}, {"NO_PROXY", "other.invalid"}}, ""},
      {"https", {{"HTTPS_PROXY", true}}, {{"NO_PROXY", "localhost"}, {"no_proxy", "other.invalid"}}, "HTTPS_PROXY"},
      {"https", {{"HTTPS_PROXY", true}}, {{"no_proxy", ""}, {"NO_PROXY", "localhost"}}, ""},
      {"http", {{"ALL_PROXY", true}}, {{"NO_PROXY", "*"}}, ""},
  };
  std::vector<testing::CurlRequest> requests;
  std::vector<std::string> rows;
  for (const Case& c : cases) {
    Environment environment;
    std::string row = c.scheme;
    for (const auto& [name, holds_proxy] : c.set) {
      environment.emplace_back(name, holds_proxy ? proxy_of(name) : "");
      row += " " + name + (holds_proxy ? "" : "=\"\"");
    }
    for (const auto& [name, value] : c.exemptions) {
      environment.emplace_back(name, value);
      row += " " + name + "=\"" + value + "\"";
    }
    const std::string url = c.scheme + "://localhost:" + closed_port_ + "/x";
    EXPECT_EQ(client_reads(environment, url), c.read) << row;
    requests.push_back({environment, url});
    rows.push_back(row);
  }
  const auto curl = testing::curl_connected_ports(requests);
  if (!curl) GTEST_SKIP() << "no curl at hand";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(variable_at((*curl)[i]), cases[i].read) << "curl, " << rows[i];
  }
}

// Generated settings: each spelling unset, empty or set (a proxy, or
// exemptions made of the patterns where readers part), for a request of
// either scheme, in either case, to a host written in the forms the
// library reads alike or apart: names below
// one another, letters in either case, a trailing dot, IPv4 addresses
// written short or in hexadecimal, IPv6 ones written long, percent-encoded
// names.
TEST_F(ProxyReading, AsCurlReadsGeneratedSettings) {
  const std::vector<std::string> hosts = {"localhost",
                                          "wickctl.localhost",
                                          "a.wickctl.localhost",
                                          "WickCtl.LOCALHOST",
                                          "localhost.",
                                          "127.0.0.1",
                                          "127.0.0.2",
                                          "127.1",
                                          "0x7f000002",
                                          "[::1]",
                                          "[0:0::1]",
                                          "[::ffff:127.0.0.1]",
                                          "wickctl.local%68ost"};
  const std::vector<std::string> patterns = {"localhost",
                                             ".localhost",
                                             "wickctl.localhost",
                                             ".wickctl.localhost",
                                             "LOCALHOST",
                                             "localhost.",
                                             "ctl.localhost",
                                             "*",
                                             "127.0.0.1",
                                             "127.0.0.0/8",
                                             "127.0.0.2/32",
                                             "127.0.0.0/31",
                                             "127.0.0.2/31",
                                             "127.1",
                                             "::1",
                                             "0::1",
                                             "::1/128",
                                             "[::1]",
                                             "0.0.1",
                                             "localhost:" + closed_port_,
                                             "other.invalid"};
  const std::vector<std::string> separators = {",", " ", ", ", "\t", ",,"};
  const std::vector<std::string> schemes = {"https://", "http://", "HTTPS://", "Http://"};
  std::mt19937 random(20261218);
  const auto pick = [&random](const auto& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  const auto chance = [&random](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
  std::vector<testing::CurlRequest> requests;
  std::vector<std::string> read;
  for (int i = 0; i < 320; ++i) {
    Environment environment;
    for (const std::string& name : every_spelling()) {
      if (chance(50)) continue;
      if (chance(15)) {
        environment.emplace_back(name, "");
      } else if (!is_exemption_spelling(name)) {
        environment.emplace_back(name, proxy_of(name));
      } else if (chance(5)) {
        environment.emplace_back(name, "*");
      } else {
        std::string list = pick(patterns);
        for (int more = std::uniform_int_distribution<int>(0, 2)(random); more > 0; --more) {
          list += pick(separators);
          list += pick(patterns);
        }
        environment.emplace_back(name, list);
      }
    }
    std::string url = pick(schemes);
    url += pick(hosts);
    url += ":" + closed_port_ + "/x";
    read.push_back(client_reads(environment, url));
    requests.push_back({environment, url});
  }
  const auto curl = testing::curl_connected_ports(requests);
  if (!curl) GTEST_SKIP() << "no curl at hand";
  std::size_t apart = 0;
  std::size_t direct = 0;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const std::string by_curl = variable_at((*curl)[i]);
    direct += by_curl.empty() ? 1 : 0;
    if (by_curl == read[i]) continue;
    ++apart;
    std::string environment;
    for (const auto& [name, value] : requests[i].environment) environment += name + "=\"" + value + "\" ";
    ADD_FAILURE() << environment << requests[i].url << ": the client reads \"" << read[i] << "\", curl \"" << by_curl
                  << "\"";
  }
  std::cout << "proxy settings: " << requests.size() << " generated, " << direct << " direct, " << apart
            << " read apart from curl\n";
  // The generator reaches both sides.
  EXPECT_GT(direct, 0u);
  EXPECT_LT(direct, requests.size());
}

}  // namespace
}  // namespace wick
