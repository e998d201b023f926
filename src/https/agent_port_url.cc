#include "https/agent_port_url.h"

#include <memory>
#include <string_view>

#include <curl/curl.h>

#include "core/text.h"

namespace wick {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

}  // namespace

std::string agent_port_url(const std::string& text) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  // Blanks and other bytes a URL cannot hold are percent-encoded, as a
  // browser's URL parser does.
  if (!url ||
      curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) != CURLUE_OK) {
    return {};
  }
  char* raw_port = nullptr;
  // Without CURLU_DEFAULT_PORT only a port written in the text is given.
  if (curl_url_get(url.get(), CURLUPART_PORT, &raw_port, 0) != CURLUE_OK) return {};
  std::unique_ptr<char, CurlTextDeleter> port(raw_port);
  if (std::string_view(port.get()) != "8443") return {};
  if (curl_url_set(url.get(), CURLUPART_PORT, "8444", 0) != CURLUE_OK) return {};
  // Host names are case-insensitive and written out in lower case.
  char* raw_host = nullptr;
  if (curl_url_get(url.get(), CURLUPART_HOST, &raw_host, 0) != CURLUE_OK) return {};
  std::unique_ptr<char, CurlTextDeleter> host(raw_host);
  const std::string lower = ascii_lower(host.get());
  if (curl_url_set(url.get(), CURLUPART_HOST, lower.c_str(), 0) != CURLUE_OK) return {};
  char* raw_url = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &raw_url, 0) != CURLUE_OK) return {};
  std::unique_ptr<char, CurlTextDeleter> written(raw_url);
  return written.get();
}

}  // namespace wick
