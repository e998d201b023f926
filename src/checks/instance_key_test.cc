/*
 * Runs check_instance_key over a table of keys and compares the full message, so the wording and
 * the order of the listed sections are fixed here too. Each row gives a kind, a key and the
 * expected message, and a single loop handles accepted and refused keys.
 */
#include "checks/instance_key.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// Has to follow the order of the Telegraf row in instance_sections, because the message lists the
// sections in that order.
constexpr const char* kTelegrafSections = "inputs, outputs, processors, aggregators, secretstores, settings";

// `name` appears only in the failure output, to tell which row went wrong.
struct KeyCase {
  const char* name;
  AgentKind kind;
  const char* key;
  std::string message;  // empty: accepted
};

TEST(CheckInstanceKey, Cases) {
  // The same key can change its result with the kind: "settings.agent" passes for Telegraf, has
  // the wrong segment for Vector and an unknown section for Logstash. For the agent without
  // sections the message ends right after "one of ", as the list is empty. The key with a tab
  // shows that keys are escaped before they reach the message.
  const KeyCase cases[] = {
      {"plugin", AgentKind::Telegraf, "inputs.cpu", ""},
      {"plugin and name", AgentKind::Telegraf, "inputs.cpu.main-1", ""},
      {"section alone", AgentKind::Telegraf, "inputs", "instance key \"inputs\" must be <section>.<plugin>[.<name>]"},
      {"four segments", AgentKind::Telegraf, "inputs.cpu.a.b",
       "instance key \"inputs.cpu.a.b\" must be <section>.<plugin>[.<name>]"},
      {"upper-case plugin", AgentKind::Telegraf, "inputs.CPU",
       "instance key \"inputs.CPU\" must be <section>.<plugin>[.<name>]"},
      {"dash in plugin", AgentKind::Telegraf, "inputs.cpu-x",
       "instance key \"inputs.cpu-x\" must be <section>.<plugin>[.<name>]"},
      {"empty middle segment", AgentKind::Telegraf, "inputs..x",
       "instance key \"inputs..x\" must be <section>.<plugin>[.<name>]"},
      {"unknown section", AgentKind::Telegraf, "input.cpu",
       std::string("instance key \"input.cpu\": section must be one of ") + kTelegrafSections},
      {"settings agent", AgentKind::Telegraf, "settings.agent", ""},
      {"settings deeper", AgentKind::Telegraf, "settings.agent.tags", ""},
      {"settings alone", AgentKind::Telegraf, "settings",
       "instance key \"settings\": settings keys are settings.agent[.<part>]"},
      {"settings wrong segment", AgentKind::Telegraf, "settings.global",
       "instance key \"settings.global\": settings keys are settings.agent[.<part>]"},
      {"settings empty part", AgentKind::Telegraf, "settings.agent.",
       "instance key \"settings.agent.\": settings keys are settings.agent[.<part>]"},
      {"vector settings", AgentKind::Vector, "settings.global", ""},
      {"vector settings agent", AgentKind::Vector, "settings.agent",
       "instance key \"settings.agent\": settings keys are settings.global[.<part>]"},
      {"vector sink", AgentKind::Vector, "sinks.console.main", ""},
      {"logstash has no settings", AgentKind::Logstash, "settings.agent",
       "instance key \"settings.agent\": section must be one of input, filter, output"},
      {"elastic input id", AgentKind::ElasticAgent, "inputs.my-input_1", ""},
      {"elastic three segments", AgentKind::ElasticAgent, "inputs.a.b",
       "instance key \"inputs.a.b\": elastic-agent inputs are inputs.<id>"},
      {"elastic bare dot", AgentKind::ElasticAgent, "inputs.",
       "instance key \"inputs.\": elastic-agent inputs are inputs.<id>"},
      {"own agent has no sections", AgentKind::GlimmerwickAgent, "inputs.cpu",
       "instance key \"inputs.cpu\": section must be one of "},
      {"key shown quoted", AgentKind::Telegraf, "in\tputs.x",
       "instance key \"in\\tputs.x\": section must be one of inputs, outputs, processors, "
       "aggregators, secretstores, settings"},
  };
  for (const KeyCase& c : cases) {
    std::optional<std::string> got = check_instance_key(c.kind, c.key);
    // Accepted keys are tested for the missing value itself, since an empty message would
    // otherwise look the same as none.
    if (c.message.empty()) {
      EXPECT_FALSE(got.has_value()) << c.name << ": " << got.value_or("");
    } else {
      // The stand-by text "(accepted)" equals no expected message, so a key that passes by mistake
      // fails here and says so.
      EXPECT_EQ(got.value_or("(accepted)"), c.message) << c.name;
    }
  }
}

}  // namespace
}  // namespace wick
