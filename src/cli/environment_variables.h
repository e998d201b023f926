// The environment variables the program reads, with what each one sets or
// overrides: the manual page's ENVIRONMENT section is printed from this
// table, and a test holds every variable the sources read to it.
#pragma once

#include <string_view>

namespace wick {

// One row of the table. Both members are views that own no text, so they need strings that outlive
// the table, as the literals below do.
struct EnvironmentVariable {
  std::string_view name;
  std::string_view meaning;
};

// A row is needed for each variable the sources read, and a row that nothing reads fails the test
// as well. Where a lower-case spelling is read too, the meaning has to contain it word for word:
// https_proxy has no row, so the test looks up HTTPS_PROXY and searches its meaning for
// "https_proxy". http_proxy has a row of its own in lower case, and a read of HTTP_PROXY would
// find neither a row nor a match. Being inline, the array is one object however many files include
// it.
inline constexpr EnvironmentVariable kEnvironmentVariables[] = {
    {"WICKCTL_CONFIG", "The configuration file, in place of $XDG_CONFIG_HOME/wickctl/config.toml."},
    {"WICKCTL_CONTEXT", "The context of one command, as --context does; the option wins over the variable."},
    {"WICKCTL_SERVER", "The server URL, over the chosen context's (ignored when empty or not UTF-8)."},
    {"WICKCTL_TOKEN", "The API token, over the chosen context's (ignored when empty or not UTF-8)."},
    {"WICKCTL_CA_CERT",
     "A PEM file of CA certificates trusted besides the system's, over the chosen context's CA file (login "
     "--ca-cert)."},
    {"WICKCTL_AGENT_URL", "The agent listener URL of agent enroll, as its --agent-url does."},
    {"GLIMMERWICK_ENROLLMENT_TOKEN", "The enrollment token of agent enroll, as its --token does."},
    {"XDG_CONFIG_HOME", "The directory of wickctl/config.toml, in place of ~/.config (unless WICKCTL_CONFIG is set)."},
    {"XDG_CACHE_HOME", "The directory of the wickctl/ cache, in place of ~/.cache."},
    {"HOME", "The home directory, below which ~/.config and ~/.cache are."},
    {"HTTPS_PROXY", "The proxy of requests to https:// URLs (or https_proxy, which wins where both are set)."},
    {"http_proxy", "The proxy of requests to http:// URLs (in lower case only: HTTP_PROXY is not read)."},
    {"ALL_PROXY",
     "The proxy of requests that no scheme's own variable covers (or all_proxy, which wins where both are set)."},
    {"NO_PROXY",
     "Hosts reached without a proxy, separated by commas, or * for all (or no_proxy, which wins where both are "
     "set): a name covers the names below it, an IPv4 address may carry a prefix length (10.0.0.0/8)."},
    {"SSL_CERT_FILE", "The system's bundle of trusted CA certificates, in place of OpenSSL's default file."},
    {"SSL_CERT_DIR", "The system's directory of hashed CA certificates, in place of OpenSSL's default one."},
};

}  // namespace wick
