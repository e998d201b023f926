/*
 * Checks spec documents at three levels: the error for a refused JSON value, the keys written back
 * for an accepted one, and the whole path from TOML source to canonical text. The first two start
 * from JSON, so they need no TOML parsing. The last reads the source, converts it to a typed
 * document and back, and joins it with the comments collected from the same source. Most cases are
 * rows of a table, and the row's name is printed with a failure.
 */
#include "spec/spec_document.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/json_text.h"
#include "spec/canonical_toml.h"
#include "spec/toml_reader.h"

namespace wick {
namespace {

// A text that does not parse is recorded as a test failure but does not stop the test. The null
// value returned then is refused by read_spec_document as not being a table, so the caller never
// touches a missing result.
Json toml(const std::string& text) {
  auto value = read_spec_toml(text);
  EXPECT_TRUE(value.ok()) << value.error().to_string();
  return value.ok() ? *value : Json();
}

// The canonical text of a spec file, the way an accepted file is written.
std::string canonical_text(const std::string& text) {
  auto document = read_spec_document(toml(text));
  // A refusal becomes ordinary text, so it shows up in the comparison with its reason and the
  // remaining rows still run.
  if (!document) return "refused: " + document.error().to_string();
  // The JSON value carries no comments, so they are collected separately from the source and
  // matched to the written items by key path. This is why a comment can follow its item to another
  // position.
  return write_canonical_spec(document_to_value(*document), document->kind, collect_source_comments(text));
}

// Rows follow the order of the checks, and early rows carry later problems too. The value
// {"apiVersion": 1} also lacks kind and metadata, yet only the version is reported; moving a check
// in read_spec_document changes which message comes out.
TEST(ReadSpecDocument, FirstProblemInCheckOrder) {
  const struct {
    const char* name;
    const char* json;
    const char* error;
  } cases[] = {
      {"not_a_table", R"([])", "document must be a table"},
      {"unknown_key_before_api_version", R"({"zeta": 1, "kind": "Layer"})", "unknown top-level key \"zeta\""},
      {"api_version_number", R"({"apiVersion": 1})", "missing apiVersion"},
      {"api_version_v2", R"({"apiVersion": "v2"})", "unsupported apiVersion \"v2\", expected \"v1\""},
      {"no_kind", R"({"apiVersion": "v1"})", "missing kind"},
      {"kind_lower_case", R"({"apiVersion": "v1", "kind": "layer"})", "unknown SpecKind \"layer\""},
      {"no_metadata", R"({"apiVersion": "v1", "kind": "Layer"})", "missing [metadata]"},
      {"metadata_unknown_key", R"({"apiVersion": "v1", "kind": "Layer",
          "metadata": {"name": "a", "owner": "t", "team": "x"}})",
       "metadata: unknown field `team`, expected one of `name`, `owner`, `description`, `labels`"},
      {"spec_absent_layer", R"({"apiVersion": "v1", "kind": "Layer",
          "metadata": {"name": "a", "owner": "t"}})",
       "spec: missing or non-integer precedence"},
      {"spec_nested_text", R"({"apiVersion": "v1", "kind": "Layer",
          "metadata": {"name": "a", "owner": "t"},
          "spec": {"precedence": 1, "agentKind": "telegraf", "selector": {}, "uses": {"web": {}}}})",
       "spec: uses: web: missing field `template`"},
  };
  // The assertion ends the test at the first row that is wrongly accepted, because a successful
  // result has no error to compare in the next line.
  for (const auto& c : cases) {
    auto document = read_spec_document(Json::parse(c.json));
    ASSERT_FALSE(document.ok()) << c.name;
    EXPECT_EQ(document.error().to_string(), c.error) << c.name;
  }
}

// Settings can do without a spec, while the spec_absent_layer row above shows the same absence
// refused for a Layer. The name telegraf selects the alternative expected below.
TEST(ReadSpecDocument, AbsentSpecReadsAsAnEmptyTable) {
  auto document = read_spec_document(
      Json::parse(R"({"apiVersion": "v1", "kind": "Settings", "metadata": {"name": "telegraf", "owner": "t"}})"));
  ASSERT_TRUE(document.ok()) << document.error().to_string();
  EXPECT_EQ(document->kind, SpecKind::Settings);
  EXPECT_TRUE(std::holds_alternative<TelegrafSettings>(std::get<SettingsSpec>(document->spec)));
}

// Fixes which keys survive a read and a write. Empty routes, tags, uses and instances disappear,
// but a layer's empty selector and a route's empty output stay. The layer_every_key row also shows
// a merge path in normal form: the quotes in "a".b are not needed and come back as a.b.
TEST(DocumentToValue, KeysWrittenByKind) {
  const struct {
    const char* name;
    const char* document;
    const char* spec;  // spec_to_value as compact JSON
  } cases[] = {
      {"route_empty_output_no_teams",
       R"({"apiVersion": "v1", "kind": "Route", "metadata": {"name": "r", "owner": "t"},
           "spec": {"agentKind": "vector", "output": {}, "usableBy": {"teams": []}}})",
       R"({"agentKind":"vector","output":{}})"},
      {"route_with_teams",
       R"({"apiVersion": "v1", "kind": "Route", "metadata": {"name": "r", "owner": "t"},
           "spec": {"agentKind": "vector", "output": {"type": "x"}, "usableBy": {"teams": ["a"]}}})",
       R"({"agentKind":"vector","output":{"type":"x"},"usableBy":{"teams":["a"]}})"},
      {"layer_negative_precedence_and_empty_selector",
       R"({"apiVersion": "v1", "kind": "Layer", "metadata": {"name": "l", "owner": "t"},
           "spec": {"precedence": -5, "agentKind": "telegraf", "selector": {}, "routes": [],
                    "tags": {}, "useDefaults": {}, "uses": {}, "instances": {}}})",
       R"({"agentKind":"telegraf","precedence":-5,"selector":{}})"},
      {"layer_every_key",
       R"({"apiVersion": "v1", "kind": "Layer", "metadata": {"name": "l", "owner": "t"},
           "spec": {"precedence": 2, "agentKind": "elastic-agent", "agentVersions": ">= 8.10",
                    "selector": {"matchLabels": {"a": "b"}}, "routes": ["r"], "tags": {"t": "1"},
                    "tagsFromLabels": {"dc": "l"}, "upgradeTo": "9.5.6",
                    "useDefaults": {"tags": {"x": "y"}}, "uses": {"u": {"template": "t"}},
                    "instances": {"i": {"merge": {"\"a\".b": "append"}}}}})",
       R"({"agentKind":"elastic-agent","agentVersions":">= 8.10","instances":{"i":{"merge":{"a.b":"append"}}},)"
       R"("precedence":2,"routes":["r"],"selector":{"matchLabels":{"a":"b"}},"tags":{"t":"1"},)"
       R"("tagsFromLabels":{"dc":"l"},"upgradeTo":"9.5.6","useDefaults":{"tags":{"x":"y"}},)"
       R"("uses":{"u":{"template":"t"}}})"},
      {"template_for_each_added_to_its_instance",
       R"({"apiVersion": "v1", "kind": "Template", "metadata": {"name": "t", "owner": "t"},
           "spec": {"agentKind": "telegraf", "useTag": "u",
                    "instances": {"a": {"forEach": {"param": "p"}, "raw": "r"}, "b": {}}}})",
       R"({"agentKind":"telegraf","instances":{"a":{"forEach":{"param":"p"},"raw":"r"},"b":{}},"useTag":"u"})"},
  };
  for (const auto& c : cases) {
    auto document = read_spec_document(Json::parse(c.document));
    ASSERT_TRUE(document.ok()) << c.name << ": " << document.error().to_string();
    // Comparing text rather than JSON values makes the row exact about the keys present and about
    // how numbers are printed, such as -5.
    EXPECT_EQ(to_json_compact(spec_to_value(document->spec)), c.spec) << c.name;
    Json value = document_to_value(*document);
    EXPECT_EQ(value["apiVersion"], "v1");
    // The spec inside the whole document must equal the one written alone, so a row's expected
    // text holds for both functions.
    EXPECT_EQ(value["spec"], spec_to_value(document->spec));
  }
}

// In the route row the comment after name survives the reordering of keys, while both comments at
// usableBy are lost because the empty key is not written and their path has no item left. In the
// rollout row guardrails moves below the stages, yet each stage comment stays with its stage,
// since paths such as {"spec", "stages", "1"} hold the index and not the line. The journey and
// secret rows gain keys their sources lack: allowHosts, evidence and minAssurance.
TEST(CanonicalSpecText, SmallFixtures) {
  const struct {
    const char* name;
    const char* source;
    const char* canonical;
  } cases[] = {
      {"route",
       "kind = \"Route\"\napiVersion = \"v1\"\n"
       "[metadata]\nowner = \"ops\"\nname = \"to-es\"  # the route\n"
       "[spec]\noutput = { type = \"elasticsearch\", hosts = [\"a\"] }\nagentKind = \"vector\"\n"
       "# lost: an empty usableBy is not written back\nusableBy = { teams = [] }  # lost too\n",
       "apiVersion = \"v1\"\nkind = \"Route\"\n\n[metadata]\nname = \"to-es\"  # the route\n"
       "owner = \"ops\"\n\n[spec]\nagentKind = \"vector\"\n\n[spec.output]\nhosts = [\"a\"]\n"
       "type = \"elasticsearch\"\n"},
      {"layer_with_deferred_spec_only",
       "apiVersion = \"v1\"\nkind = \"Layer\"\n[metadata]\nname = \"l\"\nowner = \"ops\"\n"
       "[spec]\nprecedence = 10\nagentKind = \"telegraf\"\nselector = {}\n"
       "# cpu input\n[spec.instances.\"inputs.cpu\"]\noptions = { percpu = true }\n",
       "apiVersion = \"v1\"\nkind = \"Layer\"\n\n[metadata]\nname = \"l\"\nowner = \"ops\"\n"
       "\n[spec]\nprecedence = 10\nagentKind = \"telegraf\"\nselector = {}\n"
       "\n# cpu input\n[spec.instances.\"inputs.cpu\".options]\npercpu = true\n"},
      {"settings_empty_spec",
       "apiVersion = \"v1\"\nkind = \"Settings\"\n[metadata]\nname = \"usage\"\nowner = \"ops\"\n",
       "apiVersion = \"v1\"\nkind = \"Settings\"\n\n[metadata]\nname = \"usage\"\nowner = \"ops\"\n"
       "\n[spec]\n"},
      // Checked by hand against the layout rules: preferred orders, inline
      // keys, reference tables, one-line parameters, comments by item index.
      {"journey",
       R"(apiVersion = "v1"
kind = "Journey"
[metadata]
name = "login"
owner = "web"
[spec]
script = """
await page.goto(url)
await page.click('#login')
"""
interval = "5m"
timeout = "30s"
selector = { matchLabels = { role = "runner" } }
browser = { startUrl = "https://x", viewport = { width = 1, height = 2 } }
secrets.PASSWORD = { secretRef = "pw" }
)",
       R"(apiVersion = "v1"
kind = "Journey"

[metadata]
name = "login"
owner = "web"

[spec]
interval = "5m"
timeout = "30s"
selector = { matchLabels = { role = "runner" } }
browser = { allowHosts = [], startUrl = "https://x", viewport = { height = 2, width = 1 } }
evidence = true
script = '''
await page.goto(url)
await page.click('#login')
'''

[spec.secrets]
PASSWORD = { secretRef = "pw" }
)"},
      {"rollout",
       R"(apiVersion = "v1"
kind = "RolloutPolicy"
[metadata]
name = "default"
owner = "ops"
[spec]
appliesTo = { agentKinds = ["telegraf"] }
guardrails = { minInSyncRatio = 0.9 }
# first stage
[[spec.stages]]
name = "canary"
bakeTime = "1h"
selector = { matchLabels = { ring = "0" } }
# second stage
[[spec.stages]]
name = "all"
selector = {}
# its window
[[spec.stages.windows]]
days = ["mon"]
from = "08:00"
to = "17:00"
timeZone = "UTC"
)",
       R"(apiVersion = "v1"
kind = "RolloutPolicy"

[metadata]
name = "default"
owner = "ops"

[spec]
appliesTo = { agentKinds = ["telegraf"] }

# first stage
[[spec.stages]]
name = "canary"
selector = { matchLabels = { ring = "0" } }
bakeTime = "1h"

# second stage
[[spec.stages]]
name = "all"
selector = {}

# its window
[[spec.stages.windows]]
days = ["mon"]
from = "08:00"
timeZone = "UTC"
to = "17:00"

[spec.guardrails]
minInSyncRatio = 0.9
)"},
      {"template",
       R"(apiVersion = "v1"
kind = "Template"
[metadata]
name = "http"
owner = "web"
[spec]
agentKind = "telegraf"
useTag = "service"
[spec.params.url]
type = "string"
required = true
description = "the URL"
[spec.alerts.down]
labels = { severity = "page" }
for = "5m"
window = "5m"
expr = "up == 0"
[spec.instances."inputs.http"]
forEach = { param = "url" }
options = { urls = [{ param = "url" }] }
)",
       R"(apiVersion = "v1"
kind = "Template"

[metadata]
name = "http"
owner = "web"

[spec]
agentKind = "telegraf"
useTag = "service"

[spec.params]
url = { type = "string", required = true, description = "the URL" }

[spec.instances."inputs.http"]
forEach = { param = "url" }

[spec.instances."inputs.http".options]
urls = [{ param = "url" }]

[spec.alerts.down]
expr = "up == 0"
window = "5m"
for = "5m"
labels = { severity = "page" }
)"},
      {"secret",
       R"(apiVersion = "v1"
kind = "Secret"
[metadata]
name = "DB_PASSWORD"
owner = "ops"
[spec]
source = { connection = "vault", path = "kv/db" }
grant = { matchLabels = { app = "db" } }
)",
       R"(apiVersion = "v1"
kind = "Secret"

[metadata]
name = "DB_PASSWORD"
owner = "ops"

[spec]
minAssurance = "low"
grant = { matchLabels = { app = "db" } }

[spec.source]
connection = "vault"
path = "kv/db"
)"},
  };
  // The expectations here do not stop the loop, so one run reports every row that differs.
  for (const auto& c : cases) {
    EXPECT_EQ(canonical_text(c.source), c.canonical) << c.name;
    // The working copy compares canonical texts: rewriting one must not
    // change it.
    if (!std::string_view(c.canonical).starts_with("refused: ")) {
      // The second pass also collects comments afresh from the canonical layout, where their paths
      // may differ. In the layer row "# cpu input" first belongs to {"spec", "instances",
      // "inputs.cpu"}. Written out, it stands above the header ending in options and is filed one
      // key deeper, and it must still land on the same line.
      EXPECT_EQ(canonical_text(c.canonical), c.canonical) << c.name << " written again";
    }
  }
}

}  // namespace
}  // namespace wick
