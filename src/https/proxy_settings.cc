#include "https/proxy_settings.h"

#include <array>
#include <cstdlib>
#include <memory>

#include <curl/curl.h>

#include "core/text.h"
#include "core/unicode.h"

namespace wick {
namespace {

constexpr std::array kProxyVariables = {
    ProxyVariable{"HTTP_PROXY", ProxyUse::HttpUrls},   ProxyVariable{"http_proxy", ProxyUse::HttpUrls},
    ProxyVariable{"HTTPS_PROXY", ProxyUse::HttpsUrls}, ProxyVariable{"https_proxy", ProxyUse::HttpsUrls},
    ProxyVariable{"ALL_PROXY", ProxyUse::AnyUrl},      ProxyVariable{"all_proxy", ProxyUse::AnyUrl},
    ProxyVariable{"NO_PROXY", ProxyUse::Exemptions},   ProxyVariable{"no_proxy", ProxyUse::Exemptions},
};

struct UrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextFree {
  void operator()(char* text) const { curl_free(text); }
};

// What libcurl makes of a proxy URL before it connects: parsed as it
// parses one (a URL without a scheme taken as http), and one of the
// schemes it speaks to a proxy.
std::string proxy_fault(const std::string& proxy) {
  std::unique_ptr<CURLU, UrlFree> url(curl_url());
  if (!url) return "out of memory";
  const CURLUcode parsed =
      curl_url_set(url.get(), CURLUPART_URL, proxy.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME);
  if (parsed != CURLUE_OK) return curl_url_strerror(parsed);
  char* scheme_text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme_text, 0) != CURLUE_OK) return "no scheme";
  const std::unique_ptr<char, TextFree> scheme(scheme_text);
  for (const char* known : {"http", "https", "socks", "socks4", "socks4a", "socks5", "socks5h"}) {
    if (equal_ignoring_ascii_case(scheme.get(), known)) return "";
  }
  return "unsupported proxy scheme " + quoted(std::string_view(scheme.get()));
}

bool scheme_is(std::string_view url, std::string_view scheme) {
  return url.size() > scheme.size() + 3 && equal_ignoring_ascii_case(url.substr(0, scheme.size()), scheme) &&
         url.substr(scheme.size(), 3) == "://";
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
  if (scheme_is(url, "https") && https_) return &*https_;
  if (scheme_is(url, "http") && http_) return &*http_;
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
