#include "journey/chrome_import.h"

#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "checks/spec_file.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/names.h"
#include "core/spec_kind.h"
#include "core/text.h"
#include "core/unicode.h"
#include "engine/engine_module.h"
#include "journey/page_url.h"
#include "journey/recorder_selector.h"
#include "journey/script_check.h"
#include "spec/canonical_toml.h"

namespace wick {
namespace {

constexpr std::string_view kPasswordWords[] = {"password", "passwort",     "passwd",    "pwd",
                                               "kennwort", "mot de passe", "contraseña"};

// JSON string syntax is also valid in JavaScript, so one escaper serves both and a quote in
// recorded text cannot close the literal.
std::string js_string_literal(std::string_view text) { return json_string_literal(text); }

// A comment ends at any JavaScript line terminator; recorded text that
// lands in a comment must not end it and turn the rest into live code.
std::string comment_safe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      // U+2028 and U+2029 are the bytes E2 80 A8 and E2 80 A9, so the third byte picks the escape.
      // Two bytes are skipped here and the last one by the loop's own increment.
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Absent, of another type and empty all come out as "". Where the difference matters, as for a
// url, callers use string_member instead.
std::string string_or_empty(const Json& value, std::string_view key) {
  const Json& member = member_or_null(value, key);
  return member.is_string() ? member.get<std::string>() : std::string();
}

std::optional<std::string> string_member(const Json& value, std::string_view key) {
  const Json& member = member_or_null(value, key);
  if (!member.is_string()) return std::nullopt;
  return member.get<std::string>();
}

// The unsigned form is tested first because the JSON library counts unsigned numbers as integers
// too, and a value above the signed range must not be read as signed. Zero, negative numbers and
// fractions such as 2.5 give nothing.
std::optional<std::uint64_t> positive_integer(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > 0) return n;
  } else if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n > 0) return static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

// An instance with both fields empty still means something: a navigation was asserted, but with no
// usable url or title.
struct PageNavigation {
  std::optional<std::string> url;
  std::optional<std::string> title;
};

std::optional<PageNavigation> asserted_navigation(const Json& step) {
  const Json& events = member_or_null(step, "assertedEvents");
  if (!events.is_array()) return std::nullopt;
  for (const Json& event : events) {
    // The first navigation event decides and later ones are not looked at, even if the first has
    // neither url nor title.
    if (member_or_null(event, "type") != "navigation") continue;
    PageNavigation out;
    if (auto url = string_member(event, "url"); url && !url->empty()) out.url = std::move(url);
    if (auto title = string_member(event, "title")) {
      const std::string_view trimmed = trim(*title);
      if (!trimmed.empty()) out.title = std::string(trimmed);
    }
    return out;
  }
  return std::nullopt;
}

std::string page_step_name(const std::optional<std::string>& title, const std::string& url) {
  if (title) return *title;
  if (auto parsed = parse_page_url(url)) return parsed->host.value_or("") + parsed->path;
  return url;
}

bool is_password_field(const Json& step) {
  const Json& selectors = member_or_null(step, "selectors");
  // The whole selectors member is searched as lower-cased JSON text, so a word in one alternative
  // is enough, and object keys count as well. Without the member the text is empty and no word
  // matches.
  const std::string text =
      to_lower_full(step.is_object() && step.contains("selectors") ? to_json_compact(selectors) : std::string());
  for (auto word : kPasswordWords) {
    if (text.find(word) != std::string::npos) return true;
  }
  return false;
}

// The first value TOML cannot hold, as the writer words it.
std::optional<std::string> toml_failure(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null has no TOML form";
    case Json::value_t::number_unsigned:
      // The bound is the largest signed 64-bit integer, 9223372036854775807; the next higher value
      // already fails.
      if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return "u64 value was too large";
      }
      return std::nullopt;
    case Json::value_t::array:
    case Json::value_t::object:
      // Iterating over an object yields its member values, so one loop serves both containers, and
      // the first failure in depth-first order is returned.
      for (const Json& item : value) {
        if (auto failure = toml_failure(item)) return failure;
      }
      return std::nullopt;
    case Json::value_t::binary:
    case Json::value_t::discarded:
      return "a value TOML cannot hold";
    default:
      return std::nullopt;
  }
}

// Keeps the script as one entry per line, which lets the entry count double as the current line
// number. An entry must therefore hold no line break: comment escapes its text, while line stores
// what it gets, so callers pass recorded text to line only as literals.
class ScriptWriter {
 public:
  explicit ScriptWriter(const std::string& title) {
    lines_.push_back(comment_safe("// Imported from Chrome Recorder: " + js_string_literal(title)));
  }

  void line(std::string text) { lines_.push_back(std::move(text)); }
  void comment(std::string_view text) { lines_.push_back(comment_safe(text)); }
  void warn(std::string text) { warnings_.push_back(std::move(text)); }
  void warn_step(std::size_t n, std::string_view text) { warn("step " + std::to_string(n) + ": " + std::string(text)); }

  void step_marker(const std::string& name) {
    // The count is kept per unnumbered name. Two pages called "Home" become "Home" and "Home (2)",
    // and a page really titled "Home (2)" starts its own count and keeps that name.
    const std::uint32_t count = ++step_names_[name];
    const std::string step_name = count == 1 ? name : name + " (" + std::to_string(count) + ")";
    lines_.emplace_back();
    lines_.push_back("app.step(" + js_string_literal(step_name) + ");");
  }

  // A navigation without a url still opens a new step, named by its title or else "page", but
  // there is nothing to wait for.
  void page_wait(const std::optional<PageNavigation>& navigation) {
    if (!navigation) return;
    step_marker(page_step_name(navigation->title, navigation->url.value_or("page")));
    if (navigation->url) lines_.push_back("app.waitFor({ url: " + js_string_literal(*navigation->url) + " });");
  }

  void note(std::size_t n, const Json& step, std::string_view message) {
    Json shown = canonical_json(step);
    // The step is about to be written into the script as a comment, so a password field's value is
    // removed first. The type comparison also ensures that shown is an object, which erase by key
    // needs.
    if (member_or_null(step, "type") == "change" && is_password_field(step)) shown.erase("value");
    comment("// TODO(import): " + to_json_compact(shown));
    warn_step(n, message);
  }

  // Call this directly after adding the app.fill line, since the line number is the count of lines
  // so far: header, blank, step marker and fill give 4.
  void typed(std::uint64_t length, std::string selector) {
    typed_values_.push_back(TypedValue{static_cast<std::uint32_t>(lines_.size()), length, std::move(selector)});
  }

  // Set by the first input step that precedes a navigation, so that a run of such steps yields a
  // single warning.
  bool warned_before_navigation = false;
  std::uint32_t dropped_passwords = 0;

  std::string script() const {
    std::string out;
    for (const auto& l : lines_) {
      out += l;
      out.push_back('\n');
    }
    return out;
  }
  std::vector<std::string>& warnings() { return warnings_; }
  std::vector<TypedValue>& typed_values() { return typed_values_; }

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> warnings_;
  std::vector<TypedValue> typed_values_;
  std::map<std::string, std::uint32_t> step_names_;
};

class RecordingImport {
 public:
  explicit RecordingImport(const std::string& title) : writer_(title) {}

  void run(const Json& steps) {
    // visit picks the next index itself because a keyDown and keyUp pair takes up two steps.
    for (std::size_t i = 0; i < steps.size();) i = visit(steps, i);
  }

  Result<ChromeImport> finish(const ChromeImportOptions& options, const std::string& title);

 private:
  void add_host(const std::optional<std::string>& url) {
    if (!url) return;
    if (auto parsed = parse_page_url(*url); parsed && parsed->host) hosts_.insert(*parsed->host);
  }

  // Converts the step at `i`; returns the index of the next one to visit.
  std::size_t visit(const Json& steps, std::size_t i) {
    const Json& step = steps[i];
    // Messages count steps from 1, the array from 0.
    const std::size_t n = i + 1;
    const std::string type = string_or_empty(step, "type");
    const std::optional<PageNavigation> navigation = asserted_navigation(step);
    add_host(string_member(step, "url"));
    if (navigation) add_host(navigation->url);
    const Json& target = member_or_null(step, "target");
    const Json& frame = member_or_null(step, "frame");
    // A target that is no string, the target "main" and an empty frame array all mean the recorded
    // page itself.
    const bool elsewhere = (target.is_string() && target != "main") || (frame.is_array() && !frame.empty());
    // navigate and setViewport are handled ahead of the frame test, so they are converted even
    // when the step names a frame.
    if (type == "navigate") {
      navigate(n, step, navigation);
    } else if (type == "setViewport") {
      set_viewport(n, step);
    } else if (elsewhere) {
      writer_.note(n, step, "runs in another frame or target");
    } else if (type == "click" || type == "doubleClick" || type == "change" || type == "waitForElement") {
      selector_step(n, type, step, navigation);
    } else if (type == "keyDown") {
      return key_down(steps, i, navigation);
    } else {
      writer_.note(n, step, (type.empty() ? std::string("this step") : type) + " is not converted");
    }
    return i + 1;
  }

  void navigate(std::size_t n, const Json& step, const std::optional<PageNavigation>& navigation) {
    const auto url = string_member(step, "url");
    if (!url) return writer_.note(n, step, "navigate without url");
    // The asserted navigation lends only its title here; the step's own url is the fallback, and
    // no url wait is written.
    const std::string name = page_step_name(navigation ? navigation->title : std::nullopt, *url);
    if (!start_url_) {
      // The first page opens through the browser's start URL.
      start_url_ = *url;
      writer_.step_marker(name);
      return;
    }
    writer_.step_marker(name);
    writer_.line("app.navigate(" + js_string_literal(*url) + ");");
  }

  void set_viewport(std::size_t n, const Json& step) {
    const auto width = positive_integer(member_or_null(step, "width"));
    const auto height = positive_integer(member_or_null(step, "height"));
    if (!width || !height) return writer_.note(n, step, "viewport without size");
    // The last sized viewport wins, and a step without a size leaves an earlier one in place.
    viewport_ = {*width, *height};
  }

  void selector_step(std::size_t n, const std::string& type, const Json& step,
                     const std::optional<PageNavigation>& navigation) {
    auto chosen = choose_step_selector(step);
    if (!chosen) return writer_.note(n, step, "no selector");
    if (!chosen->alternatives.empty()) {
      std::string joined;
      for (const auto& alternative : chosen->alternatives) {
        if (!joined.empty()) joined += " | ";
        joined += alternative.source;
      }
      // Written before the action so that the comment lands directly above the call it belongs to.
      writer_.comment("// alternatives: " + joined);
    }
    const std::string s = render_selector(chosen->chosen.selector);
    if (chosen->chosen.rank >= 3) {
      writer_.warn_step(n, "only an XPath or pierce selector (" + s + "); prefer a role and name");
    }
    if (!start_url_ && !writer_.warned_before_navigation) {
      writer_.warn_step(n, "input before the first navigation");
      writer_.warned_before_navigation = true;
    }
    if (type == "click") {
      writer_.line("app.click(" + s + ");");
    } else if (type == "doubleClick") {
      writer_.line("app.click(" + s + ", { count: 2 });");
    } else if (type == "change") {
      change(n, step, s);
    } else {
      // Only a literal false asks for the hidden state; an absent member reads as null, which is
      // not equal to false.
      const bool hidden = member_or_null(step, "visible") == false;
      writer_.line(hidden ? "app.waitFor(" + s + ", { state: \"hidden\" });" : "app.waitFor(" + s + ");");
      std::string conditions;
      // Only the names of these members are reported, and the wait itself is kept without them.
      for (const char* member : {"operator", "count", "attributes", "properties"}) {
        if (!step.is_object() || !step.contains(member)) continue;
        if (!conditions.empty()) conditions += ", ";
        conditions += member;
      }
      if (!conditions.empty()) {
        writer_.comment("// TODO(import): conditions not converted: " + conditions);
        writer_.warn_step(n, "waitForElement conditions not converted (" + conditions + ")");
      }
    }
    // Comes after the action, because the click or input is what leads to the page being waited
    // for.
    writer_.page_wait(navigation);
  }

  void change(std::size_t n, const Json& step, const std::string& s) {
    // The password branch returns before the value is read, so the value reaches neither the
    // script nor the typed values.
    if (is_password_field(step)) {
      ++writer_.dropped_passwords;
      writer_.line(
          "// TODO(import): the recorded password was dropped; name its Secret in spec.secrets: password = { "
          "secretRef = \"\u2026\" }");
      writer_.line("app.fill(" + s + ", app.secret(\"password\"));");
      writer_.warn_step(n, "password value dropped; the script fills app.secret(\"password\")");
      return;
    }
    // A value that is absent or no string fills the field with "" and is recorded with length 0.
    const std::string value = string_or_empty(step, "value");
    writer_.line("app.fill(" + s + ", " + js_string_literal(value) + ");");
    writer_.typed(char_count(value), s);
  }

  std::size_t key_down(const Json& steps, std::size_t i, const std::optional<PageNavigation>& navigation) {
    const Json& step = steps[i];
    const std::string key = string_or_empty(step, "key");
    const Json* next = i + 1 < steps.size() ? &steps[i + 1] : nullptr;
    // Two steps without a key would both read as "" and match, which the last condition rules out.
    const bool press = next != nullptr && string_or_empty(*next, "type") == "keyUp" &&
                       string_or_empty(*next, "key") == key && !key.empty();
    if (!press) {
      writer_.note(i + 1, step, "keyDown without a matching keyUp");
      // Only the keyDown is used up; the following step, even a keyUp, is then visited on its own.
      return i + 1;
    }
    writer_.line("app.press(" + js_string_literal(key) + ");");
    // The keyDown's own navigation has precedence, and the keyUp is asked only when there is none.
    // visit never sees the keyUp, so the host has to be added here.
    const std::optional<PageNavigation> pair_navigation = navigation ? navigation : asserted_navigation(*next);
    if (pair_navigation) add_host(pair_navigation->url);
    writer_.page_wait(pair_navigation);
    return i + 2;
  }

  ScriptWriter writer_;
  // The set removes duplicates and sorts, which gives the warning and allowHosts the same stable
  // order.
  std::set<std::string> hosts_;
  // Empty until a navigate with a url is met, so it also tells whether input came too early and
  // whether finish can succeed.
  std::optional<std::string> start_url_;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> viewport_;
};

Result<ChromeImport> RecordingImport::finish(const ChromeImportOptions& options, const std::string& title) {
  if (!start_url_) return Error(ChromeImportError::recording("the recording has no navigate step"));
  writer_.line(
      "// TODO(import): recordings contain no assertions; name the main heading and assert what this journey "
      "proves");
  writer_.line("app.waitFor({ role: \"heading\" });");
  writer_.warn(
      "the recording has no assertions: a waitFor on the last page's main heading was added; name it and add "
      "assertions");
  std::string hosts;
  for (const auto& host : hosts_) {
    if (!hosts.empty()) hosts += ", ";
    hosts += host;
  }
  writer_.warn("allowHosts lists the recorded pages' hosts (" + hosts +
               "): add the hosts their scripts, styles and APIs load from; a run lists the requests it blocked "
               "in its output");
  // Taken after the last line is added; from here on the writer receives warnings only, so the
  // text in the spec and the text checked below are the same.
  const std::string script = writer_.script();
  if (!options.selector) {
    writer_.warn(
        "selector defaults to matchLabels role=synthetic-runner: adjust it to the runners that should run "
        "this journey");
  }

  Json metadata = {{"name", options.name}, {"owner", options.owner}};
  if (!title.empty()) metadata["description"] = "Imported from Chrome Recorder: " + title;
  // The hosts pass through a vector so that an empty set is still written as an array.
  Json browser = {{"startUrl", *start_url_},
                  {"allowHosts", Json(std::vector<std::string>(hosts_.begin(), hosts_.end()))}};
  if (viewport_) browser["viewport"] = {{"width", viewport_->first}, {"height", viewport_->second}};
  const Json spec = {
      {"interval", options.interval.value_or("5m")},
      {"timeout", "30s"},
      {"selector", options.selector ? *options.selector : Json{{"matchLabels", {{"role", "synthetic-runner"}}}}},
      {"browser", std::move(browser)},
      {"script", script},
  };
  const Json document = {{"apiVersion", "v1"}, {"kind", "Journey"}, {"metadata", std::move(metadata)}, {"spec", spec}};

  // Runs ahead of the TOML writer to report, for example, a null inside the given selector or a
  // viewport width above the signed 64-bit range.
  if (auto failure = toml_failure(document)) return Error(ChromeImportError::journey(*failure));
  const std::string toml = write_canonical_spec(document, SpecKind::Journey, SourceComments{});
  ChromeImport out;
  out.path = "journeys/" + options.name + ".toml";
  // The result is either the canonical text or a list of findings, and all findings are joined
  // with "; " into one error.
  auto checked = canonical_spec_text(out.path, toml);
  if (auto* findings = std::get_if<std::vector<Diagnostic>>(&checked)) {
    std::string joined;
    for (const auto& finding : *findings) {
      if (!joined.empty()) joined += "; ";
      joined += finding.message;
    }
    return Error(ChromeImportError::journey(joined));
  }
  out.file = std::move(std::get<std::string>(checked));
  // The script check needs the engine: without its module the import stops
  // here, with the reason, rather than passing an unchecked script.
  WICK_TRY(engine_module());
  // Complaints about the script do not fail the import; they follow the other warnings.
  for (auto& message : check_journey_script(script)) writer_.warn("script check: " + message);
  out.warnings = std::move(writer_.warnings());
  out.typed_values = std::move(writer_.typed_values());
  out.dropped_passwords = writer_.dropped_passwords;
  return out;
}

}  // namespace

Json typed_value_json(const TypedValue& value) {
  return Json{{"line", value.line}, {"selector", value.selector}, {"length", value.length}};
}

std::string ChromeImportError::message() const {
  return (kind_ == Kind::Recording ? "invalid recording: " : "invalid journey: ") + text_;
}

Result<ChromeImport> import_chrome_recording(const ChromeImportOptions& options, const Json& recording) {
  // The name is checked before the recording is touched, so a bad name is the error reported even
  // if the recording is unusable too.
  if (!is_valid_object_name(SpecKind::Journey, options.name)) {
    return Error(ChromeImportError::journey("invalid journey name " + options.name));
  }
  const Json& steps = member_or_null(recording, "steps");
  if (!steps.is_array()) return Error(ChromeImportError::recording("no steps"));
  const std::string title = string_or_empty(recording, "title");
  RecordingImport import(title);
  import.run(steps);
  return import.finish(options, title);
}

}  // namespace wick
