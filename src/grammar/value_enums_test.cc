#include "grammar/value_enums.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

TEST(ValueEnums, NamesInDeclarationOrder) {
  EXPECT_EQ(possible_value_names<OutputFormat>(), (std::vector<std::string>{"table", "json"}));
  EXPECT_EQ(possible_value_names<EnrollKind>(),
            (std::vector<std::string>{"telegraf", "vector", "logstash", "glimmerwick-agent"}));
  EXPECT_EQ(possible_value_names<AgentKind>(),
            (std::vector<std::string>{"telegraf", "elastic-agent", "glimmerwick-agent", "vector", "logstash"}));
  EXPECT_EQ(possible_value_names<ReviewDecision>(), (std::vector<std::string>{"approve", "reject", "comment"}));
}

TEST(ValueEnums, ParsingIsExact) {
  EXPECT_EQ(parse_value<OutputFormat>("json"), OutputFormat::Json);
  EXPECT_EQ(parse_value<OutputFormat>("JSON"), std::nullopt);
  EXPECT_EQ(parse_value<EnrollKind>("glimmerwick-agent"), EnrollKind::GlimmerwickAgent);
  EXPECT_EQ(parse_value<EnrollKind>("elastic-agent"), std::nullopt);
  EXPECT_EQ(parse_value<AgentKind>("elastic-agent"), AgentKind::ElasticAgent);
  EXPECT_EQ(parse_value<ReviewDecision>("approved"), std::nullopt);
}

TEST(ValueEnums, DefaultTextsAreMadeOnce) {
  EXPECT_EQ(default_value_text(DefaultText::Output), "table");
  EXPECT_EQ(default_value_text(DefaultText::CatalogSearchKind), "telegraf");
  EXPECT_EQ(default_value_text(DefaultText::VectorPrecedence), "400");
  EXPECT_EQ(default_value_text(DefaultText::LogLimit), "20");
  // The same text object on every later call.
  EXPECT_EQ(&default_value_text(DefaultText::Output), &default_value_text(DefaultText::Output));
  EXPECT_NE(&default_value_text(DefaultText::VectorPrecedence), &default_value_text(DefaultText::LogstashPrecedence));
}

}  // namespace
}  // namespace wick
