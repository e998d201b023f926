#include "importers/credential_rule.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

TEST(CredentialRule, KeyNames) {
  struct Case {
    const char* key;
    CredentialTool tool;
    const char* instance;
    bool want;
  };
  const Case cases[] = {
      {"password", CredentialTool::telegraf, "inputs.mysql", true},
      {"Password", CredentialTool::telegraf, "inputs.mysql", true},
      {"passwd", CredentialTool::logstash, "output.x.y", true},
      {"passphrase", CredentialTool::vector, "sinks.x.y", true},
      {"secret", CredentialTool::vector, "sinks.x.y", true},
      {"token", CredentialTool::telegraf, "outputs.influxdb_v2", true},
      {"api_key", CredentialTool::vector, "sinks.datadog_logs.dd", true},
      {"apikey", CredentialTool::logstash, "output.x.y", true},
      {"secret_key", CredentialTool::telegraf, "x", true},
      {"secret_access_key", CredentialTool::vector, "x", true},
      {"ssl_keystore_password", CredentialTool::logstash, "input.beats.b", true},
      {"sasl_passphrase", CredentialTool::vector, "x", true},
      {"client_secret", CredentialTool::telegraf, "x", true},
      {"auth_token", CredentialTool::telegraf, "x", true},
      {"cloud_auth", CredentialTool::logstash, "output.elasticsearch.es", true},
      {"cloud_auth not for vector", CredentialTool::vector, "x", false},
      {"sasl_jaas_config", CredentialTool::logstash, "input.kafka.k", true},
      {"bearer_token_string", CredentialTool::telegraf, "inputs.prometheus", true},
      {"tls_key_pwd", CredentialTool::telegraf, "inputs.x", true},
      {"community", CredentialTool::telegraf, "inputs.snmp.core", true},
      {"community", CredentialTool::telegraf, "inputs.other", false},
      {"default_api_key", CredentialTool::vector, "sinks.datadog_metrics.d", true},
      {"license_key", CredentialTool::vector, "sinks.new_relic.n", true},
      {"key_pass", CredentialTool::vector, "sources.x.y", true},
      {"password_file", CredentialTool::telegraf, "x", false},
      {"token_path", CredentialTool::vector, "x", false},
      {"secrets_dir", CredentialTool::telegraf, "x", false},
      {"bearer_token", CredentialTool::telegraf, "x", false},
      {"tls_key", CredentialTool::telegraf, "x", false},
      {"ssl_key", CredentialTool::logstash, "x", false},
      {"access_key_id", CredentialTool::vector, "x", false},
      {"username", CredentialTool::telegraf, "x", false},
      {"tokens_total", CredentialTool::telegraf, "x", false},
  };
  for (const auto& c : cases) {
    std::string key = c.key;
    key = key.substr(0, key.find(' '));
    EXPECT_EQ(is_credential_key(key, c.tool, c.instance), c.want) << c.key;
  }
}

TEST(CredentialRule, WarnsOnLiteralsAtAnyDepthAndNotOnReferences) {
  struct Case {
    const char* name;
    const char* options;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"literal",
       R"({"password":"hunter2"})",
       {"inputs.x: option password holds a credential in clear: keep it in a Secret"}},
      {"nested and in an array",
       R"({"auth":{"token":"abc"},"servers":[{"password":"p"}]})",
       {"inputs.x: option auth.token holds a credential in clear: keep it in a Secret",
        "inputs.x: option servers[0].password holds a credential in clear: keep it in a Secret"}},
      {"number literal",
       R"({"password":1234})",
       {"inputs.x: option password holds a credential in clear: keep it in a Secret"}},
      {"environment reference", R"({"password":"${DB_PASSWORD}"})", {}},
      {"secret store reference", R"({"token":"@{vault:token}"})", {}},
      {"SECRET form", R"({"api_key":"SECRET[backend.key]"})", {}},
      {"ENC form", R"({"password":"ENC[abc]"})", {}},
      {"reference inside text", R"({"token":"Bearer ${TOKEN}"})", {}},
      {"empty value", R"({"password":""})", {}},
      {"file name is fine", R"({"password_file":"/run/secrets/db"})", {}},
      {"URL with a password",
       R"({"servers":["postgres://app:s3cret@db:5432/x"]})",
       {"inputs.x: option servers[0] holds a credential in clear: keep it in a Secret"}},
      {"URL without a password", R"({"urls":["http://user@host:8086"]})", {}},
      {"URL password as reference", R"({"dsn":"mysql://app:${PW}@db/x"})", {}},
      {"DSN pair",
       R"({"dsn":"host=db user=app password=s3cret"})",
       {"inputs.x: option dsn holds a credential in clear: keep it in a Secret"}},
      {"DSN without password", R"({"dsn":"host=db user=app sslmode=disable"})", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    warn_credentials_in_clear("inputs.x", Json::parse(c.options), CredentialTool::telegraf, warnings);
    EXPECT_EQ(warnings, c.want) << c.name;
  }
}

}  // namespace
}  // namespace wick
