#include "https/proxy_exemptions.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/text.h"

namespace wick {
namespace {

// `text` as an IPv4 address in dotted form (four decimal numbers, no
// leading zeros), in host byte order.
std::optional<std::uint32_t> ipv4_address(std::string_view text) {
  if (text.size() >= INET_ADDRSTRLEN || text.find('\0') != std::string_view::npos) return std::nullopt;
  in_addr address{};
  if (::inet_pton(AF_INET, std::string(text).c_str(), &address) != 1) return std::nullopt;
  return ntohl(address.s_addr);
}

// The prefix length after a pattern's "/", read as C's atoi reads it: a
// leading sign and digits, anything after them ignored, no digits giving
// 0, a number past the range cut to its lowest 32 bits; so "8x" is 8, "-8"
// and "4294967295" no length at all, and "4294967304" is 8.
std::uint32_t prefix_length(std::string_view text) {
  const std::string terminated(text.substr(0, text.find('\0')));
  const long value = std::strtol(terminated.c_str(), nullptr, 10);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
}

bool matches_ipv4(std::uint32_t host, std::string_view pattern) {
  // Past this length the library does not read a pattern.
  if (pattern.size() >= 128) return false;
  const std::size_t slash = pattern.find('/');
  const std::uint32_t bits = slash == std::string_view::npos ? 0 : prefix_length(pattern.substr(slash + 1));
  if (bits > 32) return false;
  const std::optional<std::uint32_t> network = ipv4_address(pattern.substr(0, slash));
  if (!network) return false;
  // No length, or 0, compares the whole address.
  const std::uint32_t mask = bits == 0 || bits == 32 ? ~std::uint32_t{0} : ~std::uint32_t{0} << (32 - bits);
  return ((host ^ *network) & mask) == 0;
}

// Whether `pattern` names `name` or a domain above it (`name` without its
// trailing dot).
bool matches_name(std::string_view name, std::string_view pattern) {
  if (pattern.ends_with('.')) pattern.remove_suffix(1);
  if (pattern.starts_with('.')) pattern.remove_prefix(1);
  if (pattern.size() == name.size()) return equal_ignoring_ascii_case(pattern, name);
  if (pattern.size() > name.size()) return false;
  const std::size_t start = name.size() - pattern.size();
  return name[start - 1] == '.' && equal_ignoring_ascii_case(name.substr(start), pattern);
}

}  // namespace

bool proxy_exempts(std::string_view exemptions, std::string_view host) {
  if (host.empty() || exemptions.empty()) return false;
  if (exemptions == "*") return true;
  const std::optional<std::uint32_t> address = ipv4_address(host);
  if (!address && host.ends_with('.')) host.remove_suffix(1);
  std::size_t at = 0;
  while (at < exemptions.size()) {
    const std::size_t end = std::min(exemptions.find_first_of(" \t,", at), exemptions.size());
    const std::string_view pattern = exemptions.substr(at, end - at);
    at = end + 1;
    if (pattern.empty()) continue;
    if (address ? matches_ipv4(*address, pattern) : matches_name(host, pattern)) return true;
  }
  return false;
}

}  // namespace wick
