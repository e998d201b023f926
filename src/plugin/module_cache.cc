#include "plugin/module_cache.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "core/bounded_read.h"
#include "plugin/cache_file.h"
#include "plugin/cache_key.h"
#include "plugin/plugin_error.h"
#include "plugin/plugin_limits.h"
#include "plugin/siphash.h"
#include "plugin/wasi.h"
#include "plugin/wasm_engine.h"
#include "plugin/wasm_fuel.h"
#include "plugin/wasm_module_info.h"

namespace wick {

namespace {

constexpr char kMagic[8] = {'\0', 'g', 'w', 'c', 'w', 'a', 's', 'm'};
constexpr std::uint32_t kFormatVersion = 3;

// What a compiled file's payload is.
enum class PayloadKind : std::uint8_t {
  EngineSerialised = 1,  // the engine's own serialised compiled module
  PreparedModule = 2,    // the prepared module bytes, compiled again on load
};

// The module as the engine gets it: its memory may not grow past the limit,
// it takes that memory from the host (which makes it with the run's
// limits at every instantiation), and with a fuel budget it counts its own
// steps.
Result<std::vector<std::uint8_t>> prepare_bytes(const PluginLimits& limits, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> prepared;
  if (auto capped = cap_memory_maximum(bytes, memory_limit_pages(limits))) {
    prepared = std::move(*capped);
  } else {
    prepared.assign(bytes.begin(), bytes.end());
  }
  if (limits.fuel) {
    auto metered = instrument_fuel(prepared, *limits.fuel);
    if (!metered) {
      // The engine's verdict on the module comes first: bytes it refuses
      // are a compile error in its words.
      if (auto plain = compile_wasm(bytes); !plain) {
        return plugin_error(PluginError::compile(plain.error().to_string()));
      }
      return plugin_error(PluginError::compile(metered.error().to_string()));
    }
    prepared = std::move(metered).value();
  }
  if (auto host_memory = import_memory(prepared)) prepared = std::move(*host_memory);
  return prepared;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The signature of a compiled file: its header up to the payload length,
// which names the module's digest and the payload's, and the
// compatibility hash of the runtime that made it.
std::array<std::uint8_t, 32> header_signature(const CacheKey& key, std::span<const std::uint8_t> header,
                                              std::uint64_t compatibility) {
  std::vector<std::uint8_t> message(header.begin(), header.end());
  put_u64(message, compatibility);
  return cache_signature(key, message);
}

bool same_bytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  if (a.size() != b.size()) return false;
  std::uint8_t differ = 0;
  for (std::size_t i = 0; i < a.size(); ++i) differ |= static_cast<std::uint8_t>(a[i] ^ b[i]);
  return differ == 0;
}

std::vector<std::uint8_t> encode_compiled_file(const ModuleId& id, PayloadKind kind,
                                               std::span<const std::uint8_t> payload) {
  const std::string build_id = wasm_engine_build_id();
  std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
  put_u32(out, kFormatVersion);
  put_u32(out, static_cast<std::uint32_t>(build_id.size()));
  out.insert(out.end(), build_id.begin(), build_id.end());
  out.insert(out.end(), id.digest.begin(), id.digest.end());
  out.push_back(static_cast<std::uint8_t>(kind));
  const ModuleId payload_digest = module_id_of(payload);
  out.insert(out.end(), payload_digest.digest.begin(), payload_digest.digest.end());
  put_u64(out, payload.size());
  // Room for the signature, made once the key is known.
  out.resize(out.size() + 32);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// Signs an encoded file for the runtime that wrote it.
void sign_compiled_file(std::vector<std::uint8_t>& file, std::size_t payload_size, const CacheKey& key,
                        std::uint64_t compatibility) {
  const std::size_t header_size = file.size() - payload_size - 32;
  const auto signature = header_signature(key, std::span(file).first(header_size), compatibility);
  std::copy(signature.begin(), signature.end(), file.begin() + static_cast<std::ptrdiff_t>(header_size));
}

struct FilePayload {
  PayloadKind kind;
  std::span<const std::uint8_t> bytes;
};

// The payload of a compiled file, when its header, its digests and its
// signature under `key` all check: the code was compiled by this user's
// runtime from the module bytes whose digest is `id`.
std::optional<FilePayload> decode_compiled_file(std::span<const std::uint8_t> file, const ModuleId& id,
                                                const CacheKey& key, std::uint64_t compatibility) {
  std::size_t pos = 0;
  auto take = [&](std::size_t n) -> std::optional<std::span<const std::uint8_t>> {
    if (file.size() - pos < n) return std::nullopt;
    auto s = file.subspan(pos, n);
    pos += n;
    return s;
  };
  auto get_u = [&](int bytes) -> std::optional<std::uint64_t> {
    auto s = take(static_cast<std::size_t>(bytes));
    if (!s) return std::nullopt;
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>((*s)[static_cast<std::size_t>(i)]) << (8 * i);
    return v;
  };
  auto magic = take(sizeof kMagic);
  if (!magic || std::memcmp(magic->data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  auto format = get_u(4);
  if (!format || *format != kFormatVersion) return std::nullopt;
  auto build_id_len = get_u(4);
  if (!build_id_len) return std::nullopt;
  auto build_id = take(*build_id_len);
  if (!build_id || std::string(build_id->begin(), build_id->end()) != wasm_engine_build_id()) return std::nullopt;
  auto module_digest = take(32);
  auto kind = get_u(1);
  auto payload_digest = take(32);
  auto payload_len = get_u(8);
  const std::size_t header_size = pos;
  auto signature = take(32);
  if (!module_digest || !kind || !payload_digest || !payload_len || !signature) return std::nullopt;
  if (!same_bytes(*signature, header_signature(key, file.first(header_size), compatibility))) return std::nullopt;
  if (std::memcmp(module_digest->data(), id.digest.data(), 32) != 0) return std::nullopt;
  if (*kind != static_cast<std::uint8_t>(PayloadKind::EngineSerialised) &&
      *kind != static_cast<std::uint8_t>(PayloadKind::PreparedModule)) {
    return std::nullopt;
  }
  if (*payload_len != file.size() - pos) return std::nullopt;
  auto payload = take(*payload_len);
  const ModuleId actual = module_id_of(*payload);
  if (std::memcmp(payload_digest->data(), actual.digest.data(), 32) != 0) return std::nullopt;
  return FilePayload{static_cast<PayloadKind>(*kind), *payload};
}

Result<std::shared_ptr<const CompiledWasm>> compile_prepared(const PluginLimits& limits,
                                                             std::span<const std::uint8_t> bytes) {
  WICK_ASSIGN(std::vector<std::uint8_t> prepared, prepare_bytes(limits, bytes));
  auto module = compile_wasm(prepared);
  if (!module) return plugin_error(PluginError::compile(module.error().to_string()));
  return std::move(module).value();
}

struct Compiled {
  std::shared_ptr<const CompiledWasm> module;
  std::vector<std::uint8_t> file;  // the compiled-file form
};

// Compiles for the disk cache: the file holds the engine's serialised form,
// or the prepared bytes when the engine gives none.
// The file is signed with `key` when one is given (a file for the disk
// cache), else left unsigned (only its form is wanted).
Result<Compiled> compile_for_file(const PluginLimits& limits, const ModuleId& id, std::span<const std::uint8_t> bytes,
                                  const std::optional<CacheKey>& key) {
  WICK_ASSIGN(const std::vector<std::uint8_t> prepared, prepare_bytes(limits, bytes));
  auto compiled = compile_wasm_serialised(prepared);
  if (!compiled) return plugin_error(PluginError::compile(compiled.error().to_string()));
  const bool engine_form = compiled->encoding.has_value();
  const std::span<const std::uint8_t> payload =
      engine_form ? std::span<const std::uint8_t>(*compiled->encoding) : std::span<const std::uint8_t>(prepared);
  Compiled out{
      compiled->module,
      encode_compiled_file(id, engine_form ? PayloadKind::EngineSerialised : PayloadKind::PreparedModule, payload)};
  if (key) sign_compiled_file(out.file, payload.size(), *key, compatibility_hash(limits));
  return out;
}

// The largest compiled file read: the engine's code for a module of the
// largest size accepted, with room to spare. A larger file is compiled
// again rather than read.
std::size_t compiled_file_limit(const PluginLimits& limits) { return limits.module_bytes * 4; }

std::optional<std::shared_ptr<const CompiledWasm>> load_compiled_file(const PluginLimits& limits,
                                                                      const std::filesystem::path& path,
                                                                      const ModuleId& id, const CacheKey& key) {
  // Read, not mapped: a file that another process truncates meanwhile must
  // not fault the program.
  auto file = read_file_within(path, compiled_file_limit(limits));
  if (!file) return std::nullopt;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file->data()), file->size());
  auto payload = decode_compiled_file(bytes, id, key, compatibility_hash(limits));
  if (!payload) return std::nullopt;
  auto module = payload->kind == PayloadKind::EngineSerialised ? load_wasm_serialised(payload->bytes)
                                                               : compile_wasm(payload->bytes);
  if (!module) return std::nullopt;
  return std::move(module).value();
}

// Steps on the disk cache: load the compiled file, or compile and write it.
Result<std::shared_ptr<const CompiledWasm>> load_or_compile_file(PluginRuntime& runtime, const ModuleId& id,
                                                                 std::span<const std::uint8_t> bytes) {
  const PluginLimits& limits = runtime.limits();
  const std::filesystem::path& dir = *limits.module_cache_dir;
  WICK_ASSIGN(const CacheKey key, cache_key(dir));
  const std::filesystem::path final_path = compiled_module_path(dir, id, compatibility_hash(limits));
  if (auto loaded = load_compiled_file(limits, final_path, id, key)) return std::move(*loaded);
  WICK_ASSIGN(Compiled compiled, compile_for_file(limits, id, bytes, key));
  remove_stale_cache_temps(dir);
  if (compiled.file.size() <= compiled_file_limit(limits)) {
    WICK_TRY(write_cache_file(final_path, compiled.file, false));
  }
  // The module compiled for the file serves directly: loading the bytes just
  // written would give the same code.
  return compiled.module;
}

}  // namespace

bool lookup_cached_module(const PluginRuntime& runtime, const ModuleId& id) {
  std::shared_lock lock(runtime.modules_lock);
  return runtime.modules.map.contains(id);
}

std::uint64_t compatibility_hash(const PluginLimits& limits) {
  const std::string fingerprint = "format=" + std::to_string(kFormatVersion) + ";engine=" + wasm_engine_build_id() +
                                  ";memory_pages=" + std::to_string(memory_limit_pages(limits)) +
                                  ";fuel=" + (limits.fuel ? std::to_string(*limits.fuel) : "none");
  return siphash13(0, 0, {reinterpret_cast<const std::uint8_t*>(fingerprint.data()), fingerprint.size()});
}

std::filesystem::path compiled_module_path(const std::filesystem::path& dir, const ModuleId& id, std::uint64_t hash) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "-%016llx.cwasm", static_cast<unsigned long long>(hash));
  return dir / (to_string(id) + suffix);
}

Result<ModuleId> load_or_compile_module(PluginRuntime& runtime, std::span<const std::uint8_t> bytes) {
  // Compiling takes time and memory in proportion to the module, outside
  // the run's time limit: a module past the bound is refused before it.
  if (bytes.size() > runtime.limits().module_bytes) {
    return plugin_error(
        PluginError::compile("module larger than " + std::to_string(runtime.limits().module_bytes) + " bytes"));
  }
  const ModuleId id = module_id_of(bytes);
  if (lookup_cached_module(runtime, id)) return id;
  std::lock_guard compile_guard(runtime.compile_lock);
  if (lookup_cached_module(runtime, id)) return id;

  std::shared_ptr<const CompiledWasm> compiled;
  if (runtime.limits().module_cache_dir) {
    WICK_ASSIGN(compiled, load_or_compile_file(runtime, id, bytes));
  } else {
    WICK_ASSIGN(compiled, compile_prepared(runtime.limits(), bytes));
  }

  // Capping the memory maximum changes nothing the host checks, so the
  // original bytes describe the prepared module.
  auto info = read_wasm_module_info(bytes);
  if (!info) return plugin_error(PluginError::instantiate(info.error().to_string()));
  if (Status imports = check_wasi_imports(*info); !imports) {
    return plugin_error(PluginError::instantiate(imports.error().to_string()));
  }
  auto prepared = std::make_shared<const PreparedModule>(PreparedModule{std::move(compiled), std::move(*info)});

  std::unique_lock lock(runtime.modules_lock);
  ModuleMap& m = runtime.modules;
  auto [it, inserted] = m.map.insert_or_assign(id, std::move(prepared));
  if (inserted) {
    m.order.push_back(id);
    const std::size_t keep = std::max<std::size_t>(1, runtime.limits().cached_modules);
    while (m.order.size() > keep) {
      m.map.erase(m.order.front());
      m.order.pop_front();
    }
  }
  return id;
}

Result<std::shared_ptr<const PreparedModule>> get_module(PluginRuntime& runtime, const ModuleRef& ref) {
  ModuleId id;
  if (const auto* id_ref = std::get_if<ModuleId>(&ref.value)) {
    id = *id_ref;
  } else {
    WICK_ASSIGN(id, load_or_compile_module(runtime, std::get<std::span<const std::uint8_t>>(ref.value)));
  }
  std::shared_lock lock(runtime.modules_lock);
  auto it = runtime.modules.map.find(id);
  if (it == runtime.modules.map.end()) return plugin_error(PluginError::not_loaded(id));
  return it->second;
}

}  // namespace wick
