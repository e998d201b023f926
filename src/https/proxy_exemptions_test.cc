// The exemptions of the no_proxy variable as libcurl 7.88 reads them: each
// row as curl, with the same variable, sends the request (direct or through
// the proxy), held against curl itself where it is at hand.
#include "https/proxy_exemptions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/test_server.h"
#include "https/testing/curl_proxy_ports.h"

namespace wick {
namespace {

// Rows of exemption lists and hosts are judged twice. First proxy_exempts answers each row
// directly, which needs no network. Then curl gets one request for each row, under that row's
// no_proxy, and the port it connects to is held against the same expected answer, so a row states
// what both must do.
struct ExemptionCase {
  std::string name;
  std::string exemptions;
  std::string host;  // as the library names it: an IPv6 address without brackets
  bool exempt;
};

TEST(ProxyExemptions, AsTheLibraryReadsThem) {
  const std::vector<ExemptionCase> cases = {
      {"nothing exempt", "", "a.wickctl.localhost", false},
      {"the name itself", "wickctl.localhost", "wickctl.localhost", true},
      {"a name below it", "wickctl.localhost", "a.wickctl.localhost", true},
      {"a leading dot", ".wickctl.localhost", "a.wickctl.localhost", true},
      {"a leading dot, the name itself", ".wickctl.localhost", "wickctl.localhost", true},
      {"only below a dot", "wickctl.localhost", "awickctl.localhost", false},
      {"two leading dots", "..wickctl.localhost", "a.wickctl.localhost", false},
      {"letters without case", "WICKCTL.localhost", "a.wickctl.LOCALHOST", true},
      {"a trailing dot of the pattern", "wickctl.localhost.", "a.wickctl.localhost", true},
      {"a trailing dot of the host", "wickctl.localhost", "a.wickctl.localhost.", true},
      {"two trailing dots", "wickctl.localhost..", "a.wickctl.localhost", false},
      {"no wildcard in a name", "*.wickctl.localhost", "a.wickctl.localhost", false},
      {"a top-level name", "localhost", "a.wickctl.localhost", true},
      {"a longer pattern", "a.wickctl.localhost", "wickctl.localhost", false},
      {"* alone", "*", "a.wickctl.localhost", true},
      {"* among others", "*,other.invalid", "a.wickctl.localhost", false},
      {"* with blanks", " * ", "a.wickctl.localhost", false},
      {"a port never matches", "wickctl.localhost:443", "wickctl.localhost", false},
      {"a later pattern", "other.invalid,wickctl.localhost", "wickctl.localhost", true},
      {"blanks separate", "other.invalid wickctl.localhost", "wickctl.localhost", true},
      {"a tab separates", "other.invalid\twickctl.localhost", "wickctl.localhost", true},
      {"empty patterns between commas", ",,other.invalid,,wickctl.localhost,", "wickctl.localhost", true},
      {"a semicolon does not", "other.invalid;wickctl.localhost", "wickctl.localhost", false},
      {"an address", "127.0.0.2", "127.0.0.2", true},
      {"another address", "127.0.0.3", "127.0.0.2", false},
      {"a network", "127.0.0.0/8", "127.0.0.2", true},
      {"outside the network", "127.0.1.0/24", "127.0.0.2", false},
      {"the network's last bit", "127.0.0.0/31", "127.0.0.2", false},
      {"within /31", "127.0.0.3/31", "127.0.0.2", true},
      {"/32", "127.0.0.2/32", "127.0.0.2", true},
      {"/0 compares the whole address", "127.0.0.3/0", "127.0.0.2", false},
      {"past /32", "127.0.0.2/33", "127.0.0.2", false},
      {"a length not a number", "127.0.0.2/abc", "127.0.0.2", true},
      {"after the length's digits", "127.0.0.0/8x", "127.0.0.2", true},
      {"a negative length", "127.0.0.0/-8", "127.0.0.2", false},
      {"a length past 32 bits", "127.0.0.0/4294967304", "127.0.0.2", true},
      {"a length past the range", "127.0.0.3/99999999999999999999", "127.0.0.2", false},
      {"a second slash", "127.0.0.0/1/2", "127.0.0.2", true},
      {"no length after two slashes", "127.0.0.0//8", "127.0.0.2", false},
      {"no partial addresses", "127.0.0", "127.0.0.2", false},
      {"no address suffixes", ".0.0.2", "127.0.0.2", false},
      {"leading zeros", "127.000.000.002", "127.0.0.2", false},
      {"an address with a dot", "127.0.0.2.", "127.0.0.2", false},
      {"an address host with a dot is a name", "127.0.0.2", "127.0.0.2.", true},
      {"an address and a port", "127.0.0.2:443", "127.0.0.2", false},
      {"an IPv6 address", "::1", "::1", true},
      {"IPv6 compared as text", "0::1", "::1", false},
      {"no IPv6 networks", "::1/128", "::1", false},
      {"no brackets", "[::1]", "::1", false},
      {"an IPv6 address's dotted end", "0.0.1", "::ffff:127.0.0.1", true},
      {"a long address pattern", "127.0.0.2/" + std::string(120, '0') + "8", "127.0.0.2", false},
      {"a long name pattern", std::string(200, 'a') + ".localhost", "b." + std::string(200, 'a') + ".localhost", true},
      {"a dot alone", ".", "a.wickctl.localhost", false},
      {"a dot alone, a host of dots", ".", "a..", true},
  };
  for (const ExemptionCase& c : cases) {
    EXPECT_EQ(proxy_exempts(c.exemptions, c.host), c.exempt) << c.name << ": \"" << c.exemptions << "\" for " << c.host;
  }
  // curl with no_proxy, and a proxy whose port shows each request it sent
  // through it; the others go direct to a port where nothing listens.
  TestServer proxy(TestServer::Options{.plain_http = true});
  // The server stops when the lambda returns, which frees its port. The proxy is already listening
  // by then, so the two ports differ; the final comparison tells direct from proxied by that
  // difference.
  const std::string closed = [] {
    TestServer gone(TestServer::Options{.plain_http = true});
    return std::to_string(gone.port());
  }();
  std::vector<testing::CurlRequest> requests;
  for (const ExemptionCase& c : cases) {
    const std::string host = c.host.find(':') == std::string::npos ? c.host : "[" + c.host + "]";
    // Only https_proxy is set for the proxy, since every URL here is https. The row's list travels
    // with its own request, so rows do not affect one another.
    requests.push_back({{{"https_proxy", proxy.url()}, {"no_proxy", c.exemptions}}, "https://" + host + ":" + closed});
  }
  const auto curl = testing::curl_connected_ports(requests);
  // The skip comes after the direct checks, so those have run even where curl is missing.
  if (!curl) GTEST_SKIP() << "no curl at hand";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ExemptionCase& c = cases[i];
    // Stops before an empty result is dereferenced below.
    ASSERT_TRUE((*curl)[i].has_value()) << c.name;
    // A port other than the proxy's counts as direct: an exempt row should show the closed port,
    // making the left side true, and any other row the proxy's own.
    EXPECT_EQ(*(*curl)[i] != proxy.port(), c.exempt) << "curl, " << c.name;
  }
}

}  // namespace
}  // namespace wick
