/*
 * Compiles a script, tokenizes it and turns the findings into messages. check_journey_script has
 * three outcomes: a compile failure gives one syntax error and at most one hint about async or
 * await; a script that compiles but does not tokenize gives the lexer's error alone; otherwise
 * RuleWalk visits the identifiers in token order and appends what it finds. The rules work on
 * neighbouring tokens, not on a syntax tree; declared_by is the exception, as it searches the
 * whole token list for a declaration.
 */
#include "journey/script_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <variant>

#include "journey/script_compile.h"

namespace wick {
namespace {

// Ends both the framework message and the async hint, so the two point to the same place.
constexpr std::string_view kApiTypes = "see /catalog/journey/api.d.ts";

// These are also ordinary variable names, so a mention alone is not reported: the name must be
// followed by a dot or an opening parenthesis and have no earlier declaration.
constexpr std::string_view kFrameworkNames[] = {"cy", "page", "driver", "browser", "puppeteer", "playwright"};

// Compared whole and case-sensitively. A bare mention is enough for a report, whether or not the
// name is called.
constexpr std::string_view kForbiddenNames[] = {"fetch",
                                                "XMLHttpRequest",
                                                "WebSocket",
                                                "EventSource",
                                                "Worker",
                                                "setTimeout",
                                                "setInterval",
                                                "setImmediate",
                                                "clearTimeout",
                                                "clearInterval",
                                                "queueMicrotask",
                                                "require",
                                                "Function",
                                                "globalThis",
                                                "std",
                                                "os",
                                                "process",
                                                "eval",
                                                "Deno",
                                                "Bun",
                                                "WebAssembly",
                                                "Atomics",
                                                "SharedArrayBuffer"};

// A method added to the journey API has to be listed here too, or scripts that call it are told it
// is not part of the API.
constexpr std::string_view kAppMethods[] = {"step",       "find",     "fill",     "click",  "clickAt",  "clear",
                                            "press",      "wait",     "waitFor",  "drag",   "typeText", "snapshot",
                                            "screenshot", "readText", "navigate", "assert", "secret"};

template <std::size_t N>
bool one_of(std::string_view text, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), text) != std::end(list);
}

// Accepts null so that callers can test the neighbour of the first or last token without a bounds
// check of their own.
bool is_punct(const ScriptToken* token, std::string_view text) {
  return token != nullptr && token->kind == ScriptTokenKind::Punctuator && token->text == text;
}

std::string line_prefix(std::uint32_t line) { return "line " + std::to_string(line) + ": "; }

// The index of the first identifier `name` right after const, let or var;
// nullopt when there is none.
std::optional<std::size_t> first_declaration(std::span<const ScriptToken> tokens, std::string_view name) {
  // Starts at 1 because each step looks back at the keyword one token before.
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const ScriptToken& keyword = tokens[i - 1];
    if (keyword.kind == ScriptTokenKind::Identifier &&
        (keyword.text == "const" || keyword.text == "let" || keyword.text == "var") &&
        tokens[i].kind == ScriptTokenKind::Identifier && tokens[i].text == name) {
      return i;
    }
  }
  return std::nullopt;
}

// Holds references to the token list and the message list, so both must outlive the walk. Messages
// come out in script order because run goes through the tokens once, front to back.
class RuleWalk {
 public:
  RuleWalk(const std::vector<ScriptToken>& tokens, std::vector<std::string>& out) : tokens_(tokens), out_(out) {}

  void run() {
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      if (tokens_[i].kind == ScriptTokenKind::Identifier) check(i);
    }
  }

 private:
  // Null past the end, which is what lets the rules look one or two tokens ahead anywhere in the
  // script.
  const ScriptToken* token(std::size_t i) const { return i < tokens_.size() ? &tokens_[i] : nullptr; }

  void report(std::uint32_t line, std::string text) { out_.push_back(line_prefix(line) + std::move(text)); }

  void check(std::size_t i) {
    const ScriptToken& t = tokens_[i];
    const ScriptToken* prev = i > 0 ? &tokens_[i - 1] : nullptr;
    const ScriptToken* next = token(i + 1);
    // Must come before the name rules: in x.page.click(1) the word page belongs to x and says
    // nothing about the global page.
    if (is_punct(prev, ".") || is_punct(prev, "?.")) return;  // a member name
    // A key needs a brace or comma before it and a colon after it. In { fetch: 1 } fetch is a key;
    // in the shorthand { fetch } it has no colon and reads the global, so it is still reported.
    const bool object_key = (is_punct(prev, "{") || is_punct(prev, ",")) && is_punct(next, ":");
    const std::string& name = t.text;
    if (one_of(name, kFrameworkNames)) {
      if ((is_punct(next, ".") || is_punct(next, "(")) && !declared_by(name, i)) {
        report(t.line, name +
                           " is not defined: journey scripts use the journey API, app.* (app.click({ role: "
                           "\"button\", name: \"\u2026\" }); " +
                           std::string(kApiTypes) + ")");
      }
      return;
    }
    if (name == "app") return check_app(i);
    // This and the module rule run before the object key test, so { await: 1 } and { export: 1 }
    // are reported as well.
    if (name == "async" || name == "await") {
      return report(t.line, name + " is not supported; the journey API is synchronous");
    }
    if (name == "import" || name == "export") return report(t.line, "modules are not available in journey scripts");
    if (name == "console") {
      // In console.error, i is console, i + 1 the dot and i + 2 the member, which is compared with
      // log.
      const ScriptToken* member = token(i + 2);
      if (is_punct(next, ".") && member != nullptr && member->kind == ScriptTokenKind::Identifier &&
          member->text != "log") {
        report(t.line, "console." + member->text + " is not available; use console.log or print");
      }
      return;
    }
    // Only the forbidden names below are excused as object keys; the rules above have already
    // returned.
    if (object_key) return;
    if (one_of(name, kForbiddenNames)) report(t.line, name + " is not available in journey scripts");
  }

  void check_app(std::size_t i) {
    const std::uint32_t line = tokens_[i].line;
    const ScriptToken* next = token(i + 1);
    const ScriptToken* method = token(i + 2);
    if ((is_punct(next, ".") || is_punct(next, "?.")) && method != nullptr &&
        method->kind == ScriptTokenKind::Identifier) {
      // The line given is that of the word app, even when the method name stands on a later line.
      if (!one_of(method->text, kAppMethods)) report(line, "app." + method->text + " is not part of the journey API");
      if (method->text == "assert" &&
          is_literal_assert_argument(std::span<const ScriptToken>(tokens_).subspan(i + 3))) {
        report(line,
               "app.assert with a literal condition never fails; assert on a value, e.g. "
               "app.assert(app.find({ text: \"monatlich\" }), \"price missing\")");
      }
      return;
    }
    if (is_punct(next, "[")) report(line, "dynamic access to app is not allowed");
  }

  // Whether `name` at `index` was declared by const, let or var up to there,
  // each name's first declaration found once: a script of many megabytes
  // may use a framework name at every line.
  bool declared_by(const std::string& name, std::size_t index) {
    // A fresh entry means the name has not been searched for yet. A search that finds nothing is
    // stored as nullopt too, so it is not repeated.
    auto [it, inserted] = declarations_.try_emplace(name);
    if (inserted) it->second = first_declaration(tokens_, name);
    // The first declaration is enough: if that one comes after the use, so do all later ones.
    return it->second && *it->second <= index;
  }

  const std::vector<ScriptToken>& tokens_;
  std::vector<std::string>& out_;
  std::map<std::string, std::optional<std::size_t>> declarations_;
};

}  // namespace

// Decides from the first tokens of the list and does not evaluate anything. An empty span, or one
// that does not start with an opening parenthesis, gives false.
bool is_literal_assert_argument(std::span<const ScriptToken> rest) {
  if (rest.size() < 2 || !is_punct(&rest[0], "(")) return false;
  const ScriptToken& first = rest[1];
  if (first.kind == ScriptTokenKind::String || first.kind == ScriptTokenKind::Other) {
    // The literal must be the whole argument: ("ok") and (1, "msg") match, while ("a" + x) does
    // not, because a plus sign follows the string.
    return rest.size() > 2 && (is_punct(&rest[2], ",") || is_punct(&rest[2], ")"));
  }
  // An opening brace in argument position starts an object literal, which is always truthy, so
  // what follows it does not matter.
  return is_punct(&first, "{");
}

std::vector<std::string> check_journey_script(std::string_view script) {
  std::vector<std::string> messages;
  std::optional<ScriptError> failure;
  // A script with a NUL byte is not handed to the compiler. This failure has no line, so its
  // message starts with "syntax error" and no line prefix.
  if (script.find('\0') != std::string_view::npos) {
    failure = ScriptError{"script contains a NUL byte", std::nullopt};
  } else {
    failure = compile_journey_script(script);
  }
  // Tokenized even after a compile failure, since the hint below needs the tokens.
  auto lexed = lex_journey_script(script);
  if (failure) {
    messages.push_back(failure->line ? line_prefix(*failure->line) + "syntax error: " + failure->message
                                     : "syntax error: " + failure->message);
    // No tokens, no hint: if the lexer failed as well, the syntax error stands alone.
    if (const auto* tokens = std::get_if<std::vector<ScriptToken>>(&lexed)) {
      for (const ScriptToken& t : *tokens) {
        if (t.kind == ScriptTokenKind::Identifier && (t.text == "async" || t.text == "await")) {
          messages.push_back(line_prefix(t.line) +
                             "the journey API is synchronous: no async or await (app.click(sel), not await "
                             "page.click(sel); " +
                             std::string(kApiTypes) + ")");
          // One hint is enough, however many awaits the script has.
          break;
        }
      }
    }
    return messages;
  }
  // Without tokens no rule can run, so the lexer's error is the only message.
  if (const auto* error = std::get_if<ScriptError>(&lexed)) {
    return {line_prefix(error->line.value_or(0)) + error->message};
  }
  RuleWalk(std::get<std::vector<ScriptToken>>(lexed), messages).run();
  return messages;
}

}  // namespace wick
