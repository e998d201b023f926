// How long the offline check takes: over a large working copy of typical
// files of mixed kinds, and on single files at the reader's limits.
// Prints one line per case; run it on its own, not under the test runner.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "checks/spec_file.h"

namespace {

using Clock = std::chrono::steady_clock;

// Ends inside [spec], so bare keys appended by the caller become fields of spec. They must precede
// any further table header in the body, or they would land in that table.
std::string header(const char* kind, const std::string& name) {
  return "apiVersion = \"v1\"\nkind = \"" + std::string(kind) + "\"\n[metadata]\nname = \"" + name +
         "\"\nowner = \"team-a\"\nlabels = { tier = \"prod\" }\n[spec]\n";
}

struct File {
  std::string path;
  std::string text;
};

// The i-th file of a working copy: layers most of all, as in real trees.
File typical_file(int i) {
  const std::string name = "obj-" + std::to_string(i);
  // Two of the six remainders make layers, so 10,000 files give 3,334 layers, 1,667 routes, 1,667
  // workloads, 1,666 journeys and 1,666 targets.
  switch (i % 6) {
    case 0:
    case 1:
      // The trailing "# per core" gives the comment collection something to find.
      return {"layers/" + name + ".toml",
              header("Layer", name) +
                  "precedence = 10\nagentKind = \"telegraf\"\nselector = { matchLabels = { role = \"web\" } }\n"
                  "tags = { env = \"prod\" }\n"
                  "[spec.uses.cpu]\ntemplate = \"cpu\"\nwith = { percpu = true }\n"
                  "[spec.instances.\"inputs.cpu\"]\noptions = { percpu = true } # per core\n"
                  "[spec.instances.\"inputs.mem\"]\noptions = {}\n"};
    case 2:
      return {"routes/" + name + ".toml",
              header("Route", name) +
                  "agentKind = \"vector\"\noutput = { plugin = \"sinks.http\", options = { uri = \"https://x\" } }\n"};
    case 3:
      return {"workloads/" + name + ".toml", header("Workload", name) +
                                                 "connector = \"c1/ns\"\nagentKind = \"vector\"\nversion = \"0.40.1\"\n"
                                                 "env = [{ name = \"LOG\", value = \"info\" }]\n"
                                                 "[[spec.ports]]\nname = \"http\"\nport = 8080\nroutes = [{}]\n"};
    case 4:
      return {"journeys/" + name + ".toml",
              header("Journey", name) +
                  "interval = \"5m\"\ntimeout = \"30s\"\nselector = {}\nscript = \"await x();\"\n"
                  "browser = { startUrl = \"https://app.example\" }\n"};
    default:
      return {"targets/" + name + ".toml",
              header("Targets", name) +
                  "attrs = { site = \"extattrs.Site\" }\n"
                  "source = { connection = \"ib\", object = \"ipv4address\", networks = [\"10.0.0.0/8\"] }\n"};
  }
}

// Runs `body` `rounds` times and prints the time per round.
void measure(const char* name, int rounds, const std::function<bool()>& body) {
  bool all_ok = true;
  const auto start = Clock::now();
  // body() stands to the left of && so that a refusal does not short-circuit the later rounds,
  // which would make the average too low.
  for (int r = 0; r < rounds; ++r) all_ok = body() && all_ok;
  // The mean over all rounds: 3 rounds taking 600 ms print as 200.00 ms.
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / rounds;
  std::printf("%-48s %10.2f ms%s\n", name, ms, all_ok ? "" : "  (refused: inputs are wrong)");
}

// A refused file leaves the check before the canonical text is written, so its time would not
// stand for the full work.
bool accepted(const std::string& path, const std::string& text) {
  return std::holds_alternative<wick::SpecFile>(wick::load_spec_file(path, text));
}

}  // namespace

int main() {
  // Built before the clock starts, so generating the files is not timed.
  std::vector<File> tree;
  for (int i = 0; i < 10000; ++i) tree.push_back(typical_file(i));
  measure("10,000 typical files of mixed kinds", 3, [&] {
    bool ok = true;
    // The call comes first here too: the remaining files are still checked after one is refused.
    for (const File& f : tree) ok = accepted(f.path, f.text) && ok;
    return ok;
  });

  // Leaves the options table open, so the keys added by the loop belong to it.
  std::string big_layer = header("Layer", "big") +
                          "precedence = 1\nagentKind = \"telegraf\"\nselector = {}\n"
                          "[spec.instances.\"inputs.big\"]\n[spec.instances.\"inputs.big\".options]\n";
  for (int i = 0; i < 9980; ++i) {
    // A line is 87 bytes plus the digits of `i`, so the 9,980 lines add 907,070 bytes to the
    // header.
    big_layer += "k" + std::to_string(i) + " = \"" + std::string(80, 'v') + "\"\n";
  }
  std::printf("(layer: %zu bytes)\n", big_layer.size());
  measure("layer near 1 MiB with about 10,000 keys", 5, [&] { return accepted("layers/big.toml", big_layer); });

  // The env array stays open for the first loop and must be closed before the [[spec.ports]]
  // headers begin.
  std::string workload =
      header("Workload", "wide") + "connector = \"c1/ns\"\nagentKind = \"vector\"\nversion = \"0.40.1\"\nenv = [\n";
  for (int i = 0; i < 1000; ++i) workload += "{ name = \"E" + std::to_string(i) + "\", value = \"v\" },\n";
  workload += "]\n";
  for (int i = 0; i < 1000; ++i) {
    // Ports run from 1000 to 1999, and the index keeps the port and route names distinct.
    workload += "[[spec.ports]]\nname = \"p" + std::to_string(i) + "\"\nport = " + std::to_string(1000 + i) +
                "\nroutes = [{ name = \"r" + std::to_string(i) + "\" }]\n";
  }
  measure("Workload with 1,000 ports, routes, env entries", 5,
          [&] { return accepted("workloads/wide.toml", workload); });

  std::string usage = header("Usage", "many") +
                      "selector = {}\ninterval = \"1h\"\nport = 9464\n"
                      "web = { domains = [\n";
  // TOML allows newlines and a trailing comma inside an array, even one nested in an inline table
  // as here.
  for (int i = 0; i < 5000; ++i) usage += "\"*.d" + std::to_string(i) + ".example\",\n";
  usage += "] }\n";
  measure("Usage with 5,000 web domains", 5, [&] { return accepted("usage/many.toml", usage); });
  // The exit status is 0 even after a refusal, which shows in the printed line alone.
  return 0;
}
