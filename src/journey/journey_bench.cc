// The journey import and script check at scale: a 10,000-step recording
// imported, and a script of several megabytes checked. Prints the median
// time of a few runs and the process's peak memory after each part.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/json.h"
#include "journey/chrome_import.h"
#include "journey/script_check.h"
#include "journey/script_compile.h"
#include "journey/script_lexer.h"

namespace {

double peak_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

template <class F>
double median_ms(int runs, F&& body) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    body();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// A recording of `steps` steps as a session on a shop would give: one
// navigate, then clicks, key presses and, unless `compact`, typed values and
// page changes. The compact one keeps its script within the size a journey
// file may hold.
wick::Json recording(std::size_t steps, bool compact) {
  wick::Json list = wick::Json::array();
  list.push_back({{"type", "navigate"}, {"url", "https://shop.example.com/"}});
  for (std::size_t i = 1; list.size() < steps; ++i) {
    if (compact) {
      if (i % 2 == 0) {
        list.push_back({{"type", "click"}, {"selectors", {{"#i" + std::to_string(i)}}}});
      } else {
        list.push_back({{"type", "keyDown"}, {"key", "Tab"}});
        list.push_back({{"type", "keyUp"}, {"key", "Tab"}});
      }
      continue;
    }
    const std::string id = std::to_string(i);
    switch (i % 4) {
      case 0:
        list.push_back({{"type", "click"},
                        {"target", "main"},
                        {"selectors", {{"aria/Item " + id}, {"#i" + id}}},
                        {"offsetX", 5},
                        {"offsetY", 5}});
        break;
      case 1:
        list.push_back({{"type", "keyDown"}, {"key", "Tab"}});
        list.push_back({{"type", "keyUp"}, {"key", "Tab"}});
        break;
      case 2:
        list.push_back({{"type", "change"}, {"selectors", {{"#q"}}}, {"value", "q" + id}});
        break;
      default:
        list.push_back({{"type", "click"},
                        {"selectors", {{"#n"}}},
                        {"assertedEvents", {{{"type", "navigation"}, {"url", "https://shop.example.com/p" + id}}}}});
    }
  }
  return {{"title", "Large session"}, {"steps", list}};
}

std::string large_script(std::size_t bytes) {
  // A framework name declared once and used in every block: each use asks
  // whether it was declared before.
  std::string script = "// A generated script\nconst driver = app;\n";
  for (std::size_t i = 0; script.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    script += "app.step(\"page " + n + "\");\n";
    script += "app.click({ role: \"button\", name: \"Buy " + n + "\" });\n";
    script += "app.fill({ css: \"#q\" }, `term ${" + n + " + 1}`);\n";
    script += "const v" + n + " = app.readText({ text: \"Total\" }) / 2; // price\n";
    script += "app.assert(v" + n + ", \"no total\");\n";
    script += "driver.click({ css: \"#next\" });\n";
  }
  return script;
}

}  // namespace

int main() {
  std::printf("peak memory at start: %.1f MiB\n", peak_mib());

  for (const bool compact : {true, false}) {
    const wick::Json recorded = recording(10'000, compact);
    const wick::ChromeImportOptions options{"large-session", "web-team", std::nullopt, std::nullopt};
    std::string outcome;
    const double import_ms = median_ms(5, [&] {
      auto result = wick::import_chrome_recording(options, recorded);
      outcome = result ? "imported, " + std::to_string(result->file.size()) + " bytes of file, " +
                             std::to_string(result->warnings.size()) + " warnings"
                       : "refused: " + result.error().to_string();
    });
    std::printf("import of %zu %s steps: median %.1f ms (5 runs), %s; peak %.1f MiB\n", recorded["steps"].size(),
                compact ? "click and key" : "mixed", import_ms, outcome.c_str(), peak_mib());
  }

  const std::string script = large_script(4 * 1024 * 1024);
  std::size_t messages = 0;
  const double check_ms = median_ms(3, [&] { messages = wick::check_journey_script(script).size(); });
  std::printf("script check of %.1f MiB: median %.1f ms (3 runs), %zu messages; peak %.1f MiB\n",
              static_cast<double>(script.size()) / (1024.0 * 1024.0), check_ms, messages, peak_mib());
  // The two stages on their own.
  const double compile_ms = median_ms(3, [&] { (void)wick::compile_journey_script(script); });
  const double lex_ms = median_ms(3, [&] { (void)wick::lex_journey_script(script); });
  std::printf("  of which: compile %.1f ms, tokenizer %.1f ms (medians)\n", compile_ms, lex_ms);
  return 0;
}
