// The table of environment variables against the program's sources: every
// variable a source file reads is in the table (the manual page is printed
// from it), and every variable of the table is read somewhere; and only the
// process entry's seams and the HTTPS module read the process's own
// environment or working directory.
#include "cli/environment_variables.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace wick {
namespace {

namespace fs = std::filesystem;

// The program's own sources: no tests, test support or benchmarks.
bool program_source(const fs::path& path) {
  const std::string name = path.filename().string();
  if (!name.ends_with(".cc") && !name.ends_with(".h")) return false;
  if (name.ends_with("_test.cc") || name.ends_with("_bench.cc")) return false;
  for (const auto& part : path) {
    if (part == "testing" || part == "testdata") return false;
  }
  return true;
}

// Calls `visit` with every line of the program's own sources, its file
// named from the source tree's root ("src/cli/main.cc") and its number.
void for_each_program_line(
    const std::function<void(const std::string& file, int number, const std::string& line)>& visit) {
  const fs::path root(WICK_SOURCE_DIR);
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    if (!entry.is_regular_file() || !program_source(entry.path())) continue;
    const std::string file = entry.path().lexically_relative(root).generic_string();
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) visit(file, number, line);
  }
}

struct SourceReads {
  // The argument of each getenv call, with where it was seen.
  std::map<std::string, std::string> getenv_arguments;
  // The names given literally to the program's lookups.
  std::set<std::string> names;
};

SourceReads scan_sources() {
  // getenv(ARG) and secure_getenv(ARG), ARG a name or a call without
  // arguments.
  const std::regex getenv_call(R"(\b(?:secure_)?getenv\(([A-Za-z0-9_.:]*(?:\(\))?)\))");
  // The lookups that take a variable's name: the grammar's with_env, the
  // cli's EnvLookup (env, and utf8_setting and base_dir that take it), and
  // the HTTPS client's table of proxy variables (ProxyVariable{...}).
  const std::regex lookup_call(
      R"re(\b(?:with_env|env|utf8_setting|base_dir|ProxyVariable)[({](?:env, )?"([A-Za-z_][A-Za-z0-9_]*)"(?:, "([A-Za-z_][A-Za-z0-9_]*)")?)re");
  SourceReads reads;
  for_each_program_line([&](const std::string& file, int number, const std::string& line) {
    // Either pattern needs one of these; the regular expressions are slow
    // enough to be worth sparing the other lines.
    if (line.find("getenv(") == std::string::npos && line.find("(\"") == std::string::npos &&
        line.find("{\"") == std::string::npos && line.find("(env, \"") == std::string::npos) {
      return;
    }
    const std::string where = file + ":" + std::to_string(number);
    for (std::sregex_iterator m(line.begin(), line.end(), getenv_call), end; m != end; ++m) {
      reads.getenv_arguments.emplace((*m)[1].str(), where);
    }
    for (std::sregex_iterator m(line.begin(), line.end(), lookup_call), end; m != end; ++m) {
      for (std::size_t group = 1; group < m->size(); ++group) {
        if ((*m)[group].matched) reads.names.insert((*m)[group].str());
      }
    }
  });
  return reads;
}

const EnvironmentVariable* listed(const std::string& name) {
  for (const EnvironmentVariable& variable : kEnvironmentVariables) {
    if (variable.name == name) return &variable;
  }
  return nullptr;
}

// Listed by itself, or as the lower-case spelling its upper-case entry names
// (the proxy variables).
bool covered(const std::string& name) {
  if (listed(name)) return true;
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const EnvironmentVariable* variable = listed(upper);
  return variable && variable->meaning.find(name) != std::string_view::npos;
}

TEST(EnvironmentVariables, TheTableNamesEveryVariableTheProgramReads) {
  // What each getenv call reads: a name a lookup passes on, or OpenSSL's
  // variable of its default trust store.
  const std::map<std::string, std::string> readers = {
      {"name", "a lookup's name"},
      {"name.c_str()", "a lookup's name"},
      {"X509_get_default_cert_file_env()", "SSL_CERT_FILE"},
      {"X509_get_default_cert_dir_env()", "SSL_CERT_DIR"},
  };
  SourceReads reads = scan_sources();
  ASSERT_FALSE(reads.getenv_arguments.empty());
  for (const auto& [argument, where] : reads.getenv_arguments) {
    const auto reader = readers.find(argument);
    if (reader == readers.end()) {
      ADD_FAILURE() << where << ": getenv(" << argument
                    << ") reads a variable this test cannot name: read it through a lookup, or add it here";
    } else if (reader->second != "a lookup's name") {
      reads.names.insert(reader->second);
    }
  }
  for (const std::string& name : reads.names) {
    EXPECT_TRUE(covered(name)) << name << " is read but not in kEnvironmentVariables";
  }
  for (const EnvironmentVariable& variable : kEnvironmentVariables) {
    EXPECT_TRUE(reads.names.contains(std::string(variable.name))) << variable.name << " is listed but never read";
    EXPECT_FALSE(variable.meaning.empty()) << variable.name;
  }
}

// A run answers to the environment and the working directory it is given
// (the program's body also runs inside test programs, whose own are not the
// run's): the process's are read where the process entry takes them, and by
// the HTTPS module for its process-wide settings (proxies, the system's CA
// store).
TEST(EnvironmentVariables, OnlyTheProcessEntryAndTheHttpsModuleReadTheProcess) {
  const std::set<std::string> readers = {"src/cli/environment.cc", "src/cli/process_io.cc",
                                         "src/https/proxy_settings.cc", "src/https/tls_config.cc"};
  const std::regex process_read(R"(\b(?:secure_)?getenv\(|\bcurrent_path\(|\benviron\b)");
  for_each_program_line([&](const std::string& file, int number, const std::string& line) {
    if (readers.contains(file)) return;
    if (line.find("getenv(") == std::string::npos && line.find("current_path(") == std::string::npos &&
        line.find("environ") == std::string::npos) {
      return;
    }
    if (std::regex_search(line, process_read)) {
      ADD_FAILURE() << file << ":" << number
                    << " reads the process's environment or working directory: read the run's (its Environment "
                       "and lookup, ProcessIo's or the command context's cwd)";
    }
  });
}

}  // namespace
}  // namespace wick
