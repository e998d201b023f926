// `explain` outside a working copy: host resolution, request body and the provenance
// text. The working-copy side is in the scenarios.
#include <gtest/gtest.h>

#include "commands/testing/family_line.h"
#include "commands/testing/preview_fixtures.h"

namespace wick {
namespace {

// Two requests are expected in this order: the host is fetched, then `--kind telegraf` settles on
// agent `t1`, whose id goes into the explain body. That body holds only the path and the target,
// with no base revision and no changes. The winner shows its precedence 200 and its directive,
// while the overridden step's precedence 2.5 is not taken as a rank and gives `route`, and its
// `set` directive is left out.
TEST(ExplainCommand, ProvenanceText) {
  check_family_case("explain", {.name = "winner then overridden steps",
                                .args = {"web", "inputs.cpu.options.percpu", "--kind", "telegraf"},
                                .replies = {{200, kHostTwoKinds},
                                            {200, R"({"entries":[{"path":"inputs.cpu.options.percpu","value":true,
                     "winner":{"file":"layers/a.toml","precedence":200,"directive":"append","value":true},
                     "overridden":[{"file":"f.toml","template_file":"t.toml","use":"u","target_sets":["x","y"],"precedence":2.5,"directive":"set"}]}]})"}},
                                .requests = {"GET /api/v1/hosts/web", "POST /api/v1/preview/explain"},
                                .bodies = {R"({"path":"inputs.cpu.options.percpu","target":{"agent_id":"t1"}})"},
                                .out = "inputs.cpu.options.percpu = true\n"
                                       "  \u2190 layers/a.toml  (200, append) true\n"
                                       "  \u2190 t.toml via f.toml (use u, reading x, y)  (route)\n"});
}

}  // namespace
}  // namespace wick
