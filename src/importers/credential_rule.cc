#include "importers/credential_rule.h"

#include <array>
#include <cctype>

#include "core/json.h"
#include "core/text.h"

namespace wick {

namespace {

constexpr std::array<std::string_view, 9> kCredentialNames = {
    "password", "passwd", "passphrase", "secret", "token", "api_key", "apikey", "secret_key", "secret_access_key"};
constexpr std::array<std::string_view, 4> kCredentialEndings = {"_password", "_passphrase", "_secret", "_token"};
constexpr std::array<std::string_view, 4> kNeverNames = {"bearer_token", "tls_key", "ssl_key", "access_key_id"};
constexpr std::array<std::string_view, 3> kNeverEndings = {"_file", "_path", "_dir"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view key) {
  for (std::string_view name : names) {
    if (name == key) return true;
  }
  return false;
}

bool is_tool_credential(std::string_view key, CredentialTool tool, std::string_view instance_key) {
  switch (tool) {
    case CredentialTool::logstash:
      return key == "cloud_auth" || key == "sasl_jaas_config";
    case CredentialTool::telegraf:
      return key == "bearer_token_string" || key == "tls_key_pwd" ||
             (key == "community" && instance_key.find("snmp") != std::string_view::npos);
    case CredentialTool::vector:
      return key == "default_api_key" || key == "license_key" || key == "key_pass";
    case CredentialTool::beats:
      return false;
  }
  return false;
}

bool is_literal_credential(const Json& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    return !text.empty() && !is_secret_reference(text);
  }
  return value.is_number();
}

void walk(std::string_view instance_key, const Json& value, const std::string& path, bool credential_key,
          CredentialTool tool, std::vector<std::string>& warnings) {
  auto warn = [&] {
    warnings.push_back(std::string(instance_key) + ": option " + path +
                       " holds a credential in clear: keep it in a Secret");
  };
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      std::string inner = path.empty() ? key : path + "." + key;
      walk(instance_key, member, inner, is_credential_key(key, tool, instance_key), tool, warnings);
    }
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      walk(instance_key, value[i], path + "[" + std::to_string(i) + "]", credential_key, tool, warnings);
    }
  } else if (credential_key ? is_literal_credential(value)
                            : value.is_string() && holds_url_credential(value.get_ref<const std::string&>())) {
    warn();
  }
}

}  // namespace

bool is_credential_key(std::string_view key, CredentialTool tool, std::string_view instance_key) {
  std::string name = ascii_lower(key);
  if (contains(kNeverNames, name)) return false;
  for (std::string_view ending : kNeverEndings) {
    if (name.ends_with(ending)) return false;
  }
  if (contains(kCredentialNames, name)) return true;
  for (std::string_view ending : kCredentialEndings) {
    if (name.ends_with(ending)) return true;
  }
  return is_tool_credential(name, tool, instance_key);
}

bool is_secret_reference(std::string_view text) {
  constexpr std::array<std::pair<std::string_view, char>, 4> kForms = {
      {{"${", '}'}, {"@{", '}'}, {"SECRET[", ']'}, {"ENC[", ']'}}};
  for (const auto& [open, close] : kForms) {
    std::size_t at = text.find(open);
    if (at != std::string_view::npos && text.find(close, at + open.size()) != std::string_view::npos) return true;
  }
  return false;
}

bool holds_url_credential(std::string_view text) {
  if (is_secret_reference(text)) return false;
  std::size_t scheme = text.find("://");
  if (scheme != std::string_view::npos) {
    std::string_view rest = text.substr(scheme + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
      std::string_view userinfo = authority.substr(0, at);
      std::size_t colon = userinfo.find(':');
      if (colon != std::string_view::npos && colon + 1 < userinfo.size()) return true;
    }
  }
  std::string lower = ascii_lower(text);
  for (std::string_view pair : {std::string_view("password="), std::string_view("pwd=")}) {
    for (std::size_t at = lower.find(pair); at != std::string::npos; at = lower.find(pair, at + 1)) {
      bool starts_word = at == 0 || !(std::isalnum(static_cast<unsigned char>(lower[at - 1])) || lower[at - 1] == '_');
      std::size_t value = at + pair.size();
      if (starts_word && value < lower.size() && lower[value] != ' ' && lower[value] != ';' && lower[value] != '&') {
        return true;
      }
    }
  }
  return false;
}

void warn_credentials_in_clear(std::string_view instance_key, const Json& options, CredentialTool tool,
                               std::vector<std::string>& warnings) {
  walk(instance_key, options, "", false, tool, warnings);
}

}  // namespace wick
