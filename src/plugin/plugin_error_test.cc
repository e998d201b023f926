/*
 * Pins the exact text users see. One table pairs a PluginError from each factory with its message,
 * a second pairs durations with their compact form, and two further checks wrap errors in Error to
 * show that wrapping adds no text.
 */
#include "plugin/plugin_error.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// A new Kind needs a row here, since the table is written by hand and nothing ties it to the enum.
TEST(PluginError, DisplayTexts) {
  // The id of an empty byte sequence is the same on each run, so its hex form can be spelled out
  // below.
  const ModuleId id = module_id_of({});
  struct Case {
    PluginError error;
    std::string display;
  } cases[] = {
      {PluginError::compile("bad magic"), "compiling the module: bad magic"},
      {PluginError::not_loaded(id),
       "module e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 is not loaded"},
      {PluginError::instantiate("unknown import"), "instantiating the module: unknown import"},
      {PluginError::timeout(std::chrono::seconds(5)), "the module ran longer than 5s"},
      {PluginError::out_of_fuel(), "the module ran out of fuel"},
      {PluginError::exit(3, "oops\n"), "the module exited with code 3: oops\n"},
      {PluginError::trap("unreachable", "x"), "the module trapped: unreachable; stderr: x"},
      {PluginError::invalid_request("too big"), "invalid request: too big"},
      {PluginError::rejected("unknown parser"), "unknown parser"},
      {PluginError::response("trailing characters at line 1 column 3"),
       "invalid module response: trailing characters at line 1 column 3"},
      {PluginError::cache("/c/x.cwasm", std::make_error_code(std::errc::permission_denied)),
       "module cache /c/x.cwasm: Permission denied (os error 13)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.message(), c.display);
  // Rejected has no prefix of its own, so the module's words reach the user unchanged, even
  // through Error.
  EXPECT_EQ(Error(PluginError::rejected("no")).to_string(), "no");
  // The report names the file and the system's text once each.
  EXPECT_EQ(Error(PluginError::cache("/c", std::make_error_code(std::errc::permission_denied))).to_string(),
            "module cache /c: Permission denied (os error 13)");
}

// 1500 µs-scale values show the unit choice: 1250 µs is at least 1 ms, so it prints as 1.25ms,
// while 300 ms stays below 1 s and keeps its unit.
TEST(CompactDuration, LargestUnitWithTheFractionNeeded) {
  using namespace std::chrono;
  struct Case {
    nanoseconds d;
    const char* text;
  } cases[] = {
      {seconds(5), "5s"},           {milliseconds(1500), "1.5s"},
      {milliseconds(300), "300ms"}, {microseconds(1250), "1.25ms"},
      {nanoseconds(1500), "1.5µs"}, {nanoseconds(7), "7ns"},
      {nanoseconds(0), "0ns"},
  };
  // Zero is at least 1 in no unit and falls to "0ns".
  for (const Case& c : cases) EXPECT_EQ(compact_duration(c.d), c.text);
}

}  // namespace
}  // namespace wick
