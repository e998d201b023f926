/*
 * Runs check_journey_script on small scripts and compares the complete list of messages. The cases
 * go from the token rules (names, frameworks, console, app, literal asserts, async and modules) to
 * the two ways of failing before any rule runs, and end with line counting. Because whole lists
 * are compared, a case also fails on an extra message, a wrong line number or a changed order.
 */
#include "journey/script_check.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// Begins with a space because each case puts "line N: " and the framework name in front. This text
// and the two below repeat the wording of the checker, so a change there has to be made here too.
const std::string kFramework =
    " is not defined: journey scripts use the journey API, app.* (app.click({ role: \"button\", name: \"\u2026\" }); "
    "see /catalog/journey/api.d.ts)";
const std::string kLiteralAssert =
    "app.assert with a literal condition never fails; assert on a value, e.g. app.assert(app.find({ text: "
    "\"monatlich\" }), \"price missing\")";
// The hint added after a syntax error. It differs from the "is not supported" message that the
// rules give for scripts that do compile.
const std::string kSynchronousHint =
    "the journey API is synchronous: no async or await (app.click(sel), not await page.click(sel); see "
    "/catalog/journey/api.d.ts)";

// An empty messages list means the script must pass.
struct Case {
  const char* name;
  std::string script;
  std::vector<std::string> messages;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // The name and the script are printed on failure, as one loop runs all cases and the line of
    // the failed check does not tell them apart.
    EXPECT_EQ(check_journey_script(c.script), c.messages) << c.name << "\n" << c.script;
  }
}

// A forbidden name counts only as a bare identifier. After a dot, or as a key with a colon behind
// it, it is someone else's property; the shorthand { fetch } has no colon and reads the global.
// The long case names each forbidden word except fetch and setTimeout, which have cases of their
// own, and its three lines also check that messages keep script order.
TEST(ScriptCheck, MembersAndObjectKeysAreNotSubjects) {
  expect_cases({
      {"empty script", "", {}},
      {"member after a dot", "window.fetch(url);", {}},
      {"member timer", "x.setTimeout;", {}},
      {"member after optional chaining", "x?.eval(1);", {}},
      {"spread is three dots", "f(...fetch);", {}},
      {"bare global", "fetch(url);", {"line 1: fetch is not available in journey scripts"}},
      {"bare global on a later line",
       "let a = 1;\n\nsetTimeout(f, 1);",
       {"line 3: setTimeout is not available in journey scripts"}},
      {"object key", "const o = { fetch: 1 };", {}},
      {"key after a comma", "const o = { a: 1, eval: 2 };", {}},
      {"shorthand property", "const o = { fetch };", {"line 1: fetch is not available in journey scripts"}},
      {"names are case-sensitive", "Fetch(1); EVAL(2);", {}},
      {"every forbidden name",
       "XMLHttpRequest; WebSocket; EventSource; Worker; setInterval; setImmediate; clearTimeout;\n"
       "clearInterval; queueMicrotask; require; Function; globalThis; std; os; process; eval; Deno;\n"
       "Bun; WebAssembly; Atomics; SharedArrayBuffer;",
       {"line 1: XMLHttpRequest is not available in journey scripts",
        "line 1: WebSocket is not available in journey scripts",
        "line 1: EventSource is not available in journey scripts",
        "line 1: Worker is not available in journey scripts",
        "line 1: setInterval is not available in journey scripts",
        "line 1: setImmediate is not available in journey scripts",
        "line 1: clearTimeout is not available in journey scripts",
        "line 2: clearInterval is not available in journey scripts",
        "line 2: queueMicrotask is not available in journey scripts",
        "line 2: require is not available in journey scripts",
        "line 2: Function is not available in journey scripts",
        "line 2: globalThis is not available in journey scripts",
        "line 2: std is not available in journey scripts",
        "line 2: os is not available in journey scripts",
        "line 2: process is not available in journey scripts",
        "line 2: eval is not available in journey scripts",
        "line 2: Deno is not available in journey scripts",
        "line 3: Bun is not available in journey scripts",
        "line 3: WebAssembly is not available in journey scripts",
        "line 3: Atomics is not available in journey scripts",
        "line 3: SharedArrayBuffer is not available in journey scripts"}},
  });
}

TEST(ScriptCheck, FrameworkNamesUnlessDeclaredBefore) {
  expect_cases({
      {"page call", "page.click(\"#buy\");", {"line 1: page" + kFramework}},
      {"called directly", "cy(1);", {"line 1: cy" + kFramework}},
      {"every framework name",
       "driver.a; browser.b; puppeteer.c; playwright.d;",
       {"line 1: driver" + kFramework, "line 1: browser" + kFramework, "line 1: puppeteer" + kFramework,
        "line 1: playwright" + kFramework}},
      {"declared before", "const page = x;\npage.click(\"#buy\");", {}},
      {"declared with let", "let cy = f(); cy.get(1);", {}},
      {"declared after the use", "page.click(\"#buy\");\nvar page = 1;", {"line 1: page" + kFramework}},
      {"parameter does not declare", "function f(page) { page.click(1); }", {"line 1: page" + kFramework}},
      {"assignment and index", "page = 1; page[0];", {}},
      {"framework name as a member", "x.page.click(1);", {}},
  });
}

// Only a member other than log is reported; console by itself has no member to judge.
TEST(ScriptCheck, ConsoleMembers) {
  expect_cases({
      {"log", "console.log(x);", {}},
      {"error", "console.error(x);", {"line 1: console.error is not available; use console.log or print"}},
      {"optional chaining", "console?.error(x);", {}},
      {"console alone", "console;", {}},
  });
}

TEST(ScriptCheck, AppRules) {
  expect_cases({
      {"api methods", "app.click(sel); app.waitFor(sel); app.secret(\"pw\"); app?.step(\"a\");", {}},
      {"method outside the api", "\napp.hover(sel);", {"line 2: app.hover is not part of the journey API"}},
      {"through optional chaining", "app?.hover(sel);", {"line 1: app.hover is not part of the journey API"}},
      {"dynamic access", "app[\"click\"](sel);", {"line 1: dynamic access to app is not allowed"}},
      {"optional chaining then bracket", "app?.[\"click\"](sel);", {}},
      {"dot then no identifier", "app.\\u0063lick(x);", {}},
      {"app alone", "const a = app;", {}},
      {"app as a member", "x.app.hover();", {}},
  });
}

// The argument is judged by its first token and, for a literal, by the token after it. Numbers,
// templates and regular expressions are treated like strings. -1 and [1] start with punctuators
// other than an opening brace, so they do not match, and a script that stops after assert has no
// argument list to look at.
TEST(ScriptCheck, LiteralAsserts) {
  expect_cases({
      {"lone string", "app.assert(\"ok\");", {"line 1: " + kLiteralAssert}},
      {"number then a message", "app.assert(1, \"msg\");", {"line 1: " + kLiteralAssert}},
      {"empty object", "app.assert({});", {"line 1: " + kLiteralAssert}},
      {"template", "app.assert(`x`);", {"line 1: " + kLiteralAssert}},
      {"regular expression", "app.assert(/x/);", {"line 1: " + kLiteralAssert}},
      {"true", "app.assert(true);", {}},
      {"variable", "app.assert(x);", {}},
      {"string plus a variable", "app.assert(\"a\" + x);", {}},
      {"negative number", "app.assert(-1);", {}},
      {"array literal", "app.assert([1]);", {}},
      {"assert at the end", "app.assert", {}},
  });
}

// These scripts compile, so the messages come from the rules and not from the compiler: await is
// valid inside an async function, and await and export are valid property names. Each word gets
// its own message here, unlike the single hint after a syntax error.
TEST(ScriptCheck, AsyncAndModules) {
  expect_cases({
      {"async function with await",
       "async function f() {\n  await app.click(x);\n}",
       {"line 1: async is not supported; the journey API is synchronous",
        "line 2: await is not supported; the journey API is synchronous"}},
      {"async function", "async function f() {}", {"line 1: async is not supported; the journey API is synchronous"}},
      {"await as an object key",
       "const o = { await: 1 };",
       {"line 1: await is not supported; the journey API is synchronous"}},
      {"import call", "import(\"x\");", {"line 1: modules are not available in journey scripts"}},
      {"export as an object key", "const o = { export: 1 };", {"line 1: modules are not available in journey scripts"}},
  });
}

TEST(ScriptCheck, CompileFailures) {
  expect_cases({
      {"syntax error then one hint",
       "\nconst x = ;\nawait app.click(a);\nawait b;",
       {"line 2: syntax error: SyntaxError: expected expression, got ';'", "line 3: " + kSynchronousHint}},
      {"no await, no hint",
       "app.click(",
       {"line 1: syntax error: SyntaxError: expected expression, got end of script"}},
      {"no hint when the script does not tokenize",
       "await x(\n'abc\n",
       {"line 1: syntax error: SyntaxError: await is only valid in async functions, async generators and modules"}},
      {"NUL byte",
       std::string("app.click(x);\0await y;", 22),
       {"syntax error: script contains a NUL byte", "line 1: " + kSynchronousHint}},
  });
}

// If the check ran the script, the loop would hang the test and the throw could surface as a
// failure; both must simply pass.
TEST(ScriptCheck, CompiledScriptsAreNeverRun) {
  expect_cases({
      {"endless loop", "while (true) {}", {}},
      {"top-level throw", "throw new Error(\"ran\");", {}},
  });
}

// These scripts compile but do not tokenize, so the lexer's message comes alone and the fetch
// further down adds none.
TEST(ScriptCheck, TokenizerFailureReplacesRuleMessages) {
  expect_cases({
      {"regular expression after a punctuator",
       "let a = 1;\na++ / 2;\nfetch(1);\nlet b = 4 / 2;",
       {"line 2: unterminated regular expression"}},
      {"continuation with carriage-return line ends",
       "var s = 'a\\\r\nb';\r\nfetch(1);",
       {"line 1: unterminated string"}},
  });
}

TEST(ScriptCheck, LinesCountLineFeedsOnly) {
  expect_cases({
      {"string across lines",
       "var s = 'a\\\nb'; fetch(1);\nfetch(2);",
       {"line 2: fetch is not available in journey scripts", "line 3: fetch is not available in journey scripts"}},
      {"template across lines", "var t = `a\nb`; eval(1);", {"line 2: eval is not available in journey scripts"}},
      {"carriage returns are not lines",
       "var a = 1;\rfetch(1);",
       {"line 1: fetch is not available in journey scripts"}},
  });
}

TEST(ScriptCheck, CodeAfterAnyLineTerminatorIsChecked) {
  // The engine ends a line comment at each of these; so does the check.
  expect_cases({
      {"carriage return", "// note\rfetch(1);", {"line 1: fetch is not available in journey scripts"}},
      {"line separator", "// note\u2028fetch(1);", {"line 1: fetch is not available in journey scripts"}},
      {"paragraph separator", "// note\u2029fetch(1);", {"line 1: fetch is not available in journey scripts"}},
  });
}

}  // namespace
}  // namespace wick
