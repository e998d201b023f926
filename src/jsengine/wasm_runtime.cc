#include "jsengine/wasm_runtime.h"

#include <dlfcn.h>
#include <jsapi.h>
#include <jsfriendapi.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <thread>
#include <utility>

#include <js/Array.h>
#include <js/ArrayBuffer.h>
#include <js/BigInt.h>
#include <js/BuildId.h>
#include <js/CallAndConstruct.h>
#include <js/ContextOptions.h>
#include <js/Conversions.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/Promise.h>
#include <js/PropertyAndElement.h>
#include <js/StreamConsumer.h>
#include <js/String.h>
#include <js/WasmModule.h>
#include <js/experimental/TypedData.h>

#include "jsengine/engine_process.h"
#include "plugin/wasi.h"
#include "plugin/wasm_engine.h"
#include "plugin/wasm_fuel.h"
#include "plugin/wasm_module_info.h"

namespace wick {

class CompiledWasm {
 public:
  explicit CompiledWasm(RefPtr<JS::WasmModule> m) : module(std::move(m)) {}
  RefPtr<JS::WasmModule> module;
};

namespace jsengine {
namespace {

// The identity of the engine library in use: its version and the file it
// was loaded from, so that an update of the library invalidates every
// serialised module.
bool engine_build_id(JS::BuildIdCharVector* out) {
  std::string id = std::string("wick-plugin-host;") + JS_GetImplementationVersion();
  Dl_info info{};
  struct stat st {};
  if (dladdr(reinterpret_cast<void*>(&JS_GetImplementationVersion), &info) != 0 && info.dli_fname != nullptr &&
      ::stat(info.dli_fname, &st) == 0) {
    id += ";" + std::string(info.dli_fname) + ";" + std::to_string(st.st_size) + ";" + std::to_string(st.st_mtime);
  }
  return out->append(id.data(), id.size());
}

// The engine started for the plug-in host: the process-wide start, then the
// build identity that serialised modules are keyed by.
bool plugin_engine_ready() {
  static const bool ready = [] {
    if (!engine_process_ready()) return false;
    JS::SetProcessBuildIdOp(engine_build_id);
    return true;
  }();
  return ready;
}

const JSClass kPluginGlobalClass = {"PluginHost", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr,
                                    nullptr};

// Set by the epoch thread once the current run's deadline passed; null
// between runs.
thread_local const std::atomic<bool>* t_run_expired = nullptr;

bool on_interrupt(JSContext*) {
  const std::atomic<bool>* expired = t_run_expired;
  return expired == nullptr || !expired->load();
}

// Receives the engine's serialised form of a streamed module; the engine
// may call it from a helper thread and holds references of its own.
class EncodingListener : public JS::OptimizedEncodingListener {
 public:
  MozExternalRefCountType MOZ_XPCOM_ABI AddRef() override { return ++refs_; }
  MozExternalRefCountType MOZ_XPCOM_ABI Release() override {
    const int left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  void storeOptimizedEncoding(const uint8_t* bytes, size_t length) override {
    std::lock_guard lock(mutex_);
    encoding_.emplace(bytes, bytes + length);
    stored_.notify_all();
  }
  // The serialised form, waiting up to `limit` for it.
  std::optional<std::vector<std::uint8_t>> wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    stored_.wait_for(lock, limit, [&] { return encoding_.has_value(); });
    return encoding_;
  }

 private:
  std::atomic<int> refs_{0};
  std::mutex mutex_;
  std::condition_variable stored_;
  std::optional<std::vector<std::uint8_t>> encoding_;
};

// What the next streamed compilation on this thread reads: module bytes (and
// the listener for their serialised form) or a serialised form to load.
struct StreamSource {
  std::span<const std::uint8_t> bytes;
  bool serialised = false;
  EncodingListener* listener = nullptr;
};

thread_local StreamSource* t_stream_source = nullptr;

bool consume_stream(JSContext*, JS::HandleObject, JS::MimeType, JS::StreamConsumer* consumer) {
  StreamSource* source = t_stream_source;
  if (source == nullptr) {
    consumer->streamError(1);
    return true;
  }
  if (source->serialised) {
    consumer->consumeOptimizedEncoding(source->bytes.data(), source->bytes.size());
    return true;
  }
  if (!source->bytes.empty() && !consumer->consumeChunk(source->bytes.data(), source->bytes.size())) return true;
  consumer->streamEnd(source->listener);
  return true;
}

void report_stream_error(JSContext* cx, size_t) { JS_ReportErrorASCII(cx, "the module could not be read"); }

// The engine context of one thread, with the global that compilations and
// instances live in.
class ThreadContext {
 public:
  static ThreadContext* get() {
    thread_local std::unique_ptr<ThreadContext> context;
    if (!context) {
      if (!plugin_engine_ready()) return nullptr;
      auto c = std::unique_ptr<ThreadContext>(new ThreadContext());
      if (!c->init()) return nullptr;
      context = std::move(c);
    }
    return context.get();
  }

  ~ThreadContext() {
    if (cx_ == nullptr) return;
    global_.reset();
    JS_DestroyContext(cx_);
  }

  JSContext* cx() const { return cx_; }
  JSObject* global() const { return *global_; }

 private:
  ThreadContext() = default;

  bool init() {
    cx_ = JS_NewContext(JS::DefaultHeapMaxBytes);
    if (cx_ == nullptr) return false;
    // Streaming compilation, which hands out the serialised form, settles
    // its promise through the job queue.
    if (!js::UseInternalJobQueues(cx_)) return false;
    if (!JS::InitSelfHostedCode(cx_)) return false;
    JS_AddInterruptCallback(cx_, on_interrupt);
    JS::InitConsumeStreamCallback(cx_, consume_stream, report_stream_error);
    JS::RealmOptions options;
    JSObject* g = JS_NewGlobalObject(cx_, &kPluginGlobalClass, nullptr, JS::FireOnNewGlobalHook, options);
    if (g == nullptr) return false;
    global_.emplace(cx_, g);
    return true;
  }

  JSContext* cx_ = nullptr;
  std::optional<JS::PersistentRootedObject> global_;
};

// The pending exception as text ("RuntimeError: unreachable executed");
// clears it.
std::string take_exception_text(JSContext* cx) {
  if (!JS_IsExceptionPending(cx)) return "the run was stopped by the engine";
  JS::RootedValue exc(cx);
  if (!JS_GetPendingException(cx, &exc)) return "unknown engine failure";
  JS_ClearPendingException(cx);
  JS::RootedString s(cx, JS::ToString(cx, exc));
  if (!s) {
    JS_ClearPendingException(cx);
    return "unknown engine failure";
  }
  JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, s);
  return chars ? std::string(chars.get()) : std::string("unknown engine failure");
}

bool get_constructor(JSContext* cx, JS::HandleObject global, const char* name, JS::MutableHandleValue out) {
  JS::RootedValue wasm(cx);
  if (!JS_GetProperty(cx, global, "WebAssembly", &wasm) || !wasm.isObject()) return false;
  JS::RootedObject wasm_obj(cx, &wasm.toObject());
  return JS_GetProperty(cx, wasm_obj, name, out) && out.isObject();
}

// What the WASI host functions of the current run reach.
struct RunBinding {
  WasiContext* wasi = nullptr;
  std::span<const WasiFunction> functions;
  JS::RootedObject* memory = nullptr;  // the exported memory, or null
};

thread_local RunBinding t_binding;

WasiMemory current_memory(JSContext* cx) {
  if (t_binding.memory == nullptr || !*t_binding.memory) return {};
  JS::RootedObject memory(cx, *t_binding.memory);
  JS::RootedValue buffer(cx);
  // The buffer is fetched again on every call: growing the memory detaches
  // the previous one.
  if (!JS_GetProperty(cx, memory, "buffer", &buffer) || !buffer.isObject()) {
    JS_ClearPendingException(cx);
    return {};
  }
  JSObject* buf = &buffer.toObject();
  if (!JS::IsArrayBufferObject(buf)) return {};
  bool shared = false;
  JS::AutoCheckCannotGC nogc;
  std::uint8_t* data = JS::GetArrayBufferData(buf, &shared, nogc);
  return {data, JS::GetArrayBufferByteLength(buf)};
}

template <std::size_t I>
bool wasi_native(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const WasiFunction& f = t_binding.functions[I];
  std::uint64_t values[16] = {};
  for (std::size_t i = 0; f.params[i] != '\0'; ++i) {
    JS::HandleValue v = args.get(static_cast<unsigned>(i));
    if (f.params[i] == 'I') {
      if (v.isBigInt()) values[i] = JS::ToBigUint64(v.toBigInt());
    } else if (v.isInt32()) {
      values[i] = static_cast<std::uint32_t>(v.toInt32());
    } else {
      std::int32_t n = 0;
      if (!JS::ToInt32(cx, v, &n)) return false;
      values[i] = static_cast<std::uint32_t>(n);
    }
  }
  WasiMemory memory = current_memory(cx);
  std::int32_t result;
  {
    // The host functions never call back into the engine, so the memory
    // pointer stays valid for the whole call.
    JS::AutoCheckCannotGC nogc;
    result = f.call(*t_binding.wasi, memory, values);
  }
  // An exit or an interrupted sleep unwinds the whole run without an
  // exception the module could catch.
  if (result == kWasiUnwind) return false;
  if (f.results[0] == '\0') {
    args.rval().setUndefined();
  } else {
    args.rval().setInt32(result);
  }
  return true;
}

using NativeTable = std::array<JSNative, 46>;

template <std::size_t... I>
constexpr NativeTable make_natives(std::index_sequence<I...>) {
  return {&wasi_native<I>...};
}

constexpr NativeTable kNatives = make_natives(std::make_index_sequence<46>());

JSObject* make_imports(JSContext* cx, std::span<const WasiFunction> functions) {
  JS::RootedObject imports(cx, JS_NewPlainObject(cx));
  JS::RootedObject wasi(cx, JS_NewPlainObject(cx));
  if (!imports || !wasi) return nullptr;
  if (functions.size() != std::tuple_size_v<NativeTable>) return nullptr;
  static_assert(std::tuple_size_v<NativeTable> == 46);
  for (std::size_t i = 0; i < functions.size(); ++i) {
    if (!JS_DefineFunction(cx, wasi, functions[i].name, kNatives[i],
                           static_cast<unsigned>(std::strlen(functions[i].params)), 0)) {
      return nullptr;
    }
  }
  if (!JS_DefineProperty(cx, imports, std::string(kWasiModuleName).c_str(), wasi, JSPROP_ENUMERATE)) {
    return nullptr;
  }
  return imports;
}

// Whether the exported fuel counter fell below zero. Keeps a pending
// exception in place.
bool fuel_exhausted(JSContext* cx, JS::HandleObject exports) {
  JS::RootedValue saved(cx);
  const bool had_exception = JS_IsExceptionPending(cx) && JS_GetPendingException(cx, &saved);
  JS_ClearPendingException(cx);
  bool exhausted = false;
  JS::RootedValue global(cx), value(cx);
  const std::string name(kFuelGlobalExport);
  if (JS_GetProperty(cx, exports, name.c_str(), &global) && global.isObject()) {
    JS::RootedObject global_obj(cx, &global.toObject());
    if (JS_GetProperty(cx, global_obj, "value", &value) && value.isBigInt()) {
      exhausted = JS::ToBigInt64(value.toBigInt()) < 0;
    }
  }
  JS_ClearPendingException(cx);
  if (had_exception) JS_SetPendingException(cx, saved);
  return exhausted;
}

// Whether the compiled module imports the host's memory. A module has one
// memory at most, so one that imports the host's defines none of its own,
// and the limits of the memory the host makes hold whatever its code.
bool imports_host_memory(JSContext* cx, JS::HandleObject global, JS::HandleObject module_obj) {
  JS::RootedValue ctor(cx), listed(cx);
  if (!get_constructor(cx, global, "Module", &ctor)) return false;
  JS::RootedObject ctor_obj(cx, &ctor.toObject());
  JS::RootedValueArray<1> args(cx);
  args[0].setObject(*module_obj);
  if (!JS_CallFunctionName(cx, ctor_obj, "imports", JS::HandleValueArray(args), &listed) || !listed.isObject()) {
    JS_ClearPendingException(cx);
    return false;
  }
  JS::RootedObject list(cx, &listed.toObject());
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, list, &length)) {
    JS_ClearPendingException(cx);
    return false;
  }
  const std::string module_name(kHostMemoryModule), memory_name(kHostMemoryName);
  auto equals = [&](JS::HandleObject entry, const char* key, const char* want) {
    JS::RootedValue v(cx);
    bool same = false;
    return JS_GetProperty(cx, entry, key, &v) && v.isString() && JS_StringEqualsAscii(cx, v.toString(), want, &same) &&
           same;
  };
  for (uint32_t i = 0; i < length; ++i) {
    JS::RootedValue item(cx);
    if (!JS_GetElement(cx, list, i, &item) || !item.isObject()) break;
    JS::RootedObject entry(cx, &item.toObject());
    if (equals(entry, "module", module_name.c_str()) && equals(entry, "name", memory_name.c_str()) &&
        equals(entry, "kind", "memory")) {
      return true;
    }
  }
  JS_ClearPendingException(cx);
  return false;
}

// Makes the run's memory with its limits and offers it as the host's.
bool add_host_memory(JSContext* cx, JS::HandleObject global, JS::HandleObject imports, const WasmHostMemory& limits) {
  JS::RootedValue ctor(cx);
  if (!get_constructor(cx, global, "Memory", &ctor)) return false;
  JS::RootedObject descriptor(cx, JS_NewPlainObject(cx));
  if (!descriptor) return false;
  JS::RootedValue initial(cx, JS::NumberValue(static_cast<double>(limits.initial_pages)));
  JS::RootedValue maximum(cx, JS::NumberValue(static_cast<double>(limits.maximum_pages)));
  if (!JS_SetProperty(cx, descriptor, "initial", initial) || !JS_SetProperty(cx, descriptor, "maximum", maximum)) {
    return false;
  }
  JS::RootedValueArray<1> args(cx);
  args[0].setObject(*descriptor);
  JS::RootedObject memory(cx);
  if (!JS::Construct(cx, ctor, JS::HandleValueArray(args), &memory)) return false;
  JS::RootedObject host(cx, JS_NewPlainObject(cx));
  if (!host) return false;
  const std::string module_name(kHostMemoryModule), memory_name(kHostMemoryName);
  return JS_DefineProperty(cx, host, memory_name.c_str(), memory, JSPROP_ENUMERATE) &&
         JS_DefineProperty(cx, imports, module_name.c_str(), host, JSPROP_ENUMERATE);
}

}  // namespace

bool wasm_ready() { return plugin_engine_ready(); }

void* thread_context() {
  ThreadContext* tc = ThreadContext::get();
  return tc == nullptr ? nullptr : tc->cx();
}

void interrupt(void* context) { JS_RequestInterruptCallback(static_cast<JSContext*>(context)); }

Result<std::shared_ptr<const CompiledWasm>> compile_wasm(std::span<const std::uint8_t> bytes) {
  ThreadContext* tc = ThreadContext::get();
  if (tc == nullptr) return Error("the WebAssembly engine could not be initialised");
  JSContext* cx = tc->cx();
  JS::RootedObject global(cx, tc->global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue ctor(cx);
  if (!get_constructor(cx, global, "Module", &ctor)) return Error(take_exception_text(cx));
  JS::RootedObject array(cx, JS_NewUint8Array(cx, bytes.size()));
  if (!array) return Error(take_exception_text(cx));
  {
    JS::AutoCheckCannotGC nogc;
    bool shared = false;
    std::uint8_t* data = JS_GetUint8ArrayData(array, &shared, nogc);
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  }
  JS::RootedValueArray<1> args(cx);
  args[0].setObject(*array);
  JS::RootedObject module(cx);
  if (!JS::Construct(cx, ctor, JS::HandleValueArray(args), &module)) return Error(take_exception_text(cx));
  return std::shared_ptr<const CompiledWasm>(std::make_shared<CompiledWasm>(JS::GetWasmModule(module)));
}

namespace {

// Compiles through the streaming path, which alone gives or takes the
// engine's serialised form; waits for the promise by running the job queue.
Result<std::shared_ptr<const CompiledWasm>> compile_streaming(StreamSource& source) {
  ThreadContext* tc = ThreadContext::get();
  if (tc == nullptr) return Error("the WebAssembly engine could not be initialised");
  JSContext* cx = tc->cx();
  JS::RootedObject global(cx, tc->global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue wasm(cx), result(cx);
  if (!JS_GetProperty(cx, global, "WebAssembly", &wasm) || !wasm.isObject()) return Error(take_exception_text(cx));
  JS::RootedObject wasm_obj(cx, &wasm.toObject());
  JS::RootedObject response(cx, JS_NewPlainObject(cx));
  if (!response) return Error(take_exception_text(cx));
  JS::RootedValueArray<1> args(cx);
  args[0].setObject(*response);
  t_stream_source = &source;
  const bool called = JS_CallFunctionName(cx, wasm_obj, "compileStreaming", JS::HandleValueArray(args), &result);
  if (!called || !result.isObject()) {
    t_stream_source = nullptr;
    return Error(take_exception_text(cx));
  }
  JS::RootedObject promise(cx, &result.toObject());
  while (JS::GetPromiseState(promise) == JS::PromiseState::Pending) {
    js::RunJobs(cx);
    if (JS::GetPromiseState(promise) == JS::PromiseState::Pending) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  t_stream_source = nullptr;
  JS::RootedValue settled(cx, JS::GetPromiseResult(promise));
  if (JS::GetPromiseState(promise) == JS::PromiseState::Rejected) {
    JS_SetPendingException(cx, settled);
    return Error(take_exception_text(cx));
  }
  if (!settled.isObject()) return Error("the engine gave no module");
  JS::RootedObject module(cx, &settled.toObject());
  return std::shared_ptr<const CompiledWasm>(std::make_shared<CompiledWasm>(JS::GetWasmModule(module)));
}

// Restores the engine's usual tiers after a compilation that skipped the
// baseline tier.
class OptimisingOnly {
 public:
  explicit OptimisingOnly(JSContext* cx) : cx_(cx), baseline_(JS::ContextOptionsRef(cx).wasmBaseline()) {
    // Without the optimising tier the baseline one stays; the engine then
    // gives no serialised form and the file keeps the module bytes.
    if (JS::ContextOptionsRef(cx).wasmIon()) JS::ContextOptionsRef(cx).setWasmBaseline(false);
  }
  ~OptimisingOnly() { JS::ContextOptionsRef(cx_).setWasmBaseline(baseline_); }

 private:
  JSContext* cx_;
  bool baseline_;
};

}  // namespace

std::string wasm_engine_build_id() {
  if (!plugin_engine_ready()) return {};
  JS::BuildIdCharVector id;
  if (!JS::GetOptimizedEncodingBuildId(&id)) return {};
  return std::string(id.begin(), id.end());
}

Result<SerialisedWasm> compile_wasm_serialised(std::span<const std::uint8_t> bytes) {
  ThreadContext* tc = ThreadContext::get();
  if (tc == nullptr) return Error("the WebAssembly engine could not be initialised");
  // Only the optimising tier's code can be serialised; compiling with it
  // alone hands over the serialised form as the compilation ends.
  OptimisingOnly tiers(tc->cx());
  auto* listener = new EncodingListener();
  listener->AddRef();
  StreamSource source{bytes, false, listener};
  auto module = compile_streaming(source);
  std::optional<std::vector<std::uint8_t>> encoding;
  // With the optimising tier alone the serialised form is handed over as
  // the compilation ends; the wait only covers the hand-over itself.
  if (module) encoding = listener->wait(std::chrono::seconds(5));
  listener->Release();
  if (!module) return std::move(module).error();
  return SerialisedWasm{std::move(module).value(), std::move(encoding)};
}

Result<std::shared_ptr<const CompiledWasm>> load_wasm_serialised(std::span<const std::uint8_t> encoding) {
  StreamSource source{encoding, true, nullptr};
  return compile_streaming(source);
}

WasmRunOutcome run_wasm_start(const CompiledWasm& module, WasiContext& wasi, std::span<const WasiFunction> functions,
                              const WasmHostMemory& host_memory, const std::atomic<bool>& expired,
                              const std::optional<std::string>& start_problem, bool fuel_metered) {
  ThreadContext* tc = ThreadContext::get();
  if (tc == nullptr) return {WasmRunEnd::Failed, "the WebAssembly engine could not be initialised"};
  JSContext* cx = tc->cx();
  JS::RootedObject global(cx, tc->global());
  JSAutoRealm realm(cx, global);

  JS::RootedObject memory(cx);

  struct Scope {
    Scope(const std::atomic<bool>* e, WasiContext* w, std::span<const WasiFunction> f) {
      t_run_expired = e;
      t_binding = RunBinding{w, f, nullptr};
    }
    ~Scope() {
      t_run_expired = nullptr;
      t_binding = RunBinding{};
    }
  } scope(&expired, &wasi, functions);

  WasmRunOutcome outcome;
  auto fail = [&](std::string text) {
    outcome.end = WasmRunEnd::Failed;
    outcome.failure = std::move(text);
  };
  // Why the module's code stopped: an exit, the deadline, spent fuel (only
  // readable once there is an instance) or a trap. The start function runs
  // while instantiating, so this applies there as well as to `_start`.
  auto classify_stop = [&](JS::HandleObject exports_obj) {
    if (wasi.exit_code) {
      outcome.end = WasmRunEnd::Exited;
    } else if (wasi.interrupted || (!JS_IsExceptionPending(cx) && expired.load())) {
      outcome.end = WasmRunEnd::Interrupted;
    } else if (fuel_metered && exports_obj && fuel_exhausted(cx, exports_obj)) {
      outcome.end = WasmRunEnd::OutOfFuel;
    } else {
      fail(take_exception_text(cx));
    }
    JS_ClearPendingException(cx);
  };
  {
    JS::RootedValue ctor(cx);
    JS::RootedObject module_obj(cx, module.module->createObject(cx));
    JS::RootedObject imports(cx, make_imports(cx, functions));
    JS::RootedObject instance(cx);
    JS::RootedValue exports(cx), start(cx), mem(cx), rval(cx);
    if (!module_obj || !imports || !get_constructor(cx, global, "Instance", &ctor)) {
      fail(take_exception_text(cx));
    } else if (!imports_host_memory(cx, global, module_obj)) {
      fail("the compiled module does not take its memory from the host");
    } else if (!add_host_memory(cx, global, imports, host_memory)) {
      fail(take_exception_text(cx));
    } else {
      JS::RootedValueArray<2> args(cx);
      args[0].setObject(*module_obj);
      args[1].setObject(*imports);
      if (!JS::Construct(cx, ctor, JS::HandleValueArray(args), &instance)) {
        classify_stop(nullptr);
      } else if (start_problem) {
        fail(*start_problem);
      } else if (!JS_GetProperty(cx, instance, "exports", &exports) || !exports.isObject()) {
        fail(take_exception_text(cx));
      } else {
        JS::RootedObject exports_obj(cx, &exports.toObject());
        if (JS_GetProperty(cx, exports_obj, "memory", &mem) && mem.isObject()) memory = &mem.toObject();
        JS_ClearPendingException(cx);
        t_binding.memory = &memory;
        if (!JS_GetProperty(cx, exports_obj, "_start", &start) || !start.isObject()) {
          fail("failed to find function export `_start`");
        } else if (!JS_CallFunctionValue(cx, nullptr, start, JS::HandleValueArray::empty(), &rval)) {
          classify_stop(exports_obj);
        }
      }
    }
    t_binding.memory = nullptr;
  }
  // The run's instance and memory are garbage now; free them before the
  // next run rather than holding up to the memory limit.
  t_run_expired = nullptr;
  JS_GC(cx);
  return outcome;
}

}  // namespace jsengine
}  // namespace wick
