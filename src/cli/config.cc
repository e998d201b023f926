#include "cli/config.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include <toml++/toml.h>

#include "core/private_file.h"
#include "core/json_text.h"
#include "core/read_error_text.h"
#include "core/unicode.h"
#include "output/byte_stream.h"

namespace wick {
namespace {

// The reader's wording for a value of the wrong type.
std::string unexpected_text(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string:
      return "string \"" + std::string(node.as_string()->get()) + "\"";
    case toml::node_type::integer:
      return "integer `" + std::to_string(node.as_integer()->get()) + "`";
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

Result<Ctx> read_ctx_table(const toml::table& table) {
  Ctx ctx;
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
    if (!n->is_string()) return invalid_type(*n, "path string");
    ctx.ca_cert = std::filesystem::path(n->as_string()->get());
  }
  if (!has_server) return missing_field_error("server");
  if (!has_token) return missing_field_error("token");
  return ctx;
}

// A context written as an array of its values in field order.
Result<Ctx> read_ctx_array(const toml::array& array) {
  constexpr std::string_view kExpected = "struct Ctx with 3 elements";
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
    const toml::node& n = *array.get(2);
    if (!n.is_string()) return invalid_type(n, "path string");
    ctx.ca_cert = std::filesystem::path(n.as_string()->get());
  }
  return ctx;
}

Result<Ctx> read_ctx(const toml::node& node) {
  if (const auto* t = node.as_table()) return read_ctx_table(*t);
  if (const auto* a = node.as_array()) return read_ctx_array(*a);
  return invalid_type(node, "struct Ctx");
}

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

bool is_bare_key(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// A TOML basic string. Its escapes are JSON's, except that TOML also
// forbids a raw DEL.
std::string toml_string(std::string_view text) {
  std::string json = json_string_literal(text);
  std::string out;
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

Result<std::string> read_file(const std::filesystem::path& path, bool& missing) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT;
    return system_error(errno);
  }
  FdReader reader(fd);
  auto text = read_to_end(reader);
  ::close(fd);
  return text;
}

}  // namespace

Result<Config> parse_config(std::string_view text) {
  toml::table root;
  try {
    root = toml::parse(text);
  } catch (const toml::parse_error& e) {
    const auto& where = e.source().begin;
    return Error("TOML parse error at line " + std::to_string(where.line) + ", column " +
                 std::to_string(where.column) + ": " + std::string(e.description()));
  }
  return read_config(root);
}

Result<Config> load_config(const std::filesystem::path& path) {
  bool missing = false;
  auto text = read_file(path, missing);
  if (!text && missing) return Config{};
  if (!text) return std::move(text).error().context("reading " + path.string());
  if (!is_valid_utf8(*text)) {
    return Error("stream did not contain valid UTF-8").context("reading " + path.string());
  }
  auto config = parse_config(*text);
  if (!config) return std::move(config).error().context("reading " + path.string());
  return config;
}

Result<std::string> config_text(const Config& config) {
  std::string out;
  if (config.current) out += "current = " + toml_string(*config.current) + "\n";
  for (const auto& [name, ctx] : config.contexts) {
    if (!out.empty()) out += "\n";
    out += "[contexts." + toml_key(name) + "]\n";
    out += "server = " + toml_string(ctx.server) + "\n";
    out += "token = " + toml_string(ctx.token) + "\n";
    if (ctx.ca_cert) {
      const std::string& path = ctx.ca_cert->native();
      if (!is_valid_utf8(path)) return Error("path contains invalid UTF-8 characters");
      out += "ca_cert = " + toml_string(path) + "\n";
    }
  }
  return out;
}

Status save_config(const Config& config, const std::filesystem::path& path) {
  WICK_ASSIGN(std::string text, config_text(config));
  return write_private_file(path, text, 0600);
}

Status save_config(const Config& config, const Environment& env) {
  if (!env.config_path_writable) return Error("no configuration location: set HOME or WICKCTL_CONFIG");
  return save_config(config, env.config_path);
}

void insert_context(Config& config, std::string name, Ctx ctx) {
  config.contexts.insert_or_assign(name, std::move(ctx));
  config.current = std::move(name);
}

Error no_context_error(std::string_view name) { return Error("no context " + std::string(name)); }

namespace {

// The context of the run: the explicit name, else the current one.
const Ctx* chosen_context(const Config& config, const std::optional<std::string>& explicit_name) {
  const std::optional<std::string>& name = explicit_name ? explicit_name : config.current;
  if (!name) return nullptr;
  auto it = config.contexts.find(*name);
  return it == config.contexts.end() ? nullptr : &it->second;
}

}  // namespace

std::optional<std::filesystem::path> resolve_ca_cert(const Config& config,
                                                     const std::optional<std::string>& context_name,
                                                     const Environment& env) {
  if (env.ca_cert) return env.ca_cert;
  if (const Ctx* ctx = chosen_context(config, context_name)) return ctx->ca_cert;
  return std::nullopt;
}

Result<ServerAndToken> resolve_server_and_token(const Config& config,
                                                const std::optional<std::string>& context_name,
                                                const Environment& env) {
  const Ctx* ctx = chosen_context(config, context_name);
  if (context_name && !ctx) return no_context_error(*context_name);
  ServerAndToken out;
  out.server = env.server ? env.server : ctx ? std::optional(ctx->server) : std::nullopt;
  out.token = env.token ? env.token : ctx ? std::optional(ctx->token) : std::nullopt;
  return out;
}

}  // namespace wick
