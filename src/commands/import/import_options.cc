/*
 * Declares the options importers share and turns a parse of them into ImportOptions. Declaring and
 * reading meet only through the option names and the default values, which are written out on both
 * sides and must stay equal. A parsed selector is kept as JSON, from which import_hosts_of builds
 * the hosts part of an import's record.
 */
#include "commands/import/import_options.h"

#include <optional>
#include <string>

#include "commands/framework/selector_option.h"
#include "commands/import/import_prefix.h"
#include "core/json.h"
#include "core/selector.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"

namespace wick {

ArgDef import_owner_option() {
  return ArgDef::option("owner").with_value_name("OWNER").with_default("admins").with_help("Owner team of the layers");
}

void add_shared_import_options(CommandDef& command) {
  command.arg(import_owner_option())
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

Result<ImportOptions> import_options_of(const Matches& args) {
  ImportOptions options;
  options.owner = args.get_one("owner").value_or("admins");
  if (const std::optional<std::string> selector = args.get_one("selector")) {
    WICK_ASSIGN(const Selector parsed, parse_selector_arg(*selector));
    options.selector = label_selector_to_json(parsed);
  }
  options.precedence = args.get_i64("precedence").value_or(400);
  // The selector is read first, so when both options are bad the error names the selector, not the
  // prefix.
  WICK_ASSIGN(options.prefix, normalize_import_prefix(args.get_one("prefix").value_or("layers/imported")));
  return options;
}

ImportHosts import_hosts_of(const ImportOptions& options) {
  // Without a selector the record gets an empty object, not a null.
  return ImportHosts{options.owner, options.selector.value_or(Json::object())};
}

}  // namespace wick
