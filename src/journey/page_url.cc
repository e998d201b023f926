/*
 * Reduces an absolute URL to a normalized host and path, dropping query, fragment, credentials and
 * port. parse_page_url isolates the scheme first, because it decides whether backslashes count as
 * slashes and how the host is read. The authority then goes to parse_host, which picks IPv6, an
 * opaque host, or a domain that may turn out to be IPv4, and the rest goes to parse_path. A
 * nullopt from a host parser travels up and refuses the whole URL, whereas a result with no host
 * means the URL is valid without one.
 */
#include "journey/page_url.h"

#include <array>
#include <cstdint>
#include <vector>

#include <unicode/uidna.h>

#include "core/text.h"
#include "core/unicode.h"

namespace wick {
namespace {

// Decodes one pass only, so "%2541" becomes "%41" and not "A". A '%' without two hex digits after
// it is copied as it is.
std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && is_ascii_hex_digit(text[i + 1]) && is_ascii_hex_digit(text[i + 2])) {
      out.push_back(static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

void percent_encode_byte(std::string& out, unsigned char b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[b >> 4]);
  out.push_back(kHex[b & 15]);
}

// Bytes that parse_path writes as escapes, all non-ASCII bytes included. '%' is not among them, so
// an escape already in the path is not encoded a second time.
bool in_path_set(unsigned char b) {
  return b < 0x20 || b >= 0x7F || b == ' ' || b == '"' || b == '#' || b == '<' || b == '>' || b == '?' || b == '`' ||
         b == '{' || b == '}';
}

// Outside the C0 control set: kept as is.
bool in_c0_set(unsigned char b) { return b < 0x20 || b >= 0x7F; }

// For these schemes a backslash separates like a slash, and the host is handled as a domain or
// IPv4 address instead of opaque text.
bool is_special(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

// The number of an IPv4 part ("0x7f", "017", "127"); nullopt when it is not one.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  // A bare "0x" counts as zero. A lone "0" does not get here empty, since the octal branch needs
  // two characters.
  if (part.empty()) return 0;
  std::uint64_t n = 0;
  for (char c : part) {
    int d = -1;
    if (radix == 16 && is_ascii_hex_digit(c)) d = hex_digit_value(c);
    if (radix == 10 && is_ascii_digit(c)) d = c - '0';
    if (radix == 8 && is_octal_digit(c)) d = c - '0';
    if (d < 0) return std::nullopt;
    // Capping at 2^40 keeps a long digit string from wrapping around to a small, valid number. The
    // cap lies above 2^32, the largest limit parse_ipv4 applies, so such a part is still refused
    // there.
    n = n * radix + d;
    if (n > (1ull << 40)) n = 1ull << 40;  // already too large; stays too large
  }
  return n;
}

// Empty parts are kept, so "a..b" gives three, and even an empty host gives one, which lets
// callers use back() without a check. The loop runs one step past the end to push the last part.
// The views point into the host text, which must outlive them.
std::vector<std::string_view> split_dots(std::string_view host) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      parts.push_back(host.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Decides whether a host must be an IPv4 address, looking at the last label and ignoring one
// trailing dot. The plain digit test matters for labels such as "09", which is not valid octal:
// the host still counts as numeric, so parse_ipv4 refuses it instead of letting it pass as a name.
bool ends_in_a_number(std::string_view host) {
  auto parts = split_dots(host);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  bool all_digits = !last.empty();
  for (char c : last) all_digits = all_digits && is_ascii_digit(c);
  return all_digits || ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view host) {
  auto parts = split_dots(host);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last part has 5 minus count bytes to fill: with two parts the limit is 2^24, with four it
  // is 256. A lone number may use all 32 bits.
  if (numbers.back() >= (1ull << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out.push_back('.');
    out += std::to_string((address >> shift) & 255);
  }
  return out;
}

// Reads the text between the brackets into eight 16-bit pieces, then writes them back in the
// shortest form, brackets included. piece is the next slot to fill, and compress is the slot just
// after the "::", if there was one. Text without "::" must fill all eight pieces.
std::optional<std::string> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> pieces{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t i = 0;
  // Reads past the end give '\0', so lookahead needs no bounds check. An input byte can also be
  // zero, which is why some tests below compare i with the size as well.
  auto c = [&](std::size_t k) { return k < input.size() ? input[k] : '\0'; };
  if (c(0) == ':') {
    if (c(1) != ':') return std::nullopt;
    i = 2;
    compress = ++piece;
  }
  while (i < input.size()) {
    if (piece == 8) return std::nullopt;
    // A colon at the start of a piece is the second one of "::", since the first was consumed
    // after the previous piece. Only one "::" is allowed, because two would leave the number of
    // zeros in each undecided.
    if (c(i) == ':') {
      if (compress) return std::nullopt;
      ++i;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && i < input.size() && is_ascii_hex_digit(c(i))) {
      value = value * 16 + hex_digit_value(c(i));
      ++i;
      ++length;
    }
    if (c(i) == '.' && i < input.size()) {
      if (length == 0) return std::nullopt;
      // The digits just read as hex were the first decimal octet, so step back and read them again
      // as decimal. The dotted tail fills two pieces, hence the limit of 6 on the index.
      i -= length;
      if (piece > 6) return std::nullopt;
      int seen = 0;
      while (i < input.size()) {
        int ipv4_piece = -1;
        if (seen > 0) {
          if (c(i) == '.' && seen < 4)
            ++i;
          else
            return std::nullopt;
        }
        if (!is_ascii_digit(c(i)) || i >= input.size()) return std::nullopt;
        while (i < input.size() && is_ascii_digit(c(i))) {
          const int n = c(i) - '0';
          // -1 means no digit read yet, and a 0 followed by another digit is refused, so "01" is
          // not an octet.
          if (ipv4_piece == -1)
            ipv4_piece = n;
          else if (ipv4_piece == 0)
            return std::nullopt;
          else
            ipv4_piece = ipv4_piece * 10 + n;
          if (ipv4_piece > 255) return std::nullopt;
          ++i;
        }
        // Two octets share a piece, the first one moving to the high byte: "1.2" becomes 0x0102.
        // The index therefore advances after the second and fourth octets.
        pieces[piece] = static_cast<std::uint16_t>(pieces[piece] * 0x100 + ipv4_piece);
        ++seen;
        if (seen == 2 || seen == 4) ++piece;
      }
      if (seen != 4) return std::nullopt;
      break;
    }
    if (c(i) == ':' && i < input.size()) {
      ++i;
      if (i >= input.size()) return std::nullopt;
    } else if (i < input.size()) {
      return std::nullopt;
    }
    pieces[piece++] = static_cast<std::uint16_t>(value);
  }
  // Moves the pieces read after "::" to the end, last one first, leaving zeros in the gap. For
  // "::1" piece is 2 and compress is 1, so one swap puts the 1 from slot 1 into slot 7.
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(pieces[piece], pieces[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  // Serialize: the first longest run of two or more zero pieces becomes "::".
  std::size_t best_start = 8, best_len = 0;
  for (std::size_t s = 0; s < 8;) {
    if (pieces[s] != 0) {
      ++s;
      continue;
    }
    std::size_t e = s;
    while (e < 8 && pieces[e] == 0) ++e;
    // The strict comparison keeps the earlier of two equally long runs. With no run found
    // best_start stays 8, an index the output loop never reaches.
    if (e - s > best_len && e - s >= 2) {
      best_start = s;
      best_len = e - s;
    }
    s = e;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  for (std::size_t k = 0; k < 8; ++k) {
    if (k == best_start) {
      // A piece before the run has already written its own colon, so only one more is needed: "1:"
      // and ":" make "1::". At the start both must be written here.
      out += k == 0 ? "::" : ":";
      k += best_len - 1;
      continue;
    }
    std::string h;
    unsigned v = pieces[k];
    do {
      h.insert(h.begin(), kHex[v & 15]);
      v >>= 4;
    } while (v != 0);
    out += h;
    if (k != 7) out += ":";
  }
  return out + "]";
}

// clang-format off
bool is_forbidden_host_byte(unsigned char b) {
  switch (b) {
    case 0: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<': case '>':
    case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}
// clang-format on

bool is_forbidden_domain_byte(unsigned char b) {
  return is_forbidden_host_byte(b) || b < 0x20 || b == '%' || b == 0x7F;
}

// Domain to ASCII as browsers do it: UTS 46 processing, not transitional,
// without the hyphen and DNS length rules.
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string out(domain.size() * 4 + 64, '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                          static_cast<int32_t>(out.size()), &info, &status);
  // On overflow ICU returns the length it needs, so the second call gets a buffer of exactly that
  // size. The status must be reset first, because ICU functions do nothing when handed a failure
  // code.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    out.assign(static_cast<std::size_t>(length), '\0');
    info = UIDNA_INFO_INITIALIZER;
    length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                    static_cast<int32_t>(out.size()), &info, &status);
  }
  uidna_close(idna);
  // These errors are masked out, and any other one, such as a bidi or joiner violation, refuses
  // the domain.
  constexpr std::uint32_t kIgnored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                     UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                     UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  if (U_FAILURE(status) || (info.errors & ~kIgnored) != 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> parse_host(std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  // Opaque host: escapes are kept undecoded, letter case stays, and a numeric name is not turned
  // into an IPv4 address.
  if (!special) {
    std::string out;
    for (unsigned char b : input) {
      if (is_forbidden_host_byte(b)) return std::nullopt;
      if (in_c0_set(b))
        percent_encode_byte(out, b);
      else
        out.push_back(static_cast<char>(b));
    }
    return out;
  }
  // Decoding comes before the domain mapping, so an escaped letter is mapped like a plain one.
  const std::string domain = lossy_utf8(percent_decode(input));
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return std::nullopt;
  // Checked on the mapped result, because decoding can bring in delimiters: "a%2Fb" has become
  // "a/b" by now and is refused.
  for (unsigned char b : *ascii) {
    if (is_forbidden_domain_byte(b)) return std::nullopt;
  }
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

bool is_single_dot(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }
// The escaped spellings count as well, in either letter case and mixed with a plain dot.
bool is_double_dot(std::string_view s) {
  if (s.size() == 2) return s == "..";
  const std::string l = ascii_lower(s);
  return l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// The path after the authority, dot segments resolved.
std::string parse_path(std::string_view input, bool special) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  if (!input.empty() && (input[0] == '/' || (special && input[0] == '\\')))
    start = 1;
  else if (input.empty())
    return special ? "/" : "";
  // Runs one step past the end so that the last segment is handled too. Empty segments are kept,
  // so "/a//b" stays as it is.
  for (std::size_t i = start; i <= input.size(); ++i) {
    if (i < input.size() && !(input[i] == '/' || (special && input[i] == '\\'))) continue;
    const std::string_view raw = input.substr(start, i - start);
    const bool last = i == input.size();
    if (is_double_dot(raw)) {
      // Going up from the root has no effect. A final dot segment leaves an empty one behind,
      // which keeps the trailing slash: "/a/b/.." gives "/a/".
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (is_single_dot(raw)) {
      if (last) segments.emplace_back();
    } else {
      std::string segment;
      for (unsigned char b : raw) {
        if (in_path_set(b))
          percent_encode_byte(segment, b);
        else
          segment.push_back(static_cast<char>(b));
      }
      segments.push_back(std::move(segment));
    }
    start = i + 1;
  }
  std::string out;
  for (const auto& s : segments) out += "/" + s;
  return out;
}

}  // namespace

// Returns nullopt for text that is not an absolute URL or has a bad host or port. Only the form
// before the first colon makes a scheme, so "localhost:3000/x" parses with scheme "localhost", no
// host and the path "3000/x".
std::optional<PageUrl> parse_page_url(std::string_view text) {
  // Leading and trailing C0 controls and spaces go; tabs and line breaks go
  // everywhere.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string input;
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') input.push_back(c);
  }
  if (input.empty() || !is_ascii_letter(input[0])) return std::nullopt;
  std::size_t colon = 1;
  while (colon < input.size() &&
         (is_ascii_alnum(input[colon]) || input[colon] == '+' || input[colon] == '-' || input[colon] == '.')) {
    ++colon;
  }
  if (colon >= input.size() || input[colon] != ':') return std::nullopt;
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) scheme.push_back(ascii_lower(input[i]));
  const bool special = is_special(scheme);
  std::string_view rest = std::string_view(input).substr(colon + 1);
  // Query and fragment are not kept.
  const auto query_at = rest.find_first_of("?#");
  if (query_at != std::string_view::npos) rest = rest.substr(0, query_at);
  auto is_slash = [&](char c) { return c == '/' || (special && c == '\\'); };
  const bool has_authority = special ? scheme != "file" || (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1]))
                                     : rest.size() >= 2 && rest[0] == '/' && rest[1] == '/';
  if (!has_authority) {
    if (special) return PageUrl{std::nullopt, parse_path(rest, true)};
    // An opaque path ("about:blank", "mailto:x").
    if (!rest.empty() && rest[0] == '/') return PageUrl{std::nullopt, parse_path(rest, false)};
    std::string path;
    for (unsigned char b : rest) {
      if (in_c0_set(b))
        percent_encode_byte(path, b);
      else
        path.push_back(static_cast<char>(b));
    }
    return PageUrl{std::nullopt, path};
  }
  std::size_t skip = 0;
  if (special && scheme != "file") {
    while (skip < rest.size() && is_slash(rest[skip])) ++skip;
  } else {
    skip = 2;
  }
  rest.remove_prefix(skip);
  std::size_t end = 0;
  while (end < rest.size() && !is_slash(rest[end])) ++end;
  std::string_view authority = rest.substr(0, end);
  const std::string_view path_part = rest.substr(end);
  if (scheme == "file") {
    std::optional<std::string> host;
    if (!authority.empty()) {
      host = parse_host(authority, true);
      if (!host) return std::nullopt;
      if (*host == "localhost") host.reset();
    }
    return PageUrl{std::move(host), parse_path(path_part, true)};
  }
  // The last '@' ends the credentials, so an earlier one belongs to them.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host_text = authority;
  const auto bracket = authority.rfind(']');
  const auto port_colon = authority.rfind(':');
  // Colons inside an IPv6 address come before the closing bracket and do not start a port. In
  // "[::1]:8080" only the last colon does.
  if (port_colon != std::string_view::npos && (bracket == std::string_view::npos || port_colon > bracket)) {
    host_text = authority.substr(0, port_colon);
    const std::string_view port = authority.substr(port_colon + 1);
    std::uint32_t value = 0;
    for (char c : port) {
      if (!is_ascii_digit(c)) return std::nullopt;
      value = value * 10 + (c - '0');
      // Checking after each digit keeps value from overflowing on a long port. The port is only
      // validated, not returned, and an empty one is accepted.
      if (value > 65535) return std::nullopt;
    }
  }
  if (host_text.empty()) {
    if (special) return std::nullopt;
    return PageUrl{std::nullopt, parse_path(path_part, false)};
  }
  auto host = parse_host(host_text, special);
  if (!host) return std::nullopt;
  return PageUrl{std::move(host), parse_path(path_part, special)};
}

}  // namespace wick
