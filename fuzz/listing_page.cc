// The one-pass reader of listing pages against the whole value: where it
// reads a page, the items it hands on (whole, or the members a column table
// wants) and the members it returns are those of the page read whole. (What
// it gives up goes to the whole reading, so giving up is never wrong.)
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_reader.h"
#include "core/streamed_items.h"
#include "core/testing/same_json.h"
#include "fuzz_check.h"

namespace {

const std::vector<std::string> kWanted = {"name", "kind", "labels"};

class WantedMembers final : public wick::StreamedItemFields {
 public:
  void begin_item() override { item_ = wick::Json::object(); }
  int wanted(std::string_view key) const override {
    for (std::size_t i = 0; i < kWanted.size(); ++i) {
      if (kWanted[i] == key) return static_cast<int>(i);
    }
    return -1;
  }
  void string_member(int index, std::string_view text) override { item_[kWanted[index]] = std::string(text); }
  void value_member(int index, wick::Json&& value) override { item_[kWanted[index]] = std::move(value); }
  void string_pairs_member(int index, std::span<const std::pair<std::string_view, std::string_view>> pairs) override {
    wick::Json object = wick::Json::object();
    for (const auto& [key, text] : pairs) object[std::string(key)] = std::string(text);
    item_[kWanted[index]] = std::move(object);
  }
  void end_item() override { items.push_back(std::move(item_)); }

  std::vector<wick::Json> items;

 private:
  wick::Json item_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = wick::fuzz::input_text(data, size);
  std::vector<wick::Json> items;
  const auto rest = wick::read_streamed_object_quickly(
      text, "items", [&](wick::Json&& item) { items.push_back(std::move(item)); }, [&] { items.clear(); });
  WantedMembers fields;
  const auto fields_rest = wick::read_streamed_object_quickly(text, "items", fields, [&] { fields.items.clear(); });
  FUZZ_CHECK(rest.has_value() == fields_rest.has_value());
  if (!rest) return 0;

  auto whole = wick::read_json_quickly(text);
  FUZZ_CHECK(whole.has_value() && whole->is_object());
  std::vector<wick::Json> whole_items;
  if (auto it = whole->find("items"); it != whole->end() && it->is_array()) {
    whole_items.assign(it->begin(), it->end());
    *it = wick::Json::array();
  }
  FUZZ_CHECK(wick::same_json(*rest, *whole));
  FUZZ_CHECK(wick::same_json(*fields_rest, *whole));
  FUZZ_CHECK(items.size() == whole_items.size() && fields.items.size() == whole_items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    FUZZ_CHECK(wick::same_json(items[i], whole_items[i]));
    wick::Json wanted = wick::Json::object();
    if (whole_items[i].is_object()) {
      for (const std::string& key : kWanted) {
        if (auto it = whole_items[i].find(key); it != whole_items[i].end()) wanted[key] = *it;
      }
    }
    FUZZ_CHECK(wick::same_json(fields.items[i], wanted));
  }
  return 0;
}
