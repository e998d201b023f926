/*
 * Runs whole scripts through the compile check and looks at the failure it gives back, or at its
 * absence. The cases cover a script that would never end if it ran, a failure with its line, very
 * deep nesting, broken UTF-8 and four checks at once.
 */
#include "journey/script_compile.h"

#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(CompileJourneyScript, CompilesWithoutRunning) {
  EXPECT_EQ(compile_journey_script("app.step(\"a\");\nwhile (true) {}\n"), std::nullopt);
  EXPECT_EQ(compile_journey_script(""), std::nullopt);
}

TEST(CompileJourneyScript, SyntaxErrorWithItsNameAndLine) {
  auto error = compile_journey_script("let a = 1;\nlet a = 2;\n");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->line, 2u);
  EXPECT_EQ(error->message.rfind("SyntaxError: ", 0), 0u) << error->message;
}

TEST(CompileJourneyScript, NestingBeyondTheStackIsAnErrorNotACrash) {
  auto error = compile_journey_script(std::string(1'000'000, '[') + std::string(1'000'000, ']'));
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->message.empty());
}

TEST(CompileJourneyScript, InvalidUtf8IsACompileFailure) {
  auto error = compile_journey_script("var s = \"\xC3\";");
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->message.empty());
}

TEST(CompileJourneyScript, ChecksOnSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<std::optional<ScriptError>> results(4);
  for (std::size_t i = 0; i < results.size(); ++i) {
    // Each thread writes its own element of a vector that no longer grows, so no lock is needed;
    // even indexes get the unclosed call.
    threads.emplace_back([&, i] { results[i] = compile_journey_script(i % 2 == 0 ? "a(" : "a();"); });
  }
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i].has_value(), i % 2 == 0) << i;
}

}  // namespace
}  // namespace wick
