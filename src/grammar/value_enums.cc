#include "grammar/value_enums.h"

namespace wick {

const std::string& default_value_text(DefaultText which) {
  // Function-local statics: the first caller fills each, later builds of the
  // grammar reuse it, and concurrent first calls wait for one another.
  switch (which) {
    case DefaultText::Output: {
      static const std::string text(value_name(OutputFormat::Table));
      return text;
    }
    case DefaultText::CatalogSearchKind: {
      static const std::string text(value_name(AgentKind::Telegraf));
      return text;
    }
    case DefaultText::VectorPrecedence: {
      static const std::string text = std::to_string(400);
      return text;
    }
    case DefaultText::LogstashPrecedence: {
      static const std::string text = std::to_string(400);
      return text;
    }
    case DefaultText::TelegrafPrecedence: {
      static const std::string text = std::to_string(400);
      return text;
    }
    case DefaultText::LogLimit: {
      static const std::string text = std::to_string(20);
      return text;
    }
  }
  static const std::string none;
  return none;
}

}  // namespace wick
