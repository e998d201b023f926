/*
 * Turns TOML text into a Config and back, and picks the server, token and CA file of one run from
 * it. Loading goes through a bounded read, a UTF-8 check, the parse, a depth check and then the
 * fields; the first failure ends it, and load_config puts the path in front. Saving builds the
 * whole text with config_text, which knows just the fields of Config, so keys that reading ignored
 * are gone after a load and a save. The resolve functions share chosen_context and let the
 * environment win over the context it finds.
 */
#include "cli/config.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include <toml++/toml.h>

#include "core/atomic_file.h"
#include "core/bounded_read.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/read_error_text.h"
#include "core/text.h"
#include "core/unicode.h"
#include "output/byte_stream.h"
#include "spec/toml_tree.h"

namespace wick {
namespace {

// The reader's wording for a value of the wrong type.
std::string unexpected_text(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string:
      return "string \"" + std::string(node.as_string()->get()) + "\"";
    case toml::node_type::integer:
      return "integer `" + std::to_string(node.as_integer()->get()) + "`";
    // A stream prints 1.5 as 1.5, where the classic std::to_string form would pad it to 1.500000.
    case toml::node_type::floating_point: {
      std::ostringstream out;
      out << node.as_floating_point()->get();
      return "floating point `" + out.str() + "`";
    }
    case toml::node_type::boolean:
      return node.as_boolean()->get() ? "boolean `true`" : "boolean `false`";
    case toml::node_type::array:
      return "sequence";
    case toml::node_type::table:
      return "map";
    // Dates, times and date-times share this one word.
    default:
      return "datetime";
  }
}

Error invalid_type(const toml::node& node, std::string_view expected) {
  return invalid_type_error(unexpected_text(node), expected);
}

Result<std::string> read_string(const toml::node& node) {
  if (const auto* s = node.as_string()) return s->get();
  return invalid_type(node, "a string");
}

// A path setting: text without NUL, which would cut the path short where
// the system reads it.
Result<std::filesystem::path> read_path(const toml::node& node) {
  if (!node.is_string()) return invalid_type(node, "path string");
  const std::string& text = node.as_string()->get();
  if (text.find('\0') != std::string::npos) return Error("path contains a NUL character");
  return std::filesystem::path(text);
}

Result<Ctx> read_ctx_table(const toml::table& table) {
  Ctx ctx;
  // Presence is tracked apart from the values, because an empty string is accepted as a server or
  // token.
  bool has_server = false;
  bool has_token = false;
  // Keys other than these three are ignored.
  if (const toml::node* n = table.get("server")) {
    WICK_ASSIGN(ctx.server, read_string(*n));
    has_server = true;
  }
  if (const toml::node* n = table.get("token")) {
    WICK_ASSIGN(ctx.token, read_string(*n));
    has_token = true;
  }
  if (const toml::node* n = table.get("ca_cert")) {
    WICK_ASSIGN(ctx.ca_cert, read_path(*n));
  }
  // Checked after the values are read: a token of the wrong type is reported before a missing
  // server, and with both missing the server is named.
  if (!has_server) return missing_field_error("server");
  if (!has_token) return missing_field_error("token");
  return ctx;
}

// A context written as an array of its values in field order.
Result<Ctx> read_ctx_array(const toml::array& array) {
  constexpr std::string_view kExpected = "struct Ctx with 3 elements";
  // The CA file may be left out, so two and three values are accepted. One value gives "invalid
  // length 1, expected struct Ctx with 3 elements", four give "invalid length 4, expected 3
  // elements in sequence". The checks also keep the get calls below inside the array.
  if (array.size() < 2) {
    return Error("invalid length " + std::to_string(array.size()) + ", expected " + std::string(kExpected));
  }
  if (array.size() > 3) {
    return Error("invalid length " + std::to_string(array.size()) + ", expected 3 elements in sequence");
  }
  Ctx ctx;
  WICK_ASSIGN(ctx.server, read_string(*array.get(0)));
  WICK_ASSIGN(ctx.token, read_string(*array.get(1)));
  if (array.size() == 3) {
    WICK_ASSIGN(ctx.ca_cert, read_path(*array.get(2)));
  }
  return ctx;
}

Result<Ctx> read_ctx(const toml::node& node) {
  if (const auto* t = node.as_table()) return read_ctx_table(*t);
  if (const auto* a = node.as_array()) return read_ctx_array(*a);
  return invalid_type(node, "struct Ctx");
}

// Whether tables and arrays nest deeper than the bound, walked without
// recursion: a dotted key of many segments nests one level per segment.
bool nests_too_deep(const toml::table& root) {
  // The root is at depth 0 and each child one deeper, plain values included. A dotted key of 32
  // segments puts its value at depth 32, which passes; 33 segments put it at 33, which does not.
  std::vector<std::pair<const toml::node*, int>> pending{{&root, 0}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (depth > kConfigDepthLimit) return true;
    if (const auto* table = node->as_table()) {
      for (const auto& [key, child] : *table) pending.emplace_back(&child, depth + 1);
    } else if (const auto* array = node->as_array()) {
      for (const auto& child : *array) pending.emplace_back(&child, depth + 1);
    }
  }
  return false;
}

// Passes over unknown top-level keys and stops at the first bad value, so a partly filled Config
// never gets out. Whether `current` names a stored context is not checked here; chosen_context
// handles a name that is not there.
Result<Config> read_config(const toml::table& root) {
  Config config;
  if (const toml::node* n = root.get("current")) {
    WICK_ASSIGN(std::string current, read_string(*n));
    config.current = std::move(current);
  }
  if (const toml::node* n = root.get("contexts")) {
    const auto* table = n->as_table();
    if (!table) return invalid_type(*n, "a map");
    for (const auto& [key, value] : *table) {
      WICK_ASSIGN(Ctx ctx, read_ctx(value));
      config.contexts.emplace(std::string(key.str()), std::move(ctx));
    }
  }
  return config;
}

// Decides whether a name can stand in a header unquoted. An empty name cannot, nor can one with a
// dot: acme.example left bare would be read as a table example inside a table acme.
bool is_bare_key(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    bool ok = is_ascii_alnum(c) || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// A TOML basic string. Its escapes are JSON's, except that TOML also
// forbids a raw DEL.
std::string toml_string(std::string_view text) {
  std::string json = json_string_literal(text);
  std::string out;
  // Going byte by byte is sound for UTF-8 text, since 0x7f does not occur inside a multi-byte
  // character.
  for (char c : json) {
    if (c == '\x7f') {
      out += "\\u007F";
    } else {
      out += c;
    }
  }
  return out;
}

std::string toml_key(std::string_view key) { return is_bare_key(key) ? std::string(key) : toml_string(key); }

// Sets `missing` for ENOENT alone, so that the caller can tell an absent file from one that exists
// but cannot be opened, or from a path that runs through a regular file.
Result<std::string> read_file(const std::filesystem::path& path, bool& missing) {
  missing = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT;
    return system_error(errno);
  }
  FdReader reader(fd);
  // The limit applies to the read itself, so an endless source such as /dev/zero ends in an error
  // too. The result is kept until after the close, which therefore runs on failure as well.
  auto text = read_to_end(reader, kConfigFileLimit);
  ::close(fd);
  return text;
}

}  // namespace

Result<Config> parse_config(std::string_view text) {
  // Text may reach this function without load_config's bounded read, so the size is checked again;
  // exactly the limit still passes.
  if (text.size() > kConfigFileLimit) return Error(FileTooLarge(kConfigFileLimit));
  // Parsed on a stack sized for the text: a key of tens of thousands of
  // dotted segments is parsed one level per segment.
  std::optional<Result<Config>> config;
  visit_parsed_toml(
      text,
      [&](const toml::table& root) {
        // Covers the whole tree, ignored keys included, and comes first, so too much nesting is
        // reported ahead of a bad field.
        if (nests_too_deep(root)) {
          config.emplace(Error("nesting deeper than " + std::to_string(kConfigDepthLimit) + " levels"));
        } else {
          config.emplace(read_config(root));
        }
      },
      [&](const TomlSyntaxError& syntax) {
        // Positions count from 1, so a line of 0 means there is none to name.
        if (syntax.begin.line == 0) {
          config.emplace(Error("TOML parse error: " + syntax.description));
          return;
        }
        config.emplace(Error("TOML parse error at line " + std::to_string(syntax.begin.line) + ", column " +
                             std::to_string(syntax.begin.column) + ": " + syntax.description));
      });
  // Relies on one of the two callbacks having run, as each path through them fills `config`. The
  // result holds its own copies of the strings, so it does not need the parsed tree any more.
  return std::move(*config);
}

Result<Config> load_config(const std::filesystem::path& path, const std::filesystem::path& cwd) {
  bool missing = false;
  auto text = read_file(located_in(cwd, path), missing);
  // Must come before the general error below, which would turn a first run without a file into a
  // failure.
  if (!text && missing) return Config{};
  if (!text) return std::move(text).error().context("reading " + path.string());
  // Checked ahead of the parse, so that bad bytes get this message and not a syntax error.
  if (!is_valid_utf8(*text)) {
    return Error("stream did not contain valid UTF-8").context("reading " + path.string());
  }
  auto config = parse_config(*text);
  if (!config) return std::move(config).error().context("reading " + path.string());
  return config;
}

Result<std::string> config_text(const Config& config) {
  std::string out;
  // `current` has to precede the first header, since a key written after [contexts.a] would belong
  // to that table.
  if (config.current) out += "current = " + toml_string(*config.current) + "\n";
  for (const auto& [name, ctx] : config.contexts) {
    // Separates the blocks with an empty line, but puts none at the top when `current` is unset.
    if (!out.empty()) out += "\n";
    out += "[contexts." + toml_key(name) + "]\n";
    out += "server = " + toml_string(ctx.server) + "\n";
    out += "token = " + toml_string(ctx.token) + "\n";
    if (ctx.ca_cert) {
      const std::string& path = ctx.ca_cert->native();
      // A path is plain bytes to the system while TOML text must be UTF-8, so such a path cannot
      // be written down.
      if (!is_valid_utf8(path)) return Error("path contains invalid UTF-8 characters");
      out += "ca_cert = " + toml_string(path) + "\n";
    }
  }
  return out;
}

Status save_config(const Config& config, const std::filesystem::path& path, const std::filesystem::path& cwd) {
  // The text is complete before the file is touched, so a path that cannot be written as TOML
  // leaves the old file as it was.
  WICK_ASSIGN(std::string text, config_text(config));
  // Messages name the file as the user gave it.
  return write_private_file(located_in(cwd, path), text, 0600, path);
}

Status save_config(const Config& config, const Environment& env, const std::filesystem::path& cwd) {
  if (!env.config_path_writable) return Error("no configuration location: set HOME or WICKCTL_CONFIG");
  return save_config(config, env.config_path, cwd);
}

void insert_context(Config& config, std::string name, Ctx ctx) {
  // The name is copied here and moved on the next line; in the other order the context would be
  // stored under a moved-from name.
  config.contexts.insert_or_assign(name, std::move(ctx));
  config.current = std::move(name);
}

// The name may come from WICKCTL_CONTEXT, which need not be UTF-8.
Error no_context_error(std::string_view name) {
  return Error("no context " + (is_valid_utf8(name) ? std::string(name) : quoted(name)));
}

namespace {

// The context of the run: the explicit name, else the current one.
const Ctx* chosen_context(const Config& config, const std::optional<std::string>& explicit_name) {
  // An explicit name that is not found gives null and does not fall back to the current one. The
  // pointer returned leads into `config` and is good only while that entry stays in the map.
  const std::optional<std::string>& name = explicit_name ? explicit_name : config.current;
  if (!name) return nullptr;
  auto it = config.contexts.find(*name);
  return it == config.contexts.end() ? nullptr : &it->second;
}

}  // namespace

std::optional<std::filesystem::path> resolve_ca_cert(const Config& config,
                                                     const std::optional<std::string>& context_name,
                                                     const Environment& env) {
  // An unknown explicit name ends in nullopt here; resolve_server_and_token is the one that
  // reports it.
  if (env.ca_cert) return env.ca_cert;
  if (const Ctx* ctx = chosen_context(config, context_name)) return ctx->ca_cert;
  return std::nullopt;
}

Result<ServerAndToken> resolve_server_and_token(const Config& config, const std::optional<std::string>& context_name,
                                                const Environment& env) {
  const Ctx* ctx = chosen_context(config, context_name);
  // Comes before the environment is looked at, so a mistyped name fails even when the environment
  // supplies both values. A `current` that names no stored context is not an error and counts as
  // no context.
  if (context_name && !ctx) return no_context_error(*context_name);
  ServerAndToken out;
  // Each field is chosen on its own: with just a token in the environment, the server still comes
  // from the context.
  out.server = env.server ? env.server : ctx ? std::optional(ctx->server) : std::nullopt;
  out.token = env.token ? env.token : ctx ? std::optional(ctx->token) : std::nullopt;
  return out;
}

}  // namespace wick
