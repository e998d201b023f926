/*
 * Turns the JSON value of an instances table into typed instances and back. Layer entries go
 * straight through read_instance, while template entries first pass through a step that takes out
 * forEach and refuses some keys, then through the same validation. Merge keys are split into
 * segment lists on reading and joined again on writing. Reading stops at the first problem and
 * returns it as an error that names the entry, so no partly filled map reaches the caller.
 */
#include "spec/instances.h"

#include "core/json.h"
#include "core/unicode.h"
#include "spec/inline_value.h"
#include "spec/spec_table.h"

namespace wick {
namespace {

// The start of most error texts here; the key is quoted because instance keys such as "inputs.cpu"
// hold dots themselves.
std::string entry_text(std::string_view key) { return "instances." + quoted(key); }

Result<Instance> read_instance(const std::string& key, const Json& entry) {
  // Runs first, so an unknown key is reported ahead of a bad value in a known one, and the lookups
  // below can count on a table.
  if (auto known = expect_table_with_keys(entry, {"ensure", "options", "merge", "raw", "notes"}); !known) {
    return Error(prefix_instance_error(entry, key, known.error().to_string()));
  }
  Instance instance;
  if (auto ensure = entry.find("ensure"); ensure != entry.end()) {
    // The JSON value is compared directly, without a type check: true or "Absent" equals neither
    // word and ends in the error below. "present" needs no assignment, as it is the default.
    if (*ensure == "absent") {
      instance.ensure = Ensure::Absent;
    } else if (*ensure != "present") {
      return Error(entry_text(key) + ".ensure must be \"present\" or \"absent\"");
    }
  }
  if (auto options = entry.find("options"); options != entry.end()) {
    if (!options->is_object()) return Error(entry_text(key) + ".options must be a table");
    instance.options = *options;
  }
  if (auto merge = entry.find("merge"); merge != entry.end()) {
    if (!merge->is_object()) return Error(entry_text(key) + ".merge must be a table");
    for (const auto& [merge_key, directive] : merge->items()) {
      if (directive != "append") {
        return Error(entry_text(key) + ".merge." + quoted(merge_key) + ": the only directive is append");
      }
      auto path = split_quoted_key_path(merge_key);
      if (!path) return Error(entry_text(key) + ".merge: " + path.error().to_string());
      // The set holds split paths, so different spellings of one path collapse: a.b and "a"."b"
      // both become {a, b} and count once.
      instance.merge.insert(std::move(path).value());
    }
  }
  // Pairs each key with the field it fills. A key that is left out leaves its field as nullopt,
  // which stays distinct from an empty string.
  for (auto [name, field] : {std::pair{"raw", &instance.raw}, std::pair{"notes", &instance.notes}}) {
    auto text = entry.find(name);
    if (text == entry.end()) continue;
    if (!text->is_string()) return Error(entry_text(key) + "." + name + " must be a string");
    *field = text->get<std::string>();
  }
  return instance;
}

}  // namespace

// A null pointer means the table was left out and gives an empty map, while a JSON null is a value
// of the wrong type and fails.
Result<std::map<std::string, Instance>> validate_instances(const Json* value) {
  std::map<std::string, Instance> instances;
  if (value == nullptr) return instances;
  if (!value->is_object()) return Error("instances must be a table");
  for (const auto& [key, entry] : value->items()) {
    WICK_ASSIGN(Instance instance, read_instance(key, entry));
    instances.emplace(key, std::move(instance));
  }
  return instances;
}

// Two passes fix which problem wins: a bad forEach in entry z is reported before bad options in
// entry a, because options are not looked at until each entry has been through the first pass.
Result<std::map<std::string, TemplateInstance>> read_template_instances(const Json* value) {
  std::map<std::string, TemplateInstance> result;
  if (value == nullptr) return result;
  if (!value->is_object()) return Error("instances must be a table");
  // First pass: forEach, and the keys a template instance may not have.
  Json rest = Json::object();
  std::map<std::string, ForEach> for_each;
  for (const auto& [key, entry] : value->items()) {
    if (!entry.is_object()) return Error(entry_text(key) + " must be a table");
    // The input is const, so the changes below are made to a copy.
    Json copy = entry;
    if (auto it = copy.find("forEach"); it != copy.end()) {
      auto read = deserialize_for_each(std::move(*it));
      if (!read) return Error(prefix_for_each_error(key, read.error().to_string()));
      for_each.emplace(key, std::move(read).value());
      // Must go before the second pass, whose list of known keys does not include forEach.
      copy.erase("forEach");
    }
    for (const char* refused : {"ensure", "merge"}) {
      // Presence alone is refused, so ensure = "present" fails although it equals the default.
      if (copy.contains(refused)) {
        return Error(entry_text(key) + ": template instances take no " + refused);
      }
    }
    rest[key] = std::move(copy);
  }
  // Sees entries without ensure and merge, so the resulting instances keep Present and an empty
  // merge set.
  WICK_ASSIGN(auto instances, validate_instances(&rest));
  for (auto& [key, instance] : instances) {
    TemplateInstance entry{std::move(instance), std::nullopt};
    if (auto it = for_each.find(key); it != for_each.end()) entry.for_each = std::move(it->second);
    result.emplace(key, std::move(entry));
  }
  return result;
}

// Defaults are left out: an instance with nothing set becomes {}. The optional texts are tested
// for presence, not content, so an empty raw or notes is still written.
Json instances_to_value(const std::map<std::string, Instance>& instances) {
  Json value = Json::object();
  for (const auto& [key, instance] : instances) {
    Json entry = Json::object();
    if (instance.ensure == Ensure::Absent) entry["ensure"] = "absent";
    if (!instance.options.empty()) entry["options"] = instance.options;
    if (!instance.merge.empty()) {
      Json merge = Json::object();
      for (const KeyPath& path : instance.merge) {
        std::string text;
        for (const std::string& segment : toml_key_text(path)) {
          // Empty text marks the first segment. That holds even for a path starting with an empty
          // segment, since it is written as two quote characters: {"", "b"} gives "".b with its
          // dot.
          text += (text.empty() ? "" : ".") + segment;
        }
        merge[text] = "append";
      }
      entry["merge"] = std::move(merge);
    }
    if (instance.raw) entry["raw"] = *instance.raw;
    if (instance.notes) entry["notes"] = *instance.notes;
    value[key] = std::move(entry);
  }
  return value;
}

// Walks the text as code points, so an error can name a whole character. A backslash inside quotes
// keeps the next character as it stands: \" gives a quote, and \n gives the letter n, not a line
// feed.
Result<KeyPath> split_quoted_key_path(std::string_view text) {
  const std::u32string chars = decode_utf8(text);
  KeyPath segments;
  std::string segment;
  // Tells an empty quoted segment, which is allowed, from nothing between two dots, which is an
  // error.
  bool quoted_segment = false;
  auto end_segment = [&]() -> Status {
    if (segment.empty() && !quoted_segment) return Error("empty segment in " + quoted(text));
    segments.push_back(std::move(segment));
    segment.clear();
    quoted_segment = false;
    return {};
  };
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (c == '.') {
      WICK_TRY(end_segment());
    } else if (c == '"' && segment.empty() && !quoted_segment) {
      // Reached at the start of a segment; a quote further in, as in a"b, is an ordinary
      // character.
      quoted_segment = true;
      // Leaves i on the closing quote, and the outer loop then steps past it.
      for (++i;; ++i) {
        if (i >= chars.size()) return Error("unterminated quote in " + quoted(text));
        if (chars[i] == '"') break;
        if (chars[i] == '\\') {
          if (++i >= chars.size()) return Error("dangling escape");
        }
        append_utf8(segment, chars[i]);
      }
      // After a closing quote just a dot or the end may follow, so "a"b fails instead of being
      // joined into one segment.
      if (i + 1 < chars.size() && chars[i + 1] != '.') {
        return Error("unexpected " + quoted_char(chars[i + 1]) + " after quoted segment in " + quoted(text));
      }
    } else {
      append_utf8(segment, c);
    }
  }
  // The last segment has no dot to end it. This call also rejects an empty text and a trailing
  // dot.
  WICK_TRY(end_segment());
  return segments;
}

}  // namespace wick
