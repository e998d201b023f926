#include "plugin/wasm_engine.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

#include <dlfcn.h>
#include <sys/stat.h>

#include <condition_variable>

#include <jsapi.h>
#include <jsfriendapi.h>
#include <js/BuildId.h>
#include <js/ContextOptions.h>
#include <js/Promise.h>
#include <js/StreamConsumer.h>
#include <js/ArrayBuffer.h>
#include <js/BigInt.h>
#include <js/CallAndConstruct.h>
#include <js/Conversions.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/PropertyAndElement.h>
#include <js/WasmModule.h>
#include <js/experimental/TypedData.h>

#include "engine/engine_process.h"
#include "plugin/wasm_binary.h"
#include "plugin/wasm_fuel.h"

namespace wick {

class CompiledWasm {
 public:
  explicit CompiledWasm(RefPtr<JS::WasmModule> m) : module(std::move(m)) {}
  RefPtr<JS::WasmModule> module;
};

struct WasmEngine::ActiveRun {
  JSContext* cx = nullptr;
  std::uint64_t deadline = 0;
  std::atomic<bool> expired{false};
};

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

const JSClass kGlobalClass = {"PluginHost", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr,
                              nullptr};

thread_local WasmEngine::ActiveRun* t_current_run = nullptr;

bool on_interrupt(JSContext*) {
  WasmEngine::ActiveRun* run = t_current_run;
  return run == nullptr || !run->expired.load();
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
    JSObject* g = JS_NewGlobalObject(cx_, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options);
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
  const WasiFunction& f = wasi_functions()[I];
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

JSObject* make_imports(JSContext* cx) {
  JS::RootedObject imports(cx, JS_NewPlainObject(cx));
  JS::RootedObject wasi(cx, JS_NewPlainObject(cx));
  if (!imports || !wasi) return nullptr;
  auto functions = wasi_functions();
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

}  // namespace

Result<std::shared_ptr<WasmEngine>> WasmEngine::create() {
  if (!plugin_engine_ready()) return Error("the WebAssembly engine could not be initialised");
  return std::shared_ptr<WasmEngine>(new WasmEngine());
}

void WasmEngine::advance_epoch() {
  const std::uint64_t now = epoch_.fetch_add(1) + 1;
  std::lock_guard<std::mutex> lock(runs_mutex_);
  for (ActiveRun* run : runs_) {
    if (now < run->deadline) continue;
    run->expired = true;
    // Asked again on every tick until the run ends: a request that arrives
    // while the instance is still being created reaches no running code and
    // is lost.
    JS_RequestInterruptCallback(run->cx);
  }
}

void WasmEngine::add_run(ActiveRun* run) {
  std::lock_guard<std::mutex> lock(runs_mutex_);
  runs_.push_back(run);
}

void WasmEngine::remove_run(ActiveRun* run) {
  std::lock_guard<std::mutex> lock(runs_mutex_);
  runs_.erase(std::remove(runs_.begin(), runs_.end(), run), runs_.end());
}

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

bool has_wasm_header(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kMagic[4] = {0x00, 0x61, 0x73, 0x6d};
  return bytes.size() >= 8 && std::equal(kMagic, kMagic + 4, bytes.begin());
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
  // The streaming compiler waits for the rest of a section that the bytes
  // cut short and never settles; such bytes get the engine's verdict from
  // the plain compilation instead.
  if (has_wasm_header(bytes) && !split_wasm_sections(bytes)) {
    WICK_ASSIGN(std::shared_ptr<const CompiledWasm> module, compile_wasm(bytes));
    return SerialisedWasm{std::move(module), std::nullopt};
  }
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

bool sleep_within_deadline(std::chrono::nanoseconds d) {
  const auto until = std::chrono::steady_clock::now() + d;
  for (;;) {
    WasmEngine::ActiveRun* run = t_current_run;
    if (run != nullptr && run->expired.load()) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return true;
    std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(until - now, std::chrono::milliseconds(2)));
  }
}

WasmRunOutcome run_wasm_start(WasmEngine& engine, const CompiledWasm& module, WasiContext& wasi,
                              std::uint64_t deadline_epoch, const std::optional<std::string>& start_problem,
                              bool fuel_metered) {
  ThreadContext* tc = ThreadContext::get();
  if (tc == nullptr) return {WasmRunEnd::Failed, "the WebAssembly engine could not be initialised"};
  JSContext* cx = tc->cx();
  JS::RootedObject global(cx, tc->global());
  JSAutoRealm realm(cx, global);

  WasmEngine::ActiveRun active;
  active.cx = cx;
  active.deadline = deadline_epoch;
  JS::RootedObject memory(cx);

  struct Scope {
    WasmEngine& engine;
    WasmEngine::ActiveRun* run;
    Scope(WasmEngine& e, WasmEngine::ActiveRun* r, WasiContext* w) : engine(e), run(r) {
      t_current_run = r;
      t_binding = RunBinding{w, nullptr};
      e.add_run(r);
    }
    ~Scope() {
      engine.remove_run(run);
      t_current_run = nullptr;
      t_binding = RunBinding{};
    }
  } scope(engine, &active, &wasi);
  // A deadline already behind the counter (a limit under one tick, or a
  // slow start) still stops the run: the next tick asks for the interrupt.
  if (engine.epoch() >= deadline_epoch) active.expired = true;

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
    } else if (wasi.interrupted || (!JS_IsExceptionPending(cx) && active.expired.load())) {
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
    JS::RootedObject imports(cx, make_imports(cx));
    JS::RootedObject instance(cx);
    JS::RootedValue exports(cx), start(cx), mem(cx), rval(cx);
    if (!module_obj || !imports || !get_constructor(cx, global, "Instance", &ctor)) {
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
  t_current_run = nullptr;
  JS_GC(cx);
  return outcome;
}

}  // namespace wick
