#include "commands/import/import_options.h"

#include "commands/import/import_prefix.h"
#include "core/json.h"
#include "core/selector.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/usage_error.h"

namespace wick {

ArgDef import_owner_option() {
  return ArgDef::option("owner").with_value_name("OWNER").with_default("admins").with_help("Owner team of the layers");
}

CommandDef& add_shared_import_options(CommandDef& command) {
  return command.arg(import_owner_option())
      .arg(ArgDef::option("selector")
               .with_value_name("SELECTOR")
               .with_help("Selector of the layers, short form (default: every host)"))
      .arg(ArgDef::option("precedence")
               .with_value_name("PRECEDENCE")
               .integer(IntegerRange::i64())
               .allow_leading_hyphen()
               .with_default("400"))
      .arg(ArgDef::option("prefix")
               .with_value_name("PREFIX")
               .with_default("layers/imported")
               .with_help("Directory of the layers in the working copy"));
}

Error invalid_selector_error(std::string_view parser_message) {
  return usage_error("invalid selector: " + std::string(parser_message));
}

Result<ImportOptions> build_import_options(std::string owner, const std::optional<std::string>& selector,
                                           std::int64_t precedence, std::string prefix) {
  ImportOptions options;
  if (selector) {
    auto parsed = parse_label_selector(*selector);
    if (!parsed) return invalid_selector_error(parsed.error().to_string());
    options.selector = label_selector_to_json(*parsed);
  }
  options.owner = std::move(owner);
  options.prefix = std::move(prefix);
  options.precedence = precedence;
  return options;
}

Result<ImportOptions> import_options_of(const Matches& args) {
  const std::string prefix = args.get_one("prefix").value_or("layers/imported");
  WICK_ASSIGN(ImportOptions options,
              build_import_options(args.get_one("owner").value_or("admins"), args.get_one("selector"),
                                   args.get_i64("precedence").value_or(400), prefix));
  WICK_ASSIGN(options.prefix, normalize_import_prefix(prefix));
  return options;
}

ImportHosts import_hosts_of(const ImportOptions& options) {
  return ImportHosts{options.owner, options.selector.value_or(Json::object())};
}

}  // namespace wick
