#include "spec/toml_tree.h"

#include <pthread.h>

#include <new>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace wick {
namespace {

// The parse runs on a thread of its own; an exception there must reach the
// caller (and the program's last-resort handler) instead of aborting.
TEST(VisitParsedToml, ExceptionsReachTheCaller) {
  const auto ignore_table = [](const toml::table&) {};
  const auto ignore_syntax = [](const TomlSyntaxError&) {};
  // Large enough that the parse needs a thread with a larger stack.
  const std::string large = "a = 1\n" + std::string(std::size_t{64} << 10, '#') + "\n";
  EXPECT_THROW(visit_parsed_toml(
                   large, [](const toml::table&) { throw std::bad_alloc(); }, ignore_syntax),
               std::bad_alloc);
  EXPECT_THROW(visit_parsed_toml(large + "b = \n", ignore_table,
                                 [](const TomlSyntaxError&) { throw std::runtime_error("refused"); }),
               std::runtime_error);
}

// Small texts parse on the calling thread.
TEST(VisitParsedToml, SmallTextsReachTheCallbacks) {
  const auto ignore_table = [](const toml::table&) {};
  const auto ignore_syntax = [](const TomlSyntaxError&) {};
  EXPECT_THROW(visit_parsed_toml(
                   "a = 1\n", [](const toml::table&) { throw std::bad_alloc(); }, ignore_syntax),
               std::bad_alloc);
  EXPECT_THROW(
      visit_parsed_toml("a = \n", ignore_table, [](const TomlSyntaxError&) { throw std::runtime_error("refused"); }),
      std::runtime_error);
  bool visited = false;
  visit_parsed_toml(
      "a = 1\n", [&](const toml::table& root) { visited = root.contains("a"); }, ignore_syntax);
  EXPECT_TRUE(visited);
}

// The stack a text may need grows with its length (a long dotted key recurses
// once per segment). A thread with a small stack of its own must not parse
// such a text itself: the parse moves to a thread with room for it.
TEST(VisitParsedToml, LongTextsParseEvenFromASmallStack) {
  struct Job {
    std::string text;
    std::size_t keys = 0;
    std::string error;
  } job;
  job.text = "k";
  for (int i = 0; i < 20000; ++i) job.text += ".k";
  job.text += " = 1\n";
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, std::size_t{256} << 10), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* arg) -> void* {
                  auto& j = *static_cast<Job*>(arg);
                  visit_parsed_toml(
                      j.text, [&](const toml::table& root) { j.keys = root.size(); },
                      [&](const TomlSyntaxError& e) { j.error = e.description; });
                  return nullptr;
                },
                &job),
            0);
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  EXPECT_EQ(job.error, "");
  EXPECT_EQ(job.keys, 1u);
}

}  // namespace
}  // namespace wick
