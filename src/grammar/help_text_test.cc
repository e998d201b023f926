/*
 * Pins the exact texts users see, from the shortest piece to the largest: the name of one
 * argument, the usage line of a command, then a whole help page. Each test builds a small command
 * tree in code and compares complete strings, so a change of spacing, brackets or order fails
 * here. No test reads the process environment, since the help text takes its variables from a
 * lookup passed in.
 */
#include "grammar/help_text.h"

#include <gtest/gtest.h>

#include "core/testing/variables.h"

namespace wick {
namespace {

// The placeholder comes from the id in upper case unless a value name is set, while the option's
// name comes from the id with dashes for underscores.
TEST(ArgDisplay, AsErrorsNameArguments) {
  EXPECT_EQ(arg_display(ArgDef::option("ca_cert")), "--ca-cert <CA_CERT>");
  EXPECT_EQ(arg_display(ArgDef::option("ca_cert").with_value_name("FILE")), "--ca-cert <FILE>");
  EXPECT_EQ(arg_display(ArgDef::flag("no_wait")), "--no-wait");
  EXPECT_EQ(arg_display(ArgDef::positional("name")), "<NAME>");
  EXPECT_EQ(arg_display(ArgDef::positional("paths").repeated()), "<PATHS>...");
  // with_long changes only the option's name: the id acting_as still gives the placeholder.
  EXPECT_EQ(arg_display(ArgDef::option("acting_as").with_long("as").values_up_to_next_option()), "--as <ACTING_AS>...");
  // A repeated option with one value per use shows one value.
  EXPECT_EQ(arg_display(ArgDef::option("kind").repeated()), "--kind <KIND>");
}

TEST(UsageLine, OptionsRequiredOptionsPositionalsAndSubcommands) {
  CommandDef root("wickctl");
  // The children accept this global flag too, which is why validate and agents show [OPTIONS]
  // without an option of their own.
  root.arg(ArgDef::flag("no_wait").make_global());
  CommandDef login("login");
  login.arg(ArgDef::option("server").make_required());
  CommandDef validate("validate");
  // Square brackets mark an optional positional; without make_required(false) the usage would show
  // <PATHS>...
  validate.arg(ArgDef::positional("paths").repeated().make_required(false));
  CommandDef agents("agents");
  agents.subcommand(CommandDef("summary"));
  CommandDef context("context");
  context.require_subcommand();
  // Only the root view is written out by hand; child() extends its name, giving "wickctl login".
  CommandView top{&root, "wickctl", {}, true};
  EXPECT_EQ(usage_line(top.child(login)), "wickctl login [OPTIONS] --server <SERVER>");
  EXPECT_EQ(usage_line(top.child(validate)), "wickctl validate [OPTIONS] [PATHS]...");
  EXPECT_EQ(usage_line(top.child(agents)), "wickctl agents [OPTIONS] [COMMAND]");
  EXPECT_EQ(usage_line(top.child(context)), "wickctl context [OPTIONS] <COMMAND>");
  // Help and version alone make no [OPTIONS].
  CommandDef bare("bare");
  EXPECT_EQ(usage_line(CommandView{&bare, "bare", {}, true}), "bare");
}

TEST(HelpText, SectionsAndArgumentDetails) {
  CommandDef root("prog", "Does things");
  root.version = "1";
  root.arg(
      ArgDef::option("output").with_short('o').one_of({"table", "json"}).with_default("table").with_help("Format"));
  // The true hides the value: the help names PROG_TOKEN but must not print "secret", whereas
  // PROG_CONTEXT below shows "prod".
  root.arg(ArgDef::option("token").with_help("The token").with_env("PROG_TOKEN", true));
  root.arg(ArgDef::option("context").with_env("PROG_CONTEXT"));
  root.arg(ArgDef::option("teams").values_up_to_next_option());
  root.arg(ArgDef::positional("name"));
  root.subcommand(CommandDef("run", "Run it"));
  // The values are the environment's the help is given.
  const EnvLookup env = variables({{"PROG_TOKEN", "secret"}, {"PROG_CONTEXT", "prod"}});
  EXPECT_EQ(help_text(CommandView{&root, "prog", {}, true}, env),
            "Does things\n"
            "\n"
            "Usage: prog [OPTIONS] <NAME> [COMMAND]\n"
            "\n"
            "Commands:\n"
            "  run   Run it\n"
            "  help  Print this message or the help of the given subcommand(s)\n"
            "\n"
            "Arguments:\n"
            "  <NAME>\n"
            "\n"
            "Options:\n"
            "  -o, --output <OUTPUT>    Format [default: table] [possible values: table, json]\n"
            "      --token <TOKEN>      The token [env: PROG_TOKEN]\n"
            "      --context <CONTEXT>  [env: PROG_CONTEXT=prod]\n"
            "      --teams <TEAMS>...\n"
            "  -h, --help               Print help\n"
            "  -V, --version            Print version\n");
}

}  // namespace
}  // namespace wick
