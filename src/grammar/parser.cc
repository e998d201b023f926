/*
 * Parses a command line from left to right into a stack of levels, one for each command entered,
 * with the innermost at the back. Each token goes to the long option, short option or word
 * handler, which stores values in the level that declares the argument or pushes a level for a
 * subcommand. Once all tokens are read, the levels are completed from the environment and
 * defaults, validated and folded into their parents from the innermost outwards. Help and version
 * requests travel the same way as refusals, as a ParseError that ends the parse at once.
 */
#include "grammar/parser.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <optional>

#include "core/text.h"
#include "core/unicode.h"
#include "grammar/help_text.h"

namespace wick {

// Scores likeness from 0 to 1. Equal characters match only within a window of positions, and
// matched characters in a different order cost half a point each. For "tabel" and "table" the
// window is 5 / 2 - 1 = 1, all 5 characters match and 2 are out of order, so the score is (1 + 1 +
// (5 - 1) / 5) / 3, about 0.93.
double jaro_similarity(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return 1.0;
  if (a.empty() || b.empty()) return 0.0;
  std::size_t window = std::max(a.size(), b.size()) / 2;
  // The sizes are unsigned, so a window of 0, from two one-character words, must not be
  // decremented.
  window = window > 0 ? window - 1 : 0;
  std::vector<bool> a_match(a.size()), b_match(b.size());
  std::size_t matches = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The same guard against wrapping below zero: near the start of a the window is cut off at
    // position 0.
    std::size_t lo = i > window ? i - window : 0;
    std::size_t hi = std::min(b.size(), i + window + 1);
    for (std::size_t j = lo; j < hi; ++j) {
      if (!b_match[j] && a[i] == b[j]) {
        a_match[i] = b_match[j] = true;
        ++matches;
        break;
      }
    }
  }
  if (matches == 0) return 0.0;
  std::size_t transpositions = 0;
  // Each match marked one character on both sides, so the marks are equal in number and j finds a
  // partner before it runs off b_match.
  for (std::size_t i = 0, j = 0; i < a.size(); ++i) {
    if (!a_match[i]) continue;
    while (!b_match[j]) ++j;
    if (a[i] != b[j]) ++transpositions;
    ++j;
  }
  double m = static_cast<double>(matches);
  return (m / a.size() + m / b.size() + (m - transpositions / 2.0) / m) / 3.0;
}

namespace {

constexpr double kTipThreshold = 0.7;

// The score must exceed the threshold, so a candidate at exactly 0.7 is not offered, and on equal
// scores the earlier candidate stays.
std::optional<std::string> closest(std::string_view word, const std::vector<std::string>& candidates) {
  std::optional<std::string> best;
  double best_score = kTipThreshold;
  for (const std::string& c : candidates) {
    double score = jaro_similarity(word, c);
    if (score > best_score) {
      best_score = score;
      best = c;
    }
  }
  return best;
}

// True for "-5" but not for "-", "-1.5" or "-5x".
bool is_negative_number(std::string_view token) {
  return token.size() > 1 && token[0] == '-' &&
         std::all_of(token.begin() + 1, token.end(), [](char c) { return is_ascii_digit(c); });
}

bool takes_negative_numbers(const ArgDef& a) { return a.type == ValueType::kInteger && a.range.min < 0; }

// One command level of the command line being parsed.
struct Level {
  CommandView view;
  Matches matches;
  // Arguments given while this command was the innermost one.
  int explicit_count = 0;
  // Index among the command's positionals alone, not among all its arguments. It stays put on a
  // positional that collects several values.
  std::size_t next_positional = 0;
  bool has_subcommand = false;
};

// Where a visible argument's values are stored: the declaring level.
struct Visible {
  const ArgDef* arg;
  std::size_t level;
};

class Parser {
 public:
  // Keeps references to the arguments and the lookup, so both must outlive the parser.
  Parser(const CommandDef& root, const std::vector<std::string>& args, const EnvLookup& env) : args_(args), env_(env) {
    levels_.push_back(Level{CommandView{&root, root.name, {}, true}, {}, 0, 0, false});
  }

  Result<Matches> run();

 private:
  // levels_ is never empty: the constructor pushes the root and run() pops only while more than
  // one level is left. The reference dies when a level is pushed or popped.
  Level& current() { return levels_.back(); }

  // The usage line is that of the innermost command, so a level must still be on the stack when
  // its error is made.
  Error failure(ParseErrorKind kind, const std::string& message, const std::vector<std::string>& tips = {},
                bool with_usage = true) {
    std::string text = "error: " + message + "\n";
    for (const std::string& tip : tips) text += "\n  tip: " + tip + "\n";
    if (with_usage) text += "\nUsage: " + usage_line(current().view) + "\n";
    text += "\nFor more information, try '--help'.\n";
    return Error(ParseError(kind, std::move(text)));
  }

  Error help_request(const CommandView& view) {
    return Error(ParseError(ParseErrorKind::kHelp, help_text(view, env_)));
  }

  // The returned level is the declaring one, so a global option written after a subcommand is
  // still stored with the command that declares it.
  std::optional<Visible> find(auto&& pred) {
    // The innermost command's own arguments first, then the globals of the
    // commands above it, nearest first.
    for (std::size_t l = levels_.size(); l-- > 0;) {
      for (const ArgDef& a : levels_[l].view.cmd->args) {
        if ((l + 1 == levels_.size() || a.global) && pred(a)) return Visible{&a, l};
      }
    }
    return std::nullopt;
  }

  // A negative number stands for a value only where the next positional
  // takes negative numbers; anywhere else it is read as short options.
  bool is_negative_positional(const std::string& token) {
    // With an integer positional next whose minimum is below zero, "-5" goes on to word();
    // otherwise it is read as the short option 5.
    if (!is_negative_number(token)) return false;
    const Level& level = current();
    std::size_t index = 0;
    for (const ArgDef& a : level.view.cmd->args) {
      if (!a.is_positional()) continue;
      if (index++ == level.next_positional) return takes_negative_numbers(a);
    }
    return false;
  }

  // Candidates for the tip on an unknown option. They follow the visibility rule of find(), and
  // --version is added only at the root, where long_option() accepts it.
  std::vector<std::string> visible_longs() {
    std::vector<std::string> out;
    for (std::size_t l = 0; l < levels_.size(); ++l) {
      for (const ArgDef& a : levels_[l].view.cmd->args) {
        if ((l + 1 == levels_.size() || a.global) && a.long_name) out.push_back("--" + *a.long_name);
      }
    }
    out.push_back("--help");
    if (levels_.size() == 1) out.push_back("--version");
    return out;
  }

  Status check_value(const ArgDef& a, const std::string& value);
  Status store(const Visible& v, std::optional<std::string> value);
  Status add_value(const ArgDef& a, std::size_t level, std::string value);
  bool next_is_value_of(const ArgDef& a) const;
  Status take_option_value(const Visible& v, std::optional<std::string> attached);
  Status long_option(const std::string& token);
  Status short_options(const std::string& token);
  Status word(const std::string& token, bool trailing);
  Status help_subcommand();
  Status refuse_subcommand_after_args(const Level& level, const CommandDef& sub);
  Status fill_from_environment_and_defaults(Level& level);
  Status validate(Level& level);
  const CommandDef& built(const CommandDef& sub);

  const std::vector<std::string>& args_;
  const EnvLookup& env_;
  // The commands built from stand-ins on the way down; a deque keeps the
  // views into them valid.
  std::deque<CommandDef> built_;
  // Index of the first unread argument; while a token is handled it already points past that
  // token.
  std::size_t next_ = 0;
  std::vector<Level> levels_;
};

// Text passes unchecked, even when empty. Every other type needs a value; an enum value must equal
// one of the possible values exactly, and an integer must be plain digits within its range.
Status Parser::check_value(const ArgDef& a, const std::string& value) {
  if (a.type == ValueType::kText) return {};
  if (value.empty()) {
    std::string message = "a value is required for '" + arg_display(a) + "' but none was supplied";
    if (!a.possible_values.empty()) message += "\n  [possible values: " + joined(a.possible_values, ", ") + "]";
    return failure(ParseErrorKind::kEmptyValue, message);
  }
  if (a.type == ValueType::kEnum) {
    if (std::find(a.possible_values.begin(), a.possible_values.end(), value) != a.possible_values.end()) {
      return {};
    }
    std::string message = "invalid value '" + value + "' for '" + arg_display(a) +
                          "'\n  [possible values: " + joined(a.possible_values, ", ") + "]";
    std::vector<std::string> tips;
    if (auto near = closest(value, a.possible_values)) tips.push_back("a similar value exists: '" + *near + "'");
    return failure(ParseErrorKind::kInvalidValue, message, tips);
  }
  if (a.type == ValueType::kInteger) {
    std::string_view digits = value;
    bool negative = false;
    // A sign is taken off only where the range goes below zero. With a minimum of 0 even "+5" is
    // refused as an invalid digit.
    if (a.range.min < 0 && (digits.front() == '-' || digits.front() == '+')) {
      negative = digits.front() == '-';
      digits.remove_prefix(1);
    }
    auto refuse = [&](const std::string& why) {
      return failure(ParseErrorKind::kInvalidValue,
                     "invalid value '" + value + "' for '" + arg_display(a) + "': " + why);
    };
    // A lone "-" has no digits left after its sign and is refused here.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return is_ascii_digit(c); })) {
      return refuse("invalid digit found in string");
    }
    std::uint64_t magnitude = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // A number too large for 64 bits makes from_chars fail, so it is reported as out of range and
    // not as a bad digit. For a range of 0 to 255, "300" gives "300 is not in 0..=255".
    bool in_range = ec == std::errc() && ptr == digits.data() + digits.size();
    if (in_range) {
      // Adding 1 before negating avoids overflow, as the lowest signed value has no positive
      // counterpart. A minimum of -128 gives 127 + 1 = 128, so "-128" passes and "-129" does not.
      // On the other side, a minimum below zero must not be cast to unsigned, where it would
      // become huge and refuse everything.
      in_range = negative ? magnitude <= static_cast<std::uint64_t>(-(a.range.min + 1)) + 1
                          : magnitude <= a.range.max &&
                                (a.range.min <= 0 || magnitude >= static_cast<std::uint64_t>(a.range.min));
    }
    if (!in_range) {
      return refuse(value + " is not in " + std::to_string(a.range.min) + ".." + "=" + std::to_string(a.range.max));
    }
  }
  return {};
}

// Records one use of an argument. Callers must pass a value unless the argument is a flag, since
// it is dereferenced below.
Status Parser::store(const Visible& v, std::optional<std::string> value) {
  const ArgDef& a = *v.arg;
  // A new slot starts with the command line as its source, which is what makes given() true for it
  // later.
  Matches::Values& slot = levels_[v.level].matches.slot(a.id);
  bool seen = !slot.values.empty();
  if (seen && a.action != ArgAction::kAppend) {
    return failure(ParseErrorKind::kUsedMultipleTimes,
                   "the argument '" + arg_display(a) + "' cannot be used multiple times");
  }
  // Counted for the innermost command even when the value belongs to a level above, because
  // help_when_no_arguments asks whether anything was typed after that command.
  ++current().explicit_count;
  if (a.action == ArgAction::kSetTrue) {
    slot.values = {"true"};
    return {};
  }
  return add_value(a, v.level, std::move(*value));
}

// One more value of an argument already counted as given.
Status Parser::add_value(const ArgDef& a, std::size_t level, std::string value) {
  // The check for repeated use is in store(), so the further values of one use can be added here
  // without being refused.
  Matches::Values& slot = levels_[level].matches.slot(a.id);
  std::vector<std::string> pieces;
  if (a.value_delimiter) {
    std::string piece;
    // With "," as delimiter, "a,,b" gives "a", "" and "b", and "a," gives "a" and "". Empty pieces
    // are kept and left to check_value(), which lets them through only for text.
    for (char c : value) {
      if (c == *a.value_delimiter) {
        pieces.push_back(std::move(piece));
        // A moved-from string holds an unspecified value, so it must be cleared before it is
        // filled again.
        piece.clear();
      } else {
        piece.push_back(c);
      }
    }
    pieces.push_back(std::move(piece));
  } else {
    pieces.push_back(std::move(value));
  }
  for (std::string& p : pieces) {
    WICK_TRY(check_value(a, p));
    slot.values.push_back(std::move(p));
  }
  return {};
}

// A lone "-" counts as a value. Anything longer that starts with a dash does not, unless the
// argument allows hyphens or accepts negative numbers and the token is one.
bool Parser::next_is_value_of(const ArgDef& a) const {
  if (next_ >= args_.size()) return false;
  const std::string& next = args_[next_];
  const bool looks_like_option = next.size() > 1 && next[0] == '-' && !a.allow_hyphen_values &&
                                 !(takes_negative_numbers(a) && is_negative_number(next));
  return !looks_like_option;
}

Status Parser::take_option_value(const Visible& v, std::optional<std::string> attached) {
  // An attached value counts even when empty: "--name=" does not go on to take the next argument.
  const bool separate = !attached;
  if (separate && next_is_value_of(*v.arg)) attached = args_[next_++];
  if (!attached) {
    std::string message = "a value is required for '" + arg_display(*v.arg) + "' but none was supplied";
    if (!v.arg->possible_values.empty()) {
      message += "\n  [possible values: " + joined(v.arg->possible_values, ", ") + "]";
    }
    return failure(ParseErrorKind::kEmptyValue, message);
  }
  WICK_TRY(store(v, std::move(attached)));
  // Only the separate form collects more values: after "--teams a b" both belong to the option,
  // after "--teams=a b" the b is handled as a word.
  if (!separate || !v.arg->values_to_next_option) return {};
  // "--" is not a value either: it ends the options.
  while (next_is_value_of(*v.arg) && args_[next_] != "--") WICK_TRY(add_value(*v.arg, v.level, args_[next_++]));
  return {};
}

Status Parser::long_option(const std::string& token) {
  std::string name = token.substr(2);
  std::optional<std::string> attached;
  // Split at the first "=", so "--set=a=b" keeps "a=b" as its value.
  if (auto eq = name.find('='); eq != std::string::npos) {
    attached = name.substr(eq + 1);
    name.resize(eq);
  }
  // Tested before the lookup, so help works at every level. Version is special only at the root;
  // below it the name is looked up like any other.
  if (name == "help") return help_request(current().view);
  if (name == "version" && levels_.size() == 1) {
    return Error(
        ParseError(ParseErrorKind::kVersion, current().view.cmd->name + " " + current().view.cmd->version + "\n"));
  }
  auto v = find([&](const ArgDef& a) { return a.long_name == name; });
  if (!v) {
    std::vector<std::string> tips;
    if (auto near = closest("--" + name, visible_longs())) tips.push_back("a similar argument exists: '" + *near + "'");
    return failure(ParseErrorKind::kUnknownArgument, "unexpected argument '--" + name + "' found", tips);
  }
  if (!v->arg->takes_value()) {
    if (attached) {
      return failure(ParseErrorKind::kTooManyValues, "unexpected value '" + *attached + "' for '" +
                                                         arg_display(*v->arg) + "' found; no more were expected");
    }
    return store(*v, std::nullopt);
  }
  return take_option_value(*v, std::move(attached));
}

// Reads a cluster letter by letter. Flags may be followed by more letters, but the first option
// that takes a value uses up the rest: with a flag v and an option o, "-vojson" and "-vo=json"
// both set v and give o "json".
Status Parser::short_options(const std::string& token) {
  for (std::size_t j = 1; j < token.size(); ++j) {
    char c = token[j];
    if (c == 'h') return help_request(current().view);
    if (c == 'V' && levels_.size() == 1) {
      return Error(
          ParseError(ParseErrorKind::kVersion, current().view.cmd->name + " " + current().view.cmd->version + "\n"));
    }
    auto v = find([&](const ArgDef& a) { return a.short_name == c; });
    if (!v) {
      return failure(ParseErrorKind::kUnknownArgument, std::string("unexpected argument '-") + c + "' found");
    }
    if (!v->arg->takes_value()) {
      WICK_TRY(store(*v, std::nullopt));
      continue;
    }
    std::optional<std::string> attached;
    // The test also keeps rest from being empty, so rest[0] exists. When the letter is the last of
    // the token, the value comes from the next argument.
    if (j + 1 < token.size()) {
      std::string rest = token.substr(j + 1);
      attached = rest[0] == '=' ? rest.substr(1) : rest;
    }
    return take_option_value(*v, std::move(attached));
  }
  return {};
}

// The `help` subcommand itself, so that `help help` can show its help.
const CommandDef& help_command() {
  // Built once and kept for the whole run of the program, because views hold a pointer to it.
  static const CommandDef help = [] {
    CommandDef c("help", std::string(kHelpCommandAbout));
    c.arg(ArgDef::positional("command").repeated().make_required(false).with_help("Print help for the subcommand(s)"));
    return c;
  }();
  return help;
}

// Takes all remaining arguments as a path of subcommand names, so "help context use" shows the
// help of "context use". It ends in an error result in every case, either the help request or an
// unknown name, so the parse never resumes after it.
Status Parser::help_subcommand() {
  CommandView view = current().view;
  while (next_ < args_.size()) {
    const std::string& name = args_[next_++];
    const CommandDef* sub = view.cmd->find_subcommand(name);
    if (!sub && name == "help" && view.has_subcommands()) sub = &help_command();
    if (!sub) {
      return failure(ParseErrorKind::kInvalidSubcommand, "unrecognized subcommand '" + name + "'");
    }
    view = view.child(built(*sub));
  }
  return help_request(view);
}

const CommandDef& Parser::built(const CommandDef& sub) {
  if (!sub.build) return sub;
  return built_.emplace_back(sub.build(sub.name));
}

// Handles a token that is not an option. Subcommand names win over positionals, unless a "--" came
// before, after which every token is a positional value.
Status Parser::word(const std::string& token, bool trailing) {
  Level& level = current();
  const CommandDef& cmd = *level.view.cmd;
  std::vector<const ArgDef*> positionals;
  for (const ArgDef& a : cmd.args) {
    if (a.is_positional()) positionals.push_back(&a);
  }
  if (!trailing && level.view.has_subcommands()) {
    if (token == "help") return help_subcommand();
    if (const CommandDef* sub = cmd.find_subcommand(token)) {
      if (cmd.args_conflict_with_subcommands) WICK_TRY(refuse_subcommand_after_args(level, *sub));
      // Must be set before the push, which may move the levels and leave the reference dangling.
      level.has_subcommand = true;
      levels_.push_back(Level{level.view.child(built(*sub)), {}, 0, 0, false});
      return {};
    }
    // Without positionals the word can only be a wrong subcommand name. With them it falls through
    // and is taken as a value.
    if (positionals.empty()) {
      std::vector<std::string> names;
      for (const CommandDef& s : cmd.subcommands) names.push_back(s.name);
      names.push_back("help");
      std::vector<std::string> tips;
      if (auto near = closest(token, names)) tips.push_back("a similar subcommand exists: '" + *near + "'");
      return failure(ParseErrorKind::kInvalidSubcommand, "unrecognized subcommand '" + token + "'", tips);
    }
  }
  if (level.next_positional >= positionals.size()) {
    return failure(ParseErrorKind::kUnknownArgument, "unexpected argument '" + token + "' found");
  }
  const ArgDef* a = positionals[level.next_positional];
  // An appending positional stays the current one and so receives every further word: "a b c" all
  // go to the same slot.
  if (a->action != ArgAction::kAppend) ++level.next_positional;
  return store(Visible{a, levels_.size() - 1}, token);
}

Status Parser::refuse_subcommand_after_args(const Level& level, const CommandDef& sub) {
  for (const ArgDef& a : level.view.cmd->args) {
    // Runs before any filling from the environment. Globals are exempt because the subcommand
    // accepts them as well.
    if (!a.global && level.matches.given(a.id)) {
      return failure(ParseErrorKind::kArgumentConflict,
                     "the subcommand '" + sub.name + "' cannot be used with '" + arg_display(a) + "'");
    }
  }
  return {};
}

// The order of preference is command line, environment, default, and "false" for a flag. An
// argument with none of these stays absent, so contains() is false for it. This has to run before
// validate(), which accepts a filled value for a required argument.
Status Parser::fill_from_environment_and_defaults(Level& level) {
  for (const ArgDef& a : level.view.cmd->args) {
    if (level.matches.contains(a.id)) continue;
    std::optional<std::string> value = a.env ? env_(a.env->c_str()) : std::nullopt;
    ValueSource source = ValueSource::kEnvironment;
    if (value) {
      // A bad value in a variable is an error; it does not fall back to the default.
      if (a.takes_value()) WICK_TRY(check_value(a, *value));
    } else if (a.default_value) {
      value = a.default_value;
      source = ValueSource::kDefault;
    } else if (a.action == ArgAction::kSetTrue) {
      value = "false";
      source = ValueSource::kDefault;
    }
    if (value) level.matches.slot(a.id) = Matches::Values{{std::move(*value)}, source};
  }
  return {};
}

// Two tests run through these rules: given() looks at the command line only, contains() also
// accepts environment and default values. Conflicts use given(), so a default never clashes with
// an option the user typed.
Status Parser::validate(Level& level) {
  const CommandDef& cmd = *level.view.cmd;
  // Comes before the subcommand check, so a bare command shows its full help and not the shorter
  // error about a missing subcommand.
  if (!level.has_subcommand && cmd.help_when_no_arguments && level.explicit_count == 0) {
    return Error(ParseError(ParseErrorKind::kHelpForMissingArguments, help_text(level.view, env_)));
  }
  if (!level.has_subcommand && cmd.subcommand_required) {
    std::vector<std::string> names;
    for (const CommandDef& s : cmd.subcommands) names.push_back(s.name);
    names.push_back("help");
    return failure(ParseErrorKind::kMissingSubcommand, "'" + level.view.bin_name +
                                                           "' requires a subcommand but one was not provided\n" +
                                                           "  [subcommands: " + joined(names, ", ") + "]");
  }
  for (const ArgDef& a : cmd.args) {
    if (!level.matches.given(a.id)) continue;
    for (const std::string& other : a.conflicts_with) {
      // An id that is not an argument of this command gives null and is skipped.
      const ArgDef* b = cmd.find_arg(other);
      if (b && level.matches.given(other)) {
        return failure(ParseErrorKind::kArgumentConflict,
                       "the argument '" + arg_display(a) + "' cannot be used with '" + arg_display(*b) + "'");
      }
    }
  }
  // At most one argument of a group may be given: the first one found is remembered and a second
  // one is refused, naming both.
  for (const ArgGroup& g : cmd.groups) {
    const ArgDef* first = nullptr;
    for (const std::string& id : g.args) {
      if (!level.matches.given(id)) continue;
      const ArgDef* a = cmd.find_arg(id);
      if (!first) {
        first = a;
        continue;
      }
      return failure(ParseErrorKind::kArgumentConflict,
                     "the argument '" + arg_display(*first) + "' cannot be used with '" + arg_display(*a) + "'");
    }
  }
  std::vector<std::string> missing;
  // Collects every missing argument for a single error. One that is both required itself and
  // required by another is listed once.
  auto add_missing = [&](const ArgDef& a) {
    std::string shown = arg_display(a);
    if (std::find(missing.begin(), missing.end(), shown) == missing.end()) missing.push_back(shown);
  };
  auto waived = [&](const ArgDef& a) {
    return std::any_of(a.required_unless.begin(), a.required_unless.end(),
                       [&](const std::string& id) { return level.matches.given(id); });
  };
  // Arguments of a command that has taken a subcommand in their place are
  // not asked for.
  bool replaced_by_subcommand = level.has_subcommand && cmd.args_conflict_with_subcommands;
  for (const ArgDef& a : cmd.args) {
    if (a.required && !replaced_by_subcommand && !level.matches.contains(a.id) && !waived(a)) add_missing(a);
  }
  // The demand arises only from an argument typed by the user, but a variable or default can
  // satisfy it.
  for (const ArgDef& a : cmd.args) {
    if (!level.matches.given(a.id)) continue;
    for (const std::string& id : a.requires_args) {
      const ArgDef* b = cmd.find_arg(id);
      if (b && !level.matches.contains(id)) add_missing(*b);
    }
  }
  if (!missing.empty()) {
    std::string message = "the following required arguments were not provided:";
    for (const std::string& m : missing) message += "\n  " + m;
    return failure(ParseErrorKind::kMissingRequiredArgument, message);
  }
  return {};
}

Result<Matches> Parser::run() {
  // All arguments are checked before any is parsed, so an invalid one is refused even when it
  // follows --help.
  for (const std::string& a : args_) {
    if (!is_valid_utf8(a)) {
      return failure(ParseErrorKind::kInvalidUtf8, "invalid UTF-8 was detected in one or more arguments");
    }
  }
  bool trailing = false;
  while (next_ < args_.size()) {
    const std::string& token = args_[next_++];
    if (!trailing && token == "--") {
      trailing = true;
    } else if (!trailing && token.starts_with("--")) {
      WICK_TRY(long_option(token));
    } else if (!trailing && token.size() > 1 && token[0] == '-' && !is_negative_positional(token)) {
      WICK_TRY(short_options(token));
    } else {
      WICK_TRY(word(token, trailing));
    }
  }
  // The innermost command is checked first, as the error names it.
  while (levels_.size() > 1) {
    WICK_TRY(fill_from_environment_and_defaults(current()));
    WICK_TRY(validate(current()));
    // The child is moved out and popped first, so that current() is its parent when the result is
    // attached.
    Level inner = std::move(levels_.back());
    levels_.pop_back();
    current().matches.set_subcommand(inner.view.cmd->name, std::move(inner.matches));
  }
  // The root comes last, when global options written after a subcommand have long been stored in
  // it.
  WICK_TRY(fill_from_environment_and_defaults(current()));
  WICK_TRY(validate(current()));
  return std::move(current().matches);
}

}  // namespace

// The first element is parsed like the rest, so args must not include the program's own name.
Result<Matches> parse_command_line(const CommandDef& root, const std::vector<std::string>& args, const EnvLookup& env) {
  return Parser(root, args, env).run();
}

}  // namespace wick
