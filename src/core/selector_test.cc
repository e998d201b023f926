/*
 * Checks both readers of selectors and both writers. Tables of input and expected result cover the
 * short form and the object form, failures with their exact messages included. Two further tests
 * write a selector, read the text or object back and compare the two selectors themselves, so that
 * a reader and its writer cannot drift apart unseen for the operators they use.
 */
#include "core/selector.h"

#include <string>

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

// Selectors are compared through their object form.
std::string object_form(const Result<Selector>& selector) {
  // A failure becomes text as well, so one column of a table can hold either outcome. The compiled
  // globs do not show in the object form, which is why they have a test of their own.
  return selector.ok() ? to_json_compact(label_selector_to_json(*selector)) : "error: " + selector.error().to_string();
}

TEST(ParseLabelSelector, ShortForm) {
  struct Case {
    const char* text;
    const char* result;  // compact object form, or "error: " and the message
  };
  // Rows that look alike differ in what is tried first. "tier in (web, db)" is a set, but "a=b in
  // (c)" is an equality whose value is "b in (c)", because '=' stands before the word. "cpu >= 4"
  // has no token of its own: "=" comes before ">" in the reader's table, so the key is "cpu >" and
  // is refused. "cpu>007" keeps its zeros, since operands stay text. The last rows fix the
  // messages, such as "empty term" for a comma at either end.
  const Case cases[] = {
      {"", "{}"},
      {" \t ", "{}"},
      {"env=prod", R"({"matchLabels":{"env":"prod"}})"},
      {" env = prod ", R"({"matchLabels":{"env":"prod"}})"},
      {"env==prod", R"({"matchLabels":{"env":"prod"}})"},
      {"env=prod,env=dev",
       R"({"matchExpressions":[{"key":"env","operator":"In","values":["dev"]}],"matchLabels":{"env":"prod"}})"},
      {"a=", R"({"matchExpressions":[{"key":"a","operator":"In","values":[""]}]})"},
      {"env!=prod", R"({"matchExpressions":[{"key":"env","operator":"NotIn","values":["prod"]}]})"},
      {"tier in (web, db)", R"({"matchExpressions":[{"key":"tier","operator":"In","values":["web","db"]}]})"},
      {"tier notin (web)", R"({"matchExpressions":[{"key":"tier","operator":"NotIn","values":["web"]}]})"},
      {"tier in (a),x=y",
       R"({"matchExpressions":[{"key":"tier","operator":"In","values":["a"]}],"matchLabels":{"x":"y"}})"},
      {"a=b in (c)", R"x({"matchLabels":{"a":"b in (c)"}})x"},
      {"name ~= web-*", R"({"matchExpressions":[{"key":"name","operator":"Glob","values":["web-*"]}]})"},
      {"name !~= web-*", R"({"matchExpressions":[{"key":"name","operator":"NotGlob","values":["web-*"]}]})"},
      {"cpu > 4", R"({"matchExpressions":[{"key":"cpu","operator":"Gt","values":["4"]}]})"},
      {"cpu < -1", R"({"matchExpressions":[{"key":"cpu","operator":"Lt","values":["-1"]}]})"},
      {"cpu>007", R"({"matchExpressions":[{"key":"cpu","operator":"Gt","values":["007"]}]})"},
      {"!gpu", R"({"matchExpressions":[{"key":"gpu","operator":"DoesNotExist"}]})"},
      {"! gpu", R"({"matchExpressions":[{"key":"gpu","operator":"DoesNotExist"}]})"},
      {"gpu", R"({"matchExpressions":[{"key":"gpu","operator":"Exists"}]})"},
      {"x=(a,b)", R"x({"matchLabels":{"x":"(a,b)"}})x"},
      // Failures.
      {"tier in web", "error: expected (values) in web"},
      {"tier in (web,)", "error: empty value in set"},
      {"tier in ()", "error: empty value in set"},
      {"name ~= [a", "error: glob [a: unterminated ["},
      {"cpu > 4.5", "error: operator Gt needs exactly one integer value"},
      {"cpu > +4", "error: operator Gt needs exactly one integer value"},
      {"cpu > -", "error: operator Gt needs exactly one integer value"},
      {"cpu >", "error: term cpu > needs a value"},
      {"name ~=", "error: term name ~= needs a value"},
      {"cpu >= 4", "error: invalid label key cpu >"},
      {"!", "error: invalid label key "},
      {"!Gpu", "error: invalid label key Gpu"},
      {"a,,b", "error: empty term"},
      {"a,", "error: empty term"},
      {",a", "error: empty term"},
      {"(a", "error: unbalanced ("},
      {"a)", "error: unbalanced )"},
      {")(", "error: unbalanced )"},
      {"Env=prod", "error: invalid label key Env"},
      {"a=1,Env=prod", "error: invalid label key Env"},
      {"a b", "error: invalid label key a b"},
  };
  // The input is printed with a mismatch, as the rows have no names.
  for (const auto& c : cases) EXPECT_EQ(object_form(parse_label_selector(c.text)), c.result) << c.text;
}

TEST(ParseLabelSelector, KeepsCompiledGlobs) {
  auto selector = parse_label_selector("name~=web-?");
  // Fatal checks, because the lines after them dereference the result and index into the vectors,
  // which is undefined when there is nothing there.
  ASSERT_TRUE(selector.ok());
  ASSERT_EQ(selector->matchExpressions.size(), 1u);
  const auto& globs = selector->matchExpressions[0].globs;
  ASSERT_EQ(globs.size(), 1u);
  EXPECT_EQ(globs[0].pattern, "web-?");
  // The pattern's five characters give five tokens, so the glob was really compiled and not just
  // stored.
  EXPECT_EQ(globs[0].tokens.size(), 5u);
}

TEST(LabelSelectorFromTable, ObjectForm) {
  struct Case {
    const char* json;
    const char* result;
  };
  // The accepted rows show what reading changes and what it leaves: the numbers 4 and -2 become
  // strings, an empty "values" is dropped on writing, the repeated "x" of In is kept, and a label
  // may be empty. Some failing rows have two faults, to fix which is reported: key "Bad" with Gt
  // and two values fails for the values, and key "Bad" with Exists, where the operands are right,
  // for the key.
  const Case cases[] = {
      {"{}", "{}"},
      {R"({"matchLabels":{"env":"prod"}})", R"({"matchLabels":{"env":"prod"}})"},
      {R"({"matchLabels":{"env":""}})", R"({"matchLabels":{"env":""}})"},
      {R"({"matchExpressions":[{"key":"cpu","operator":"Gt","values":[4]}]})",
       R"({"matchExpressions":[{"key":"cpu","operator":"Gt","values":["4"]}]})"},
      {R"({"matchExpressions":[{"key":"cpu","operator":"Lt","values":[-2]}]})",
       R"({"matchExpressions":[{"key":"cpu","operator":"Lt","values":["-2"]}]})"},
      {R"({"matchExpressions":[{"key":"gpu","operator":"Exists","values":[]}]})",
       R"({"matchExpressions":[{"key":"gpu","operator":"Exists"}]})"},
      {R"({"matchExpressions":[{"key":"a","operator":"In","values":["x","x"]},{"key":"b","operator":"Exists"}]})",
       R"({"matchExpressions":[{"key":"a","operator":"In","values":["x","x"]},{"key":"b","operator":"Exists"}]})"},
      // Failures.
      {R"("env=prod")", "error: selector must be a table"},
      {"null", "error: selector must be a table"},
      {R"({"selector":{}})", "error: unknown selector field selector"},
      {R"({"matchExpressions":1,"zzz":1})", "error: matchExpressions must be an array"},
      {R"({"matchExpressions":[],"a":1})", "error: unknown selector field a"},
      {R"({"matchLabels":[]})", "error: matchLabels must be a table"},
      {R"({"matchLabels":{"Env":"x"}})", "error: invalid label key Env"},
      {R"({"matchLabels":{"env":1}})", "error: matchLabels.env must be a string"},
      {R"({"matchExpressions":[1]})", "error: expression must be a table"},
      {R"({"matchExpressions":[{"operator":"In","extra":1}]})", "error: unknown expression field extra"},
      {R"({"matchExpressions":[{"operator":"In"}]})", "error: expression needs key"},
      {R"({"matchExpressions":[{"key":1,"operator":"In"}]})", "error: expression needs key"},
      {R"({"matchExpressions":[{"key":"a"}]})", "error: expression needs operator"},
      {R"({"matchExpressions":[{"key":"a","operator":"In","values":"x"}]})", "error: values must be an array"},
      {R"({"matchExpressions":[{"key":"a","operator":"Gt","values":[4.5]}]})", "error: values must be strings"},
      {R"({"matchExpressions":[{"key":"a","operator":"In","values":[null]}]})", "error: values must be strings"},
      {R"({"matchExpressions":[{"key":"a","operator":"in","values":["x"]}]})", "error: unknown operator in"},
      {R"({"matchExpressions":[{"key":"a","operator":"In"}]})", "error: operator In needs at least one value"},
      {R"({"matchExpressions":[{"key":"a","operator":"DoesNotExist","values":["x"]}]})",
       "error: operator DoesNotExist takes no values"},
      {R"({"matchExpressions":[{"key":"Bad","operator":"Gt","values":["1","2"]}]})",
       "error: operator Gt needs exactly one integer value"},
      {R"({"matchExpressions":[{"key":"Bad","operator":"Exists"}]})", "error: invalid label key Bad"},
      {R"({"matchExpressions":[{"key":"a","operator":"Glob","values":["ok*","x\\"]}]})",
       "error: glob x\\: trailing backslash"},
  };
  for (const auto& c : cases) {
    // Json::parse throws on malformed text, so a row has to be valid JSON even when it is no valid
    // selector: the first failing row is a JSON string, not bare text.
    EXPECT_EQ(object_form(label_selector_from_table(Json::parse(c.json))), c.result) << c.json;
  }
}

// The short form written reads back to the same selector, in both forms.
TEST(LabelSelectorShortForm, ReadsBackToTheSameSelector) {
  // `text` is the exact short form expected. Labels come out sorted by key whatever their order in
  // the JSON, so "b" and "a" give "a=1,b=2"; expressions keep their order. The last row uses each
  // of the eight operators once.
  const struct {
    const char* json;
    const char* text;
  } cases[] = {
      {"{}", ""},
      {R"({"matchLabels": {"b": "2", "a": "1"}})", "a=1,b=2"},
      {R"({"matchLabels": {"env": "prod"}, "matchExpressions": [
          {"key": "tier", "operator": "In", "values": ["web", "db"]},
          {"key": "zone", "operator": "NotIn", "values": ["x"]},
          {"key": "gpu", "operator": "Exists"}, {"key": "old", "operator": "DoesNotExist"},
          {"key": "host", "operator": "Glob", "values": ["web-*"]},
          {"key": "name", "operator": "NotGlob", "values": ["tmp?"]},
          {"key": "cpu", "operator": "Gt", "values": ["4"]}, {"key": "mem", "operator": "Lt", "values": ["64"]}]})",
       "env=prod,tier in (web,db),zone notin (x),gpu,!old,host~=web-*,name!~=tmp?,cpu>4,mem<64"},
  };
  for (const auto& c : cases) {
    auto selector = label_selector_from_table(Json::parse(c.json));
    // A failed ASSERT leaves the whole test, so the rows after it are not run; the row is printed
    // to show where it stopped.
    ASSERT_TRUE(selector.ok()) << c.json;
    const std::string text = label_selector_short_form(*selector);
    EXPECT_EQ(text, c.text);
    auto back = parse_label_selector(text);
    ASSERT_TRUE(back.ok()) << text << ": " << back.error().to_string();
    // Compares the selectors and not their object form, so the compiled globs have to match too.
    EXPECT_EQ(*back, *selector) << text;
  }
}

TEST(LabelSelectorToJson, ReadsBackToTheSameSelector) {
  // The empty text stands for the selector without members, written as {}. In the other, "a=z"
  // repeats the key of "a=b" and so becomes an In expression, the last one; it has to come back as
  // an expression and not as a label.
  for (const char* text : {"", "a=b,c!=d,e in (f,g),h~=i*,j>3,!k,l,a=z"}) {
    auto selector = parse_label_selector(text);
    ASSERT_TRUE(selector.ok()) << text;
    // Only the object form lies between the two selectors, so whatever the writer left out would
    // show as a difference below.
    auto back = label_selector_from_table(label_selector_to_json(*selector));
    ASSERT_TRUE(back.ok()) << text;
    EXPECT_EQ(*back, *selector) << text;
  }
}

}  // namespace
}  // namespace wick
