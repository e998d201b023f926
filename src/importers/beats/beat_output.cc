/*
 * Turns the output section of one configuration into a route and the list of Secret names that
 * stand in for its credentials. convert_beat_output passes an object on to route_of, which picks
 * one enabled kind, works on a copy of its settings and fills the secrets and the path of the
 * ConvertedOutput it was handed, while the route comes back as its result. The credential table
 * serves both this conversion and is_output_credential_path, so a caller asking about a path gets
 * the answer the conversion acts on.
 */
#include "importers/beats/beat_output.h"

#include <algorithm>
#include <array>

#include "core/json.h"
#include "importers/beats/beat_bool.h"
#include "importers/beats/dotted_keys.h"
#include "importers/credential_rule.h"
#include "importers/toml_form.h"

namespace wick {

namespace {

constexpr std::array<std::string_view, 3> kRouteKinds = {"elasticsearch", "logstash", "kafka"};
constexpr std::array<std::string_view, 4> kDroppedKeys = {"index", "indices", "template", "ilm"};
constexpr std::array<std::string_view, 5> kCredentialKeys = {"password", "api_key", "ssl.key_passphrase",
                                                             "sasl.password", "token"};

// Settings that are no object, a missing `enabled` and one for which beat_bool yields no value all
// count as enabled.
Result<bool> is_enabled(std::string_view name, std::string_view kind, const Json& settings) {
  if (!settings.is_object()) return true;
  auto enabled = settings.find("enabled");
  if (enabled == settings.end()) return true;
  WICK_ASSIGN(std::optional<bool> value,
              beat_bool(*enabled, std::string(name) + ": output." + std::string(kind) + ".enabled"));
  return value.value_or(true);
}

std::string underscored(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '-', '_');
  std::replace(out.begin(), out.end(), '.', '_');
  return out;
}

// Looks at the prefix only and decides nothing but the wording of the warning: either way the
// value is dropped.
bool is_reference(const Json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return text.size() >= 2 && text.starts_with("${");
}

Result<std::optional<OutputRoute>> route_of(std::string_view name, std::string_view tag, const Json& outputs,
                                            ConvertedOutput& converted, std::vector<std::string>& warnings) {
  std::vector<std::string>& secrets = converted.secrets;
  std::vector<std::string> enabled;
  for (const auto& [kind, settings] : outputs.items()) {
    // Every kind is asked before one is chosen, so a refused `enabled` fails the import even on an
    // output that would not be picked.
    WICK_ASSIGN(bool on, is_enabled(name, kind, settings));
    if (on) enabled.push_back(kind);
  }
  if (enabled.empty()) return std::optional<OutputRoute>();
  const std::string& kind = enabled.front();
  const std::string head = std::string(name) + ": output." + kind;
  if (enabled.size() > 1) {
    warnings.push_back(std::string(name) + ": " + std::to_string(enabled.size()) + " enabled outputs; only " + kind +
                       " is imported");
  }
  if (std::find(kRouteKinds.begin(), kRouteKinds.end(), kind) == kRouteKinds.end()) {
    warnings.push_back(head + " is not an Elastic Agent output; not imported");
    return std::optional<OutputRoute>();
  }
  Json settings = outputs.at(kind);
  if (!settings.is_object()) return std::optional<OutputRoute>();
  // From here on a route is certain, so an exit without one leaves both path and secrets empty.
  converted.path = member_key_path("output", kind);
  settings.erase("enabled");
  for (std::string_view key : kDroppedKeys) {
    if (settings.erase(std::string(key)) > 0) {
      warnings.push_back(head + "." + std::string(key) + " is not imported: Elastic Agent writes data streams");
    }
  }
  for (std::string_view key : kCredentialKeys) {
    // Taking removes the value from the copy; only its description survives, and the reference
    // goes back to the same place. With tag imported-filebeat, ssl.key_passphrase becomes Secret
    // imported_filebeat_ssl_key_passphrase.
    std::optional<Json> value = take_dotted_path(settings, key);
    if (!value) continue;
    std::string secret = underscored(tag) + "_" + underscored(key);
    const char* description = is_reference(*value) ? "a keystore or environment reference" : "a value in the file";
    warnings.push_back(head + "." + std::string(key) + " (" + description + ") is now Secret " + secret +
                       ": set its value");
    set_dotted_path(settings, key, Json{{"secretRef", secret}});
    secrets.push_back(std::move(secret));
  }
  OutputRoute route{std::string(tag), Json{{"type", kind}}};
  for (auto& [key, value] : settings.items()) route.settings[key] = std::move(value);
  // What the table above does not move stays in clear, as the agent needs
  // it, but never without a word.
  warn_credentials_in_clear(head, route.settings, CredentialTool::beats, warnings);
  return std::optional<OutputRoute>(std::move(route));
}

}  // namespace

// For output.kafka.sasl.password the kind ends at the first dot and sasl.password is looked up;
// output.password has no kind and gives false. The kind itself is not compared with kRouteKinds.
bool is_output_credential_path(std::string_view path) {
  constexpr std::string_view kOutput = "output.";
  if (!path.starts_with(kOutput)) return false;
  path.remove_prefix(kOutput.size());
  const std::size_t dot = path.find('.');
  if (dot == 0 || dot == std::string_view::npos) return false;
  return std::find(kCredentialKeys.begin(), kCredentialKeys.end(), path.substr(dot + 1)) != kCredentialKeys.end();
}

Result<ConvertedOutput> convert_beat_output(std::string_view name, std::string_view tag, std::optional<Json> output,
                                            std::vector<std::string>& warnings) {
  ConvertedOutput converted;
  if (output && output->is_object()) {
    WICK_ASSIGN(converted.route, route_of(name, tag, *output, converted, warnings));
  }
  // Follows any warning of route_of that says why there is no route.
  if (!converted.route) {
    warnings.push_back(std::string(name) + ": no output imported; attach a route to the layer");
  }
  return converted;
}

}  // namespace wick
