/*
 * Compiles a script with SpiderMonkey on a thread made for that one call and turns a failure into
 * a message and a line. The caller puts a job on its own stack, starts the thread and joins it.
 * The thread makes a context and a fresh global, compiles, and leaves the outcome in the job
 * before it destroys the context. Exceptions are copied into plain strings while the context still
 * exists. Set-up steps that fail share one fixed message without a line.
 */
#include "jsengine/script_compile_js.h"

#include <jsapi.h>
#include <jsfriendapi.h>
#include <pthread.h>

#include <string>
#include <utility>

#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/CharacterEncoding.h>
#include <js/Class.h>
#include <js/CompilationAndEvaluation.h>
#include <js/CompileOptions.h>
#include <js/Context.h>
#include <js/Exception.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Object.h>
#include <js/Promise.h>
#include <js/PropertyAndElement.h>
#include <js/Proxy.h>
#include <js/Realm.h>
#include <js/SourceText.h>
#include <js/Stack.h>

#include "jsengine/engine_process.h"

namespace wick::jsengine {
namespace {

constexpr std::uint32_t kHeapBytes = 64u * 1024 * 1024;
// The compile runs on a thread with this much stack; the engine refuses
// deeper recursion (a script of a million nested brackets) with an
// exception instead of overflowing it.
constexpr std::size_t kThreadStackBytes = 16u * 1024 * 1024;
// Must stay below kThreadStackBytes, so that the engine reaches its own limit before the thread's
// stack runs out.
constexpr std::size_t kEngineStackQuota = 8u * 1024 * 1024;

using StackLine = std::optional<std::uint32_t> (*)(std::string_view);

constexpr const char* kCouldNotStart = "the script engine could not start";

const JSClass kJourneyGlobalClass = {"JourneyCheck", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr,
                                     nullptr};

std::optional<std::string> string_text(JSContext* cx, JS::HandleValue value) {
  if (!value.isString()) return std::nullopt;
  JS::RootedString str(cx, value.toString());
  JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, str);
  if (!chars) {
    // Left pending, the exception would still be there for the next engine call.
    JS_ClearPendingException(cx);
    return std::nullopt;
  }
  return std::string(chars.get());
}

// A property of an error object; undefined when reading it fails.
void read_property(JSContext* cx, JS::HandleObject obj, const char* name, JS::MutableHandleValue out) {
  if (!JS_GetProperty(cx, obj, name, out)) {
    JS_ClearPendingException(cx);
    out.setUndefined();
  }
}

// A number may be held as an int32 or as a double; a line of 3000000000 does not fit the first and
// comes as the second.
std::optional<std::uint32_t> u32_value(JS::HandleValue value) {
  if (value.isInt32()) {
    if (value.toInt32() < 0) return std::nullopt;
    return static_cast<std::uint32_t>(value.toInt32());
  }
  if (value.isDouble()) {
    const double d = value.toDouble();
    // The range is tested first because converting a double outside it is undefined; NaN fails
    // there too. The round trip then rejects fractions: 2.5 becomes 2, which differs.
    if (d >= 0 && d <= 4294967295.0 && d == static_cast<double>(static_cast<std::uint32_t>(d))) {
      return static_cast<std::uint32_t>(d);
    }
  }
  return std::nullopt;
}

// The name of a thrown value's type, for a value that is neither an Error
// nor a string.
std::string type_name(JSContext* cx, JS::HandleValue value) {
  if (value.isUndefined()) return "undefined";
  if (value.isNull()) return "null";
  if (value.isBoolean()) return "bool";
  if (value.isInt32()) return "int";
  if (value.isDouble()) return "float";
  if (value.isString()) return "string";
  if (value.isSymbol()) return "symbol";
  if (value.isBigInt()) return "big_int";
  if (!value.isObject()) return "Unknown type";
  JS::RootedObject obj(cx, &value.toObject());
  bool is_array = false;
  if (JS::IsArrayObject(cx, obj, &is_array) && is_array) return "array";
  // The array test may itself have thrown, and that exception must not outlive it.
  JS_ClearPendingException(cx);
  // Constructors are callable too, so this test comes first: a class gives "constructor", an arrow
  // function "function".
  if (JS::IsConstructor(obj)) return "constructor";
  if (JS::IsCallable(obj)) return "function";
  if (JS::IsPromiseObject(obj)) return "promise";
  if (js::IsProxy(obj)) return "proxy";
  return "object";
}

// Takes the line from the stack text if stack_line finds one there, else from lineNumber. The one
// rooted value is reused, so each property is copied out before the next is read.
ScriptError describe_error_object(JSContext* cx, JS::HandleObject obj, StackLine stack_line) {
  JS::RootedValue value(cx);
  read_property(cx, obj, "message", &value);
  std::string message = string_text(cx, value).value_or("");
  read_property(cx, obj, "name", &value);
  const std::optional<std::string> name = string_text(cx, value);
  read_property(cx, obj, "stack", &value);
  std::optional<std::uint32_t> line;
  if (auto stack = string_text(cx, value)) line = stack_line(*stack);
  if (!line) {
    read_property(cx, obj, "lineNumber", &value);
    line = u32_value(value);
  }
  // The engine's unknown line.
  if (line == 0u) line.reset();
  // A SyntaxError gets its name in front of the message; a plain Error keeps the bare message.
  if (name && !name->empty() && *name != "Error") message = *name + ": " + message;
  return ScriptError{std::move(message), line};
}

// The pending exception as a message and, for an Error, its line; clears it.
ScriptError describe_script_exception(JSContext* cx, StackLine stack_line) {
  JS::RootedValue exception(cx);
  // A failure with no exception pending still has to give an error, hence the fixed message.
  if (!JS_IsExceptionPending(cx) || !JS_GetPendingException(cx, &exception)) {
    JS_ClearPendingException(cx);
    return ScriptError{"uncaught uninitialized", std::nullopt};
  }
  JS_ClearPendingException(cx);
  if (exception.isObject()) {
    JS::RootedObject obj(cx, &exception.toObject());
    js::ESClass cls = js::ESClass::Other;
    if (JS::GetBuiltinClass(cx, obj, &cls) && cls == js::ESClass::Error)
      return describe_error_object(cx, obj, stack_line);
    JS_ClearPendingException(cx);
  }
  // A thrown string is the message as it stands; a thrown 5 gives "uncaught int".
  if (auto text = string_text(cx, exception)) return ScriptError{std::move(*text), std::nullopt};
  return ScriptError{"uncaught " + type_name(cx, exception), std::nullopt};
}

// A function of its own, so that its rooted values and the entered realm are gone when it returns;
// they must not outlive the context, which the caller destroys next.
std::optional<ScriptError> compile_in_realm(JSContext* cx, std::string_view script, StackLine stack_line) {
  JS::RealmOptions options;
  JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kJourneyGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
  if (!global) return ScriptError{kCouldNotStart, std::nullopt};
  JSAutoRealm realm(cx, global);
  if (!JS::InitRealmStandardClasses(cx)) return ScriptError{kCouldNotStart, std::nullopt};
  JS::CompileOptions compile_options(cx);
  // script_error_line searches the stack text for this very name, so the two must change together.
  compile_options.setFileAndLine("journey.js", 1);
  JS::SourceText<mozilla::Utf8Unit> source;
  // Borrowed means the engine neither copies nor frees the text, so the script's bytes must stay
  // in place until the compile is over.
  if (!source.init(cx, script.data(), script.size(), JS::SourceOwnership::Borrowed)) {
    return describe_script_exception(cx, stack_line);
  }
  // This only builds the script object; running it would take a separate call, and none is made.
  JS::RootedScript compiled(cx, JS::Compile(cx, compile_options, source));
  if (!compiled) return describe_script_exception(cx, stack_line);
  return std::nullopt;
}

// Shared between the caller and the compile thread without a lock: the caller fills it before the
// start and reads it only after the join.
struct CompileJob {
  std::string_view script;
  StackLine stack_line;
  // Empty means that the script compiled.
  std::optional<ScriptError> result;
};

// The engine allows one context per thread, and the plug-in host may hold
// one on the caller's; this thread holds none but the check's own.
void* compile_on_thread(void* arg) {
  auto* job = static_cast<CompileJob*>(arg);
  JSContext* cx = JS_NewContext(kHeapBytes);
  if (cx == nullptr) {
    job->result = ScriptError{kCouldNotStart, std::nullopt};
    return nullptr;
  }
  JS_SetNativeStackQuota(cx, kEngineStackQuota);
  // The engine needs its self-hosted code set up before the first global is made in a context.
  if (!JS::InitSelfHostedCode(cx)) {
    job->result = ScriptError{kCouldNotStart, std::nullopt};
  } else {
    job->result = compile_in_realm(cx, job->script, job->stack_line);
  }
  JS_DestroyContext(cx);
  return nullptr;
}

}  // namespace

std::optional<ScriptError> compile_journey_script(std::string_view script, StackLine stack_line) {
  const ScriptError could_not_start{kCouldNotStart, std::nullopt};
  if (!engine_process_ready()) return could_not_start;
  // The result starts as a failure, so a job that was never carried out could not pass for a
  // script that compiles.
  CompileJob job{script, stack_line, could_not_start};
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return could_not_start;
  pthread_attr_setstacksize(&attr, kThreadStackBytes);
  pthread_t thread;
  const int started = pthread_create(&thread, &attr, compile_on_thread, &job);
  // The thread has taken its settings by now, so the attributes can go whether or not it started.
  pthread_attr_destroy(&attr);
  if (started != 0) return could_not_start;
  // The thread uses job and the caller's script through pointers, so this function must not return
  // before it ends.
  pthread_join(thread, nullptr);
  // A member is not moved by a plain return, so without std::move the message would be copied.
  return std::move(job.result);
}

}  // namespace wick::jsengine
