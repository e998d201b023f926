/*
 * Checks the order in which an error's texts come out, the lookup of typed causes and the macro
 * that hands errors up. The two cause types differ in that one keeps the default empty causes()
 * and the other overrides it.
 */
#include "core/error.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

struct TestCause : ErrorCause {
  int code = 0;
  std::string message() const override { return "cause " + std::to_string(code); }
};

struct CauseWithSource : ErrorCause {
  std::string message() const override { return "top"; }
  std::vector<std::string> causes() const override { return {"because", "deeper"}; }
};

Result<int> fails() { return Error("root"); }

// The error of a Result<int> leaves through the macro's early return, so v is never declared from
// a failed value.
Result<int> adds_context() {
  WICK_ASSIGN(int v, fails());
  return v;
}

TEST(Error, ChainIsOutermostFirstAndJoinedWithColons) {
  Error e("root");
  e.context("inner").context("outer");
  EXPECT_EQ(e.to_string(), "outer: inner: root");
  EXPECT_EQ(e.chain(), (std::vector<std::string>{"outer", "inner", "root"}));
  EXPECT_EQ(e.root_message(), "root");
}

TEST(Error, TypedCauseIsFoundUnderContext) {
  TestCause c;
  c.code = 7;
  Error e = Error(c).context("reading x");
  ASSERT_NE(e.cause<TestCause>(), nullptr);
  EXPECT_EQ(e.cause<TestCause>()->code, 7);
  EXPECT_EQ(e.to_string(), "reading x: cause 7");
  // An error made from a plain message holds no cause, and the lookup gives null instead of
  // failing.
  EXPECT_EQ(Error("plain").cause<TestCause>(), nullptr);
}

TEST(Error, TypedCauseOwnCausesFollowItsText) {
  Error e = Error(CauseWithSource{}).context("outer");
  EXPECT_EQ(e.to_string(), "outer: top: because: deeper");
  EXPECT_EQ(e.chain(), (std::vector<std::string>{"outer", "top", "because", "deeper"}));
}

TEST(Error, MacrosPassErrorsUp) {
  auto r = adds_context();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "root");
  // A default Status holds no error, which is what success means for it.
  Status ok;
  EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace wick
