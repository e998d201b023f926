// The file names planned for one run's evidence (`journey run-show
// --evidence`) and one try's output (`journey try --out`): whatever the
// reply holds, each file is one plain name inside the directory, no two
// share a name (ignoring ASCII case, as file systems that fold case do), no
// item's bytes go under another item's name, and every item is either
// planned or accounted for.
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "commands/journey/evidence.h"
#include "commands/journey/try_output.h"
#include "core/json.h"
#include "core/text.h"
#include "fuzz_check.h"

namespace {

void check_one_component(const std::string& name) {
  FUZZ_CHECK(!name.empty());
  FUZZ_CHECK(name.find('/') == std::string::npos);
  FUZZ_CHECK(name.find('\0') == std::string::npos);
  FUZZ_CHECK(name.front() != '.');
}

// Each name once in `taken`, compared without ASCII case.
void check_unclaimed(std::set<std::string>& taken, const std::string& name) {
  check_one_component(name);
  FUZZ_CHECK(taken.insert(wick::ascii_lower(name)).second);
}

void check_run_plan(const wick::Json& evidence) {
  const wick::EvidencePlan plan = wick::plan_evidence(evidence);
  const std::size_t items = evidence.is_array() ? evidence.size() : 0;
  FUZZ_CHECK(plan.downloads.size() + plan.taken.size() == items);
  std::set<std::string> names;
  std::set<std::int64_t> indexes;
  std::optional<std::size_t> previous;
  for (const wick::EvidenceDownload& d : plan.downloads) {
    FUZZ_CHECK(d.item < items && (!previous || d.item > *previous));
    previous = d.item;
    FUZZ_CHECK(d.index == wick::evidence_index(evidence[d.item]));
    FUZZ_CHECK(d.file_name == wick::evidence_file_name(d.index, evidence[d.item]));
    FUZZ_CHECK(d.file_name.rfind(std::to_string(d.index) + "-", 0) == 0);
    FUZZ_CHECK(indexes.insert(d.index).second);
    check_unclaimed(names, d.file_name);
  }
  for (const wick::EvidenceDownload& t : plan.taken) {
    FUZZ_CHECK(t.item < items);
    FUZZ_CHECK(indexes.count(t.index) == 1);
    // The item that took the index came before this one.
    bool earlier = false;
    for (const wick::EvidenceDownload& d : plan.downloads) earlier = earlier || (d.index == t.index && d.item < t.item);
    FUZZ_CHECK(earlier);
  }
}

void check_try_plan(const wick::Json& evidence) {
  wick::Json items = evidence;
  const std::vector<wick::TryItemFiles> plan = wick::plan_try_files(items);
  std::set<std::string> names = {"result.json"};
  std::optional<std::size_t> previous;
  for (const wick::TryItemFiles& files : plan) {
    FUZZ_CHECK(items.is_array() && files.index < items.size());
    FUZZ_CHECK(!previous || files.index > *previous);
    previous = files.index;
    // What is written is taken out of the item, which result.json holds.
    FUZZ_CHECK(!items[files.index].contains("data"));
    if (files.text_name) FUZZ_CHECK(!items[files.index].contains("text"));
    check_unclaimed(names, files.name);
    if (files.text_name) check_unclaimed(names, *files.text_name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(wick::fuzz::input_text(data, size));
  // The text as every item's kind and part, twice over: the same name
  // again and again.
  const wick::Json named = wick::Json::array({{{"kind", text}, {"part", text}, {"data", ""}, {"text", ""}},
                                              {{"kind", text}, {"part", text}, {"data", ""}},
                                              {{"idx", 1}, {"kind", text}, {"part", text}, {"data", ""}}});
  check_run_plan(named);
  check_try_plan(named);
  // The text as a whole reply, or as its evidence array.
  auto reply = wick::parse_json(text);
  if (!reply) return 0;
  const wick::Json& evidence = reply->is_array() ? *reply : wick::member_or_null(*reply, "evidence");
  check_run_plan(evidence);
  check_try_plan(evidence);
  return 0;
}
