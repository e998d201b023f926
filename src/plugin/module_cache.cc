#include "plugin/module_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "core/mapped_file.h"
#include "plugin/plugin_error.h"
#include "plugin/plugin_limits.h"
#include "plugin/siphash.h"
#include "plugin/wasi.h"
#include "plugin/wasm_engine.h"
#include "plugin/wasm_fuel.h"

namespace wick {

namespace {

constexpr char kMagic[8] = {'\0', 'g', 'w', 'c', 'w', 'a', 's', 'm'};
constexpr std::uint32_t kFormatVersion = 2;

// What a compiled file's payload is.
enum class PayloadKind : std::uint8_t {
  EngineSerialised = 1,  // the engine's own serialised compiled module
  PreparedModule = 2,    // the prepared module bytes, compiled again on load
};

std::atomic<std::uint64_t> temp_file_counter{0};

// The module as the engine gets it: its memory may not grow past the limit,
// and with a fuel budget it counts its own steps.
Result<std::vector<std::uint8_t>> prepare_bytes(const PluginLimits& limits, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> prepared;
  if (auto capped = cap_memory_maximum(bytes, memory_limit_pages(limits))) {
    prepared = std::move(*capped);
  } else {
    prepared.assign(bytes.begin(), bytes.end());
  }
  if (!limits.fuel) return prepared;
  auto metered = instrument_fuel(prepared, *limits.fuel);
  if (metered) return std::move(metered).value();
  // The engine's verdict on the module comes first: bytes it refuses are a
  // compile error in its words.
  if (auto plain = compile_wasm(bytes); !plain) return plugin_error(PluginError::compile(plain.error().to_string()));
  return plugin_error(PluginError::compile(metered.error().to_string()));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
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
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

struct FilePayload {
  PayloadKind kind;
  std::span<const std::uint8_t> bytes;
};

// The payload of a compiled file, when its header and digests all check.
std::optional<FilePayload> decode_compiled_file(std::span<const std::uint8_t> file, const ModuleId& id) {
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
  if (!module_digest || !kind || !payload_digest || !payload_len) return std::nullopt;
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
Result<Compiled> compile_for_file(const PluginLimits& limits, const ModuleId& id,
                                  std::span<const std::uint8_t> bytes) {
  WICK_ASSIGN(const std::vector<std::uint8_t> prepared, prepare_bytes(limits, bytes));
  auto compiled = compile_wasm_serialised(prepared);
  if (!compiled) return plugin_error(PluginError::compile(compiled.error().to_string()));
  if (compiled->encoding) {
    return Compiled{compiled->module, encode_compiled_file(id, PayloadKind::EngineSerialised, *compiled->encoding)};
  }
  return Compiled{compiled->module, encode_compiled_file(id, PayloadKind::PreparedModule, prepared)};
}

std::optional<std::shared_ptr<const CompiledWasm>> load_compiled_file(const std::filesystem::path& path,
                                                                      const ModuleId& id) {
  auto file = MappedFile::open(path);
  if (!file) return std::nullopt;
  auto payload = decode_compiled_file(file->bytes(), id);
  if (!payload) return std::nullopt;
  auto module = payload->kind == PayloadKind::EngineSerialised ? load_wasm_serialised(payload->bytes)
                                                                : compile_wasm(payload->bytes);
  if (!module) return std::nullopt;
  return std::move(module).value();
}

// Writes `bytes` to a new file at `path` (created or truncated).
std::error_code write_whole_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return {errno, std::generic_category()};
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::error_code ec(errno, std::generic_category());
      ::close(fd);
      return ec;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return {errno, std::generic_category()};
  return {};
}

// Steps on the disk cache: load the compiled file, or compile and write it.
Result<std::shared_ptr<const CompiledWasm>> load_or_compile_file(PluginRuntime& runtime, const ModuleId& id,
                                                                 std::span<const std::uint8_t> bytes) {
  const std::filesystem::path& dir = *runtime.limits().module_cache_dir;
  const std::filesystem::path final_path = compiled_module_path(dir, id, compatibility_hash(runtime.limits()));
  if (auto loaded = load_compiled_file(final_path, id)) return std::move(*loaded);
  WICK_ASSIGN(Compiled compiled, compile_for_file(runtime.limits(), id, bytes));
  const std::filesystem::path temp_path =
      dir / ("tmp" + std::to_string(::getpid()) + "-" + std::to_string(temp_file_counter.fetch_add(1)));
  if (std::error_code ec = write_whole_file(temp_path, compiled.file)) {
    return plugin_error(PluginError::cache(temp_path, ec));
  }
  std::error_code ec;
  std::filesystem::rename(temp_path, final_path, ec);
  if (ec) return plugin_error(PluginError::cache(final_path, ec));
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

std::filesystem::path compiled_module_path(const std::filesystem::path& dir, const ModuleId& id,
                                           std::uint64_t hash) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "-%016llx.cwasm", static_cast<unsigned long long>(hash));
  return dir / (to_string(id) + suffix);
}

Result<ModuleId> load_or_compile_module(PluginRuntime& runtime, std::span<const std::uint8_t> bytes) {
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

Status ensure_dir(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) return Error(ec.message());
  return {};
}

}  // namespace wick
