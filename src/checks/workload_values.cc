/*
 * Decides by text alone whether a value may stand in a Workload, with no parsing into stored
 * objects and no shared state. Two kinds of rule recur: fixed tables compared byte for byte, and
 * scanners that walk an index or split on a separator. Stricter rules are built from smaller ones:
 * the DNS name check runs the label check on its parts, the quantity check runs the number grammar
 * before converting, and the volume field check narrows the environment field check. Calls may
 * come in any order.
 */
#include "checks/workload_values.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/text.h"

namespace wick {
namespace {

// [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?, the whole text.
bool is_decimal_number(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && is_ascii_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_ascii_digit(text[i])) ++i, ++digits;
  }
  // Digits on both sides of the point share one count, so "5." and ".5" pass while "." and "+"
  // fail.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < text.size() && is_ascii_digit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  // Stopping early means a byte outside the grammar: "1.2.3" halts at the second point.
  return i == text.size();
}

bool is_label_or_annotation_form(std::string_view text, std::string_view prefix) {
  // The two extra bytes keep the closing "']" from sharing the prefix's quote, as in
  // "metadata.labels[']", and keep the subtraction below from wrapping.
  if (!text.starts_with(prefix) || text.size() < prefix.size() + 2) return false;
  if (text.substr(text.size() - 2) != "']") return false;
  std::string_view key = text.substr(prefix.size(), text.size() - prefix.size() - 2);
  return !key.empty() && key.find('\'') == std::string_view::npos;
}

}  // namespace

bool is_dns_label(std::string_view text, std::size_t max_length) {
  // Emptiness must be ruled out first, since front() and back() need a byte to read.
  if (text.empty() || text.size() > max_length) return false;
  if (text.front() == '-' || text.back() == '-') return false;
  for (char c : text) {
    if (!(is_ascii_lower(c) || is_ascii_digit(c) || c == '-')) return false;
  }
  return true;
}

bool is_dns_name(std::string_view text) {
  if (text.size() > 253) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    // On the last part `dot` is npos, which substr takes as "to the end". After a trailing dot
    // `start` equals the size, giving an empty part that the label check refuses.
    std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (!is_dns_label(part, 63)) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// Peels trailing letters off as the suffix, so an exponent stays with the number only when digits
// follow it: "1E3Mi" splits into "1E3" and "Mi", but "1e" into "1" and the unknown suffix "e".
bool is_quantity(std::string_view text) {
  std::size_t split = text.size();
  while (split > 0 && is_ascii_letter(text[split - 1])) --split;
  std::string_view number = text.substr(0, split);
  std::string_view suffix = text.substr(split);
  // Must precede strtod, which by itself would also accept "inf", hexadecimal or a numeric start
  // followed by other text.
  if (!is_decimal_number(number)) return false;
  // The empty entry admits a plain number. Matching is case-sensitive, so "K" is refused.
  static constexpr std::array<std::string_view, 10> kSuffixes = {"", "m", "k", "M", "G", "T", "Ki", "Mi", "Gi", "Ti"};
  bool suffix_ok = false;
  for (std::string_view s : kSuffixes) suffix_ok = suffix_ok || s == suffix;
  if (!suffix_ok) return false;
  // strtod overflows to infinity, which counts as a large, valid value.
  std::string copy(number);
  // strtod needs a terminating null, which a string_view does not promise, hence the copy.
  double value = std::strtod(copy.c_str(), nullptr);
  // Negative zero is not below zero, so "-0" passes.
  return !(value < 0);
}

bool is_object_key(std::string_view text) {
  if (text.empty() || text.size() > 253 || text == "." || text == "..") return false;
  for (char c : text) {
    if (!(is_ascii_alnum(c) || c == '-' || c == '.' || c == '_')) return false;
  }
  return true;
}

bool is_scrape_duration(std::string_view text) {
  if (text.empty()) return false;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t digits = 0;
    while (i < text.size() && is_ascii_digit(text[i])) ++i, ++digits;
    // A unit needs digits before it and digits need a unit after it. The end test also protects
    // the read of text[i] below.
    if (digits == 0 || i == text.size()) return false;
    // "ms" is tried before the single letters; otherwise "500ms" would be read as 500m followed by
    // an "s" without digits.
    if (text.substr(i, 2) == "ms") {
      i += 2;
    } else if (text[i] == 'h' || text[i] == 'm' || text[i] == 's') {
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

bool is_env_name(std::string_view text) {
  if (text.empty() || !(text[0] == '_' || is_ascii_letter(text[0]))) return false;
  for (char c : text) {
    if (!(c == '_' || is_ascii_alnum(c))) return false;
  }
  return true;
}

bool is_downward_api_resource(std::string_view text) {
  static constexpr std::array<std::string_view, 6> kResources = {
      "limits.cpu",   "limits.memory",   "limits.ephemeral-storage",
      "requests.cpu", "requests.memory", "requests.ephemeral-storage"};
  for (std::string_view r : kResources) {
    if (r == text) return true;
  }
  return false;
}

bool is_relative_item_path(std::string_view text) {
  if (text.empty() || text[0] == '/') return false;
  std::size_t start = 0;
  while (true) {
    std::size_t slash = text.find('/', start);
    std::string_view part = text.substr(start, slash == std::string_view::npos ? slash : slash - start);
    // Comparing whole parts lets "a..b" through and stops "a/../b"; the empty test catches "a//b"
    // and "a/".
    if (part.empty() || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

bool is_downward_api_env_field(std::string_view text) {
  static constexpr std::array<std::string_view, 9> kFields = {
      "metadata.name", "metadata.namespace", "metadata.uid", "spec.nodeName", "spec.serviceAccountName",
      "status.hostIP", "status.hostIPs",     "status.podIP", "status.podIPs"};
  for (std::string_view f : kFields) {
    if (f == text) return true;
  }
  // The table holds exact names only; label and annotation fields carry a free key between the
  // quotes, so they are matched by shape.
  return is_label_or_annotation_form(text, "metadata.labels['") ||
         is_label_or_annotation_form(text, "metadata.annotations['");
}

bool is_downward_api_volume_field(std::string_view text) {
  if (text == "metadata.labels" || text == "metadata.annotations") return true;
  // The prefix drops the spec and status fields that only environment variables may take. The bare
  // maps are accepted above because the environment check refuses them.
  return text.starts_with("metadata.") && is_downward_api_env_field(text);
}

bool is_reserved_pod_annotation(std::string_view key) {
  static constexpr std::array<std::string_view, 3> kSecurityPrefixes = {
      "seccomp.security.alpha.kubernetes.io/", "container.seccomp.security.alpha.kubernetes.io/",
      "container.apparmor.security.beta.kubernetes.io/"};
  // The domain constant has no slash, so one is required separately: "glimmerwick.examplex/a" is
  // not reserved. The size test comes first to keep the index in range.
  if (key.starts_with(kProductAnnotationDomain) && key.size() > kProductAnnotationDomain.size() &&
      key[kProductAnnotationDomain.size()] == '/') {
    return true;
  }
  for (std::string_view prefix : kSecurityPrefixes) {
    if (key.starts_with(prefix)) return true;
  }
  return key == "openshift.io/required-scc";
}

}  // namespace wick
