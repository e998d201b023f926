#include "api/path_with_query.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(PathWithQuery, EncodesThePairsThatHaveAValue) {
  struct Case {
    const char* name;
    std::vector<QueryPair> pairs;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"no pairs: no question mark", {}, "/api/v1/hosts"},
      {"only absent values: no question mark", {{"kind", std::nullopt}, {"selector", std::nullopt}}, "/api/v1/hosts"},
      {"pairs in the order given", {{"b", "2"}, {"a", "1"}}, "/api/v1/hosts?b=2&a=1"},
      {"absent values left out, order kept",
       {{"a", std::nullopt}, {"b", "x"}, {"c", std::nullopt}, {"d", "y"}},
       "/api/v1/hosts?b=x&d=y"},
      {"an empty value keeps its key", {{"q", ""}, {"r", "1"}}, "/api/v1/hosts?q=&r=1"},
      {"a blank becomes a plus", {{"q", "a b"}}, "/api/v1/hosts?q=a+b"},
      {"reserved bytes as upper-case hex",
       {{"selector", "env=prod,tier!=web"}},
       "/api/v1/hosts?selector=env%3Dprod%2Ctier%21%3Dweb"},
      {"a plus and a percent are encoded", {{"q", "1+1%"}}, "/api/v1/hosts?q=1%2B1%25"},
      {"unreserved bytes kept", {{"q", "Az09*-._"}}, "/api/v1/hosts?q=Az09*-._"},
      {"tilde and slash encoded", {{"q", "~/"}}, "/api/v1/hosts?q=%7E%2F"},
      {"UTF-8 bytes one by one", {{"q", "\xC3\xA9"}}, "/api/v1/hosts?q=%C3%A9"},
      {"keys encoded too", {{"a b", "1"}}, "/api/v1/hosts?a+b=1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_with_query("/api/v1/hosts", c.pairs), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace wick
