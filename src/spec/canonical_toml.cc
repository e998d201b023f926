/*
 * Writes a spec document as TOML in one fixed layout, with the source's comments put back by key
 * path. write() emits the top-level keys, then passes metadata and spec to write_table_body, which
 * first writes the entries that go on a key line and then recurses into sub-tables and arrays of
 * tables. classify picks the form of an entry, and needs_header asks the same function, so that
 * the two agree on whether a header can be left out. Comments of a left-out header are held and
 * written with the next one.
 */
#include "spec/canonical_toml.h"

#include <algorithm>
#include <vector>

#include "core/json.h"
#include "spec/inline_value.h"

namespace wick {
namespace {

using KeyList = std::vector<std::string>;

const KeyList kMetadataOrder = {"name", "owner", "description", "labels"};
const KeyList kStagesOrder = {"name", "selector", "bakeTime"};
const KeyList kUseOrder = {"template", "with", "tags", "alertLabels", "notes"};
const KeyList kAlertOrder = {"expr", "absent", "window", "for", "summary", "description", "labels"};
const KeyList kParamOrder = {"type", "required", "default", "values", "alert", "description"};

// Tables under these keys are written inline; arrays of tables under them
// (and under matchExpressions) stay on their key line.
const KeyList kInlineTableKeys = {"grant",       "among",     "label",     "hosts",       "attrs",
                                  "anyHost",     "browser",   "forEach",   "selector",    "usableBy",
                                  "viewport",    "appliesTo", "heartbeat", "constraints", "matchLabels",
                                  "alertLabels", "labels",    "limits",    "networkAttrs"};

// Below these keys small tables are written inline.
const KeyList kSmallTableKeys = {"tags", "with", "output", "options"};

// The byte limits measure the inline value as written, without its key or a trailing comment.
constexpr std::size_t kSmallTableBytes = 80;
constexpr std::size_t kSmallTableEntries = 4;
constexpr std::size_t kInlineParamBytes = 120;

bool contains(const KeyList& list, std::string_view key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

const KeyList& spec_order(SpecKind kind) {
  // Function-local statics, because the caller keeps a pointer to the returned list while it
  // writes the spec table.
  static const KeyList kLayer = {"precedence",     "agentKind", "agentVersions", "routes", "selector", "tags",
                                 "tagsFromLabels", "upgradeTo", "useDefaults",   "uses",   "instances"};
  static const KeyList kRoute = {"agentKind", "usableBy", "output"};
  static const KeyList kSecret = {"minAssurance", "grant", "constraints", "source"};
  static const KeyList kJourney = {"interval", "timeout",  "selector", "browser",
                                   "desktop",  "evidence", "secrets",  "script"};
  static const KeyList kUsage = {"selector", "interval", "port", "apps", "web", "products"};
  static const KeyList kWorkload = {
      "connector",      "agentKind",   "version",           "image",          "replicas", "labels",
      "podAnnotations", "ports",       "resources",         "persistence",    "volumes",  "maxUnavailable",
      "nodeSelector",   "tolerations", "priorityClassName", "topologySpread", "env",      "podMonitor"};
  static const KeyList kRolloutPolicy = {"appliesTo", "stages", "guardrails"};
  static const KeyList kApprovalPolicy = {"anyHost", "requireExternalRef", "externalRefPattern"};
  static const KeyList kSettings = {"projectedLabels",       "watchInterval",   "pollTimeout",
                                    "upgradeSourceUri",      "heartbeat",       "status",
                                    "metricLabels",          "failedRunsKept",  "passedRunsKept",
                                    "statusEvents",          "agentLogs",       "secretDeliveries",
                                    "artifactsUnreferenced", "silentAgents",    "diagnostics",
                                    "defaultModel",          "promptAddendum",  "labels",
                                    "requiredTags",          "requiredAnyTags", "forbiddenTags",
                                    "forbiddenAlertLabels"};
  static const KeyList kPlacement = {"among", "count", "spread", "label", "grace"};
  static const KeyList kTemplate = {"agentKind", "usableBy", "useTag", "params", "instances", "alerts"};
  static const KeyList kTargets = {"usableBy", "key", "attrs", "max", "limits", "source"};
  switch (kind) {
    case SpecKind::Layer:
      return kLayer;
    case SpecKind::Route:
      return kRoute;
    case SpecKind::Secret:
      return kSecret;
    case SpecKind::Journey:
      return kJourney;
    case SpecKind::Usage:
      return kUsage;
    case SpecKind::Workload:
      return kWorkload;
    case SpecKind::RolloutPolicy:
      return kRolloutPolicy;
    case SpecKind::ApprovalPolicy:
      return kApprovalPolicy;
    case SpecKind::Settings:
      return kSettings;
    case SpecKind::Placement:
      return kPlacement;
    case SpecKind::Template:
      return kTemplate;
    case SpecKind::Targets:
      return kTargets;
  }
  return kLayer;
}

// Rule R: references to parameters, secrets, labels and target sets.
bool is_reference_table(const Json& table) {
  if (!table.is_object()) return false;
  // These two keys decide whatever else the table holds. "label" below counts only as the sole
  // key, so {label = "env"} is a reference and the same table with a "count" beside it is not.
  if (table.contains("secretRef") || table.contains("param")) return true;
  if (auto each = table.find("each"); each != table.end() && *each == true) return true;
  if (table.size() == 1 && table.contains("label")) return true;
  auto targets = table.find("targets");
  return targets != table.end() && targets->is_string();
}

bool is_plain_object(const Json& value) { return value.is_object() && !is_reference_table(value); }

// A non-empty array of objects none of which is a reference table.
bool is_table_array(const Json& value) {
  // all_of is true for an empty array, hence the separate test: an empty array has no item to
  // carry a [[header]] and becomes a key line. One reference table among the items also sends the
  // whole array to a key line.
  return value.is_array() && !value.empty() && std::all_of(value.begin(), value.end(), [](const Json& item) {
           return item.is_object() && !is_reference_table(item);
         });
}

// Rule O.
bool table_goes_inline(std::string_view key, const Json& table, bool small) {
  // The checks run from unconditional to measured: listed keys, secret references and named target
  // sets go inline at any size, as do empty tables; only then does small come into play.
  if (contains(kInlineTableKeys, key) || table.contains("secretRef")) return true;
  if (auto targets = table.find("targets"); targets != table.end() && targets->is_string()) {
    return true;
  }
  if (table.empty()) return true;
  if (!small) return false;
  for (const auto& [member, value] : table.items()) {
    // A nested plain table would have to be written inside the braces, so it sends this table to a
    // section; a nested reference table is allowed.
    if (is_plain_object(value) || is_table_array(value)) return false;
  }
  // Both limits are inclusive: 4 entries taking 80 bytes go inline, 5 short ones do not.
  if (table.size() > kSmallTableEntries) return false;
  return write_inline_value(table).size() <= kSmallTableBytes;
}

// Rule P: a template parameter on one line.
bool param_fits_inline(const Json& table) {
  for (const auto& [member, value] : table.items()) {
    // Stricter than table_goes_inline: here a nested reference table rules out the single line
    // too.
    if (value.is_object() || is_table_array(value)) return false;
  }
  return write_inline_value(table).size() <= kInlineParamBytes;
}

KeyList with_key(KeyList path, std::string key) {
  path.push_back(std::move(key));
  return path;
}

std::string header_text(const KeyList& header_path) {
  std::string text;
  for (const std::string& segment : header_path) {
    if (!text.empty()) text += ".";
    text += key_text(segment);
  }
  return text;
}

// How step 1 of a table body treats one entry.
struct Entry {
  enum Kind { kKeyLine, kArrayOfTables, kSection } kind;
  std::string value_text;  // for a key line
};

Entry classify(const KeyList& table_key_path, const std::string& key, const Json& value, bool small) {
  if (is_table_array(value)) {
    if (contains(kInlineTableKeys, key) || key == "matchExpressions") {
      return {Entry::kKeyLine, write_inline_value(value)};
    }
    return {Entry::kArrayOfTables, {}};
  }
  if (value.is_object()) {
    // True for the direct entries of params, such as spec.params.host, where the path of the
    // enclosing table has two segments. A parameter that does not fit falls through to the general
    // rule below.
    if (table_key_path.size() == 2 && table_key_path[1] == "params" && param_fits_inline(value)) {
      return {Entry::kKeyLine, write_ordered_inline_table(value, kParamOrder)};
    }
    // "with" counts as small itself; the other kSmallTableKeys affect only the tables below them,
    // so a short but non-empty "tags" table directly under spec still becomes a section.
    if (table_goes_inline(key, value, small || key == "with")) {
      return {Entry::kKeyLine, write_inline_value(value)};
    }
    return {Entry::kSection, {}};
  }
  return {Entry::kKeyLine, write_inline_value(value)};
}

// A section needs its header when it is empty or writes a key line itself.
bool needs_header(const KeyList& key_path, const Json& table, bool small) {
  if (table.empty()) return true;
  for (const auto& [key, value] : table.items()) {
    // key_path and small must be the values write_table_body gets for this table; a different
    // answer here could leave out the header and let key lines fall under the previous section.
    if (classify(key_path, key, value, small).kind == Entry::kKeyLine) return true;
  }
  return false;
}

const KeyList* section_order(const KeyList& key_path) {
  // Matches paths such as spec.uses.cpu, whose third segment is the entry's own name; for other
  // depths nullptr means that no order is given.
  if (key_path.size() != 3) return nullptr;
  if (key_path[1] == "uses") return &kUseOrder;
  if (key_path[1] == "alerts") return &kAlertOrder;
  return nullptr;
}

// Single use: out_ and held_ build up during write(), which moves the text out at the end. The
// comments are kept by reference and must outlive the writer.
class CanonicalWriter {
 public:
  explicit CanonicalWriter(const SourceComments& comments) : comments_(comments) {}

  std::string write(const Json& document, SpecKind kind) {
    // These come before the first header because TOML assigns a key to the header above it.
    // Top-level entries other than these two, metadata and spec are not written.
    for (const char* key : {"apiVersion", "kind"}) {
      if (auto it = document.find(key); it != document.end()) {
        write_key_line({key}, key, write_inline_value(*it));
      }
    }
    if (auto it = document.find("metadata"); it != document.end() && it->is_object()) {
      blank_line();
      write_leading({"metadata"});
      out_ += "[metadata]\n";
      write_table_body({"metadata"}, {"metadata"}, *it, &kMetadataOrder, false);
    }
    if (auto it = document.find("spec"); it != document.end() && it->is_object()) {
      blank_line();
      // A spec made up of sections alone gets no [spec] line; TOML creates the parent table from a
      // header such as [spec.tags].
      if (needs_header({"spec"}, *it, false)) {
        write_leading({"spec"});
        out_ += "[spec]\n";
      } else {
        hold_leading({"spec"});
      }
      write_table_body({"spec"}, {"spec"}, *it, &spec_order(kind), false);
      write_held();
    }
    if (!comments_.closing.empty()) {
      blank_line();
      for (const std::string& line : comments_.closing) out_ += line + "\n";
    }
    return std::move(out_);
  }

 private:
  void blank_line() {
    // Two newlines at the end already mean a blank line, so repeated calls add one at most, and
    // the text never starts with one.
    if (!out_.empty() && !out_.ends_with("\n\n")) out_ += "\n";
  }

  void write_leading(const KeyList& key_path) {
    // Held comments belong to an outer section, so they go out before those of this key.
    write_held();
    if (auto it = comments_.leading.find(key_path); it != comments_.leading.end()) {
      for (const std::string& line : it->second) out_ += line + "\n";
    }
  }

  // The comments of a section whose header is left out wait for the first
  // header written inside it and go directly above it, after its blank
  // line. Read back, comments there belong to that header; written
  // anywhere else (before the blank line), they would move on the next
  // rewrite, and the canonical text would not be a fixed point.
  void hold_leading(const KeyList& key_path) {
    if (auto it = comments_.leading.find(key_path); it != comments_.leading.end()) {
      held_.insert(held_.end(), it->second.begin(), it->second.end());
    }
  }

  void write_held() {
    for (const std::string& line : held_) out_ += line + "\n";
    held_.clear();
  }

  void write_key_line(const KeyList& key_path, const std::string& key, const std::string& value_text) {
    write_leading(key_path);
    out_ += key_text(key) + " = " + value_text;
    if (auto it = comments_.trailing.find(key_path); it != comments_.trailing.end()) {
      out_ += "  " + it->second;
    }
    out_ += "\n";
  }

  void write_table_body(const KeyList& header_path, const KeyList& key_path, const Json& table, const KeyList* order,
                        bool small) {
    // Sub-tables wait until the key lines are out: TOML would assign a key line written after
    // [spec.tags] to that table and not to spec.
    std::vector<std::string> deferred;
    for (const std::string& key : ordered_keys(table, order ? *order : KeyList{})) {
      const Json& value = table.at(key);
      Entry entry = classify(key_path, key, value, small);
      if (entry.kind == Entry::kKeyLine) {
        write_key_line(with_key(key_path, key), key, entry.value_text);
      } else {
        deferred.push_back(key);
      }
    }
    for (const std::string& key : deferred) {
      const Json& value = table.at(key);
      // Passed down from here on: once below "tags", "with", "output" or "options", tables at any
      // depth are tested for small size.
      bool entry_small = small || contains(kSmallTableKeys, key);
      // Two paths run in parallel: the header path names tables as TOML does, while the key path
      // also holds array indices, by which comments are found. The third stage has key path
      // spec.stages.2 and header [[spec.stages]].
      KeyList entry_header = with_key(header_path, key);
      KeyList entry_path = with_key(key_path, key);
      if (value.is_array()) {
        const KeyList* item_order = key == "stages" ? &kStagesOrder : nullptr;
        for (std::size_t i = 0; i < value.size(); ++i) {
          KeyList item_path = with_key(entry_path, std::to_string(i));
          blank_line();
          write_leading(item_path);
          out_ += "[[" + header_text(entry_header) + "]]\n";
          write_table_body(entry_header, item_path, value[i], item_order, entry_small);
        }
        continue;
      }
      if (needs_header(entry_path, value, entry_small)) {
        blank_line();
        write_leading(entry_path);
        out_ += "[" + header_text(entry_header) + "]\n";
      } else {
        hold_leading(entry_path);
      }
      write_table_body(entry_header, entry_path, value, section_order(entry_path), entry_small);
      // Lets out comments that no header inside the table has taken, so they do not drift into the
      // next section.
      write_held();
    }
  }

  const SourceComments& comments_;
  std::string out_;
  std::vector<std::string> held_;
};

}  // namespace

std::string write_canonical_spec(const Json& document, SpecKind kind, const SourceComments& comments) {
  return CanonicalWriter(comments).write(document, kind);
}

}  // namespace wick
