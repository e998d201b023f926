// Reading a chain of definitions, each under the one before:
//   n1 ::= { enterprises 1 }, n2 ::= { n1 1 }, ...
// The OID of link k has k pieces, so the OID texts alone grow with the
// square of the chain's length; the reading around them (resolution, sort)
// should add no more than that. Prints the time and the peak memory of the
// process for a few lengths; an optional argument gives one length.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "mib/mib_object.h"
#include "mib/mib_reader.h"

namespace {

std::string chain_module(int links) {
  std::string text = "CHAIN-MIB DEFINITIONS ::= BEGIN\nn1 OBJECT IDENTIFIER ::= { enterprises 1 }\n";
  for (int i = 2; i <= links; ++i) {
    text += "n" + std::to_string(i) + " OBJECT IDENTIFIER ::= { n" + std::to_string(i - 1) + " 1 }\n";
  }
  return text + "END\n";
}

long peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

void measure(int links) {
  const std::vector<wick::MibSource> sources = {{"chain.mib", chain_module(links)}};
  const auto start = std::chrono::steady_clock::now();
  const wick::MibParseResult result = wick::parse_mib_modules(sources);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::size_t oid_bytes = 0;
  for (const wick::MibObject& o : result.objects) oid_bytes += o.oid.size();
  std::printf("%6d links: %8.3f s, %zu objects, %6.1f MB of OID text, peak RSS %ld MB\n", links, took.count(),
              result.objects.size(), oid_bytes / 1e6, peak_rss_mb());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    measure(std::atoi(argv[1]));
    return 0;
  }
  for (int links : {5000, 10000, 20000, 40000}) measure(links);
  return 0;
}
