#include "https/proxy_settings.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include <curl/curl.h>

#include "core/text.h"
#include "core/unicode.h"
#include "https/proxy_exemptions.h"

namespace wick {
namespace {

constexpr std::array kProxyVariables = {
    ProxyVariable{"http_proxy", ProxyUse::HttpUrls},   ProxyVariable{"https_proxy", ProxyUse::HttpsUrls},
    ProxyVariable{"HTTPS_PROXY", ProxyUse::HttpsUrls}, ProxyVariable{"all_proxy", ProxyUse::AnyUrl},
    ProxyVariable{"ALL_PROXY", ProxyUse::AnyUrl},      ProxyVariable{"no_proxy", ProxyUse::Exemptions},
    ProxyVariable{"NO_PROXY", ProxyUse::Exemptions},
};

struct UrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextFree {
  void operator()(char* text) const { curl_free(text); }
};

std::unique_ptr<CURLU, UrlFree> parsed_url(const std::string& text, unsigned int flags, CURLUcode& code) {
  std::unique_ptr<CURLU, UrlFree> url(curl_url());
  code = url ? curl_url_set(url.get(), CURLUPART_URL, text.c_str(), flags) : CURLUE_OUT_OF_MEMORY;
  if (code != CURLUE_OK) url.reset();
  return url;
}

std::string url_part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return "";
  const std::unique_ptr<char, TextFree> held(text);
  return text;
}

// A proxy URL is read as libcurl reads one: a URL without a scheme taken
// as http.
constexpr unsigned int kProxyUrlFlags = CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME;

// The characters that end a URL's user information early, with the way a
// URL writes them within it.
constexpr std::array<std::pair<char, std::string_view>, 4> kUserInformationEnds = {
    {{'/', "%2F"}, {'?', "%3F"}, {'#', "%23"}, {'@', "%40"}}};

// Where a proxy URL that does not parse would parse with the characters
// that end its user information escaped there, the first of them: the
// library read the rest of the user information as the host and its port.
std::optional<std::pair<char, std::string_view>> user_information_end(const std::string& proxy) {
  const std::optional<std::string_view> user = proxy_user_information(proxy);
  if (!user) return std::nullopt;
  std::optional<std::pair<char, std::string_view>> first;
  std::string escaped;
  for (char c : *user) {
    const auto end = std::ranges::find(kUserInformationEnds, c, &std::pair<char, std::string_view>::first);
    if (end == kUserInformationEnds.end()) {
      escaped += c;
      continue;
    }
    if (!first) first = *end;
    escaped += end->second;
  }
  if (!first) return std::nullopt;
  const std::size_t start = static_cast<std::size_t>(user->data() - proxy.data());
  CURLUcode code = CURLUE_OK;
  const std::string repaired = proxy.substr(0, start) + escaped + proxy.substr(start + user->size());
  if (!parsed_url(repaired, kProxyUrlFlags, code)) return std::nullopt;
  return first;
}

// What libcurl makes of a proxy URL before it connects: parsed as it
// parses one, and one of the schemes it speaks to a proxy.
std::string proxy_fault(const std::string& proxy) {
  CURLUcode code = CURLUE_OK;
  const std::unique_ptr<CURLU, UrlFree> url = parsed_url(proxy, kProxyUrlFlags, code);
  if (!url) {
    if (const auto end = user_information_end(proxy)) {
      return "its name or password holds " + quoted(std::string_view(&end->first, 1)) + ", which a URL writes as " +
             std::string(end->second);
    }
    return curl_url_strerror(code);
  }
  const std::string scheme = url_part(url.get(), CURLUPART_SCHEME);
  if (scheme.empty()) return "no scheme";
  for (const char* known : {"http", "https", "socks", "socks4", "socks4a", "socks5", "socks5h"}) {
    if (equal_ignoring_ascii_case(scheme, known)) return "";
  }
  return "unsupported proxy scheme " + quoted(scheme);
}

// The scheme and host of a request's URL as the library reads it to send
// it: an IPv6 host without its brackets. Nullopt where it cannot read it.
struct RequestTarget {
  std::string scheme;
  std::string host;
};

std::optional<RequestTarget> request_target(std::string_view url) {
  CURLUcode code = CURLUE_OK;
  const std::unique_ptr<CURLU, UrlFree> parsed =
      parsed_url(std::string(url), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS, code);
  if (!parsed) return std::nullopt;
  RequestTarget target{url_part(parsed.get(), CURLUPART_SCHEME), url_part(parsed.get(), CURLUPART_HOST)};
  if (target.host.size() >= 2 && target.host.front() == '[' && target.host.back() == ']') {
    target.host = target.host.substr(1, target.host.size() - 2);
  }
  return target;
}

}  // namespace

std::span<const ProxyVariable> proxy_variables() { return kProxyVariables; }

ProxySettings ProxySettings::from_environment() {
  ProxySettings settings;
  for (const ProxyVariable& variable : kProxyVariables) {
    const char* name = variable.name;
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    if (variable.use == ProxyUse::Exemptions) {
      if (settings.exemptions_.empty()) settings.exemptions_ = value;
      continue;
    }
    std::optional<ChosenProxy>& slot = variable.use == ProxyUse::HttpUrls    ? settings.http_
                                       : variable.use == ProxyUse::HttpsUrls ? settings.https_
                                                                             : settings.any_;
    if (!slot) slot = ChosenProxy{value, variable.name, proxy_fault(value)};
  }
  return settings;
}

const ChosenProxy* ProxySettings::proxy_for(std::string_view url) const {
  const std::optional<RequestTarget> target = request_target(url);
  // A URL the library cannot read fails before any proxy is used.
  if (!target) return nullptr;
  const std::optional<ChosenProxy>* own = target->scheme == "https"  ? &https_
                                          : target->scheme == "http" ? &http_
                                                                     : nullptr;
  // The library sends no other scheme.
  if (own == nullptr) return nullptr;
  if (proxy_exempts(exemptions_, target->host)) return nullptr;
  if (*own) return &**own;
  return any_ ? &*any_ : nullptr;
}

std::optional<std::string_view> proxy_user_information(std::string_view proxy) {
  const std::size_t scheme_end = proxy.find("://");
  const std::string_view after = proxy.substr(scheme_end == std::string_view::npos ? 0 : scheme_end + 3);
  const std::size_t at = after.rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  return after.substr(0, at);
}

std::string proxy_for_display(std::string_view proxy) {
  const std::optional<std::string_view> user = proxy_user_information(proxy);
  if (!user) return std::string(proxy);
  const std::size_t start = static_cast<std::size_t>(user->data() - proxy.data());
  return std::string(proxy.substr(0, start)) + std::string(proxy.substr(start + user->size() + 1));
}

std::string unusable_proxy_message(const ChosenProxy& proxy) {
  return std::string(proxy.variable) + " names a proxy the HTTP library cannot use, " +
         quoted(proxy_for_display(proxy.url)) + ": " + proxy.fault;
}

}  // namespace wick
