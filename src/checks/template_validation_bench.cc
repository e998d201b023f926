// Times validate_template on a Telegraf template with 1,000 alerts of ten
// parameter references each: every alert is rendered and parsed.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "checks/template_validation.h"
#include "spec/kind_spec.h"

int main() {
  wick::TemplateSpec spec;
  spec.agentKind = wick::AgentKind::Telegraf;
  spec.useTag = "use";
  // One plain instance keeps the spec free of the finding that a template without instances gets.
  spec.instances["inputs.cpu"] = wick::TemplateInstance{};
  for (int p = 0; p < 10; ++p) {
    wick::Param param;
    param.type = wick::ParamType::Number;
    // References in alerts are accepted only for parameters marked as alert parameters, and an
    // integer or number type is required for that mark.
    param.alert = true;
    spec.params["limit" + std::to_string(p)] = param;
  }
  for (int a = 0; a < 1000; ++a) {
    wick::Alert alert;
    std::string expr = "sum by (host) (rate(errors_total{job=~\"api|web\"}[$window]))";
    // Even p adds " < " and odd p adds " > ", so the text continues "< $param.limit0 >
    // $param.limit1" up to limit9.
    for (int p = 0; p < 10; ++p) expr += (p % 2 ? " > " : " < ") + std::string("$param.limit") + std::to_string(p);
    alert.expr = expr;
    alert.window = "5m";
    alert.for_ = "10m";
    spec.alerts["Alert" + std::to_string(a)] = alert;
  }
  const int rounds = 5;
  std::size_t findings = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    // validate_template appends, so each round needs an empty vector; findings then holds the
    // count of the last round, not a sum.
    std::vector<wick::Diagnostic> out;
    wick::validate_template("templates/t.toml", spec, out);
    findings = out.size();
  }
  std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("validate_template 1000 alerts x 10 references  %9.3f ms per template  %zu findings\n",
              elapsed.count() / rounds, findings);
  return 0;
}
