#include "importers/yaml_reader.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

#include <yaml-cpp/anchor.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include "core/json.h"
#include "core/text.h"
#include "core/unicode.h"

namespace wick {

namespace {

std::string at(const YAML::Mark& mark, const std::string& message) {
  if (mark.line < 0) return message;
  return "line " + std::to_string(mark.line + 1) + ", column " + std::to_string(mark.column + 1) + ": " + message;
}

bool all_digits(std::string_view s, int base) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok = base == 8    ? is_octal_digit(c)
              : base == 16 ? is_ascii_hex_digit(c)
                           : is_ascii_digit(c);
    if (!ok) return false;
  }
  return true;
}

std::optional<Json> integer(std::string_view digits, int base, bool negative) {
  errno = 0;
  std::string text(digits);
  unsigned long long magnitude = std::strtoull(text.c_str(), nullptr, base);
  if (errno == ERANGE) return std::nullopt;
  if (!negative) return Json(static_cast<std::uint64_t>(magnitude));
  constexpr auto kMinMagnitude = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()) + 1;
  if (magnitude > kMinMagnitude) return std::nullopt;
  if (magnitude == kMinMagnitude) return Json(std::numeric_limits<std::int64_t>::min());
  return Json(-static_cast<std::int64_t>(magnitude));
}

bool is_core_float(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  std::size_t int_start = i;
  while (i < s.size() && is_ascii_digit(s[i])) ++i;
  std::size_t int_digits = i - int_start;
  std::size_t frac_digits = 0;
  bool dot = false;
  if (i < s.size() && s[i] == '.') {
    dot = true;
    ++i;
    std::size_t frac_start = i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i;
    frac_digits = i - frac_start;
  }
  if (int_digits + frac_digits == 0) return false;
  bool exponent = false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    exponent = true;
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    std::size_t exp_start = i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i;
    if (i == exp_start) return false;
  }
  return i == s.size() && (dot || exponent);
}

// The typed value of a plain scalar; nullopt for a text that must be refused,
// with `refusal` set.
std::optional<Json> plain_scalar(const std::string& s, std::string& refusal) {
  if (s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL") return Json(nullptr);
  if (s == "true" || s == "True" || s == "TRUE") return Json(true);
  if (s == "false" || s == "False" || s == "FALSE") return Json(false);
  std::string_view v = s;
  if (v.substr(0, 2) == "0o" && all_digits(v.substr(2), 8)) {
    if (auto n = integer(v.substr(2), 8, false)) return n;
    refusal = "integer out of range: " + s;
    return std::nullopt;
  }
  if (v.substr(0, 2) == "0x" && all_digits(v.substr(2), 16)) {
    if (auto n = integer(v.substr(2), 16, false)) return n;
    refusal = "integer out of range: " + s;
    return std::nullopt;
  }
  bool negative = !v.empty() && v[0] == '-';
  std::string_view unsigned_part = (!v.empty() && (v[0] == '-' || v[0] == '+')) ? v.substr(1) : v;
  bool leading_zero = unsigned_part.size() > 1 && unsigned_part[0] == '0' && unsigned_part[1] >= '0' &&
                      unsigned_part[1] <= '9';
  if (all_digits(unsigned_part, 10)) {
    if (leading_zero) return Json(s);
    if (auto n = integer(unsigned_part, 10, negative)) return n;
    refusal = "integer out of range: " + s;
    return std::nullopt;
  }
  if (is_core_float(v)) {
    if (leading_zero) return Json(s);
    return Json(std::strtod(s.c_str(), nullptr));
  }
  std::string_view special = unsigned_part;
  if (special == ".inf" || special == ".Inf" || special == ".INF" || v == ".nan" || v == ".NaN" || v == ".NAN") {
    refusal = s + " has no JSON form";
    return std::nullopt;
  }
  return Json(s);
}

class Converter {
 public:
  Result<Json> convert(const YAML::Node& node) {
    if (++nodes_ > kMaxYamlNodes) {
      return Error(at(node.Mark(), "more than " + std::to_string(kMaxYamlNodes) +
                                       " nodes once aliases are expanded"));
    }
    if (path_.size() >= kMaxYamlDepth) {
      return Error(at(node.Mark(), "nested deeper than " + std::to_string(kMaxYamlDepth) + " levels"));
    }
    for (const YAML::Node& open : path_) {
      if (open.is(node)) return Error(at(node.Mark(), "an alias refers to a node that contains it"));
    }
    switch (node.Type()) {
      case YAML::NodeType::Null:
      case YAML::NodeType::Undefined:
        return Json(nullptr);
      case YAML::NodeType::Scalar:
        return scalar(node);
      case YAML::NodeType::Sequence: {
        path_.push_back(node);
        Json array = Json::array();
        for (const YAML::Node& item : node) {
          WICK_ASSIGN(Json value, convert(item));
          array.push_back(std::move(value));
        }
        path_.pop_back();
        return array;
      }
      case YAML::NodeType::Map: {
        path_.push_back(node);
        Json object = Json::object();
        for (const auto& entry : node) {
          const YAML::Node& key = entry.first;
          // A null key ("~", or none at all) is a scalar too; it keeps its text.
          if (!key.IsScalar() && !key.IsNull()) return Error(at(key.Mark(), "a mapping key is not a scalar"));
          const std::string& name = key.Scalar();
          if (object.contains(name)) return Error(at(key.Mark(), "duplicate key " + wick::quoted(name)));
          WICK_ASSIGN(Json value, convert(entry.second));
          object[name] = std::move(value);
        }
        path_.pop_back();
        return object;
      }
    }
    return Json(nullptr);
  }

 private:
  Result<Json> scalar(const YAML::Node& node) {
    const std::string& tag = node.Tag();
    const std::string& text = node.Scalar();
    // "!" marks a quoted or block scalar: always text.
    if (tag == "!" || tag == "tag:yaml.org,2002:str") return Json(text);
    std::string refusal;
    std::optional<Json> value = plain_scalar(text, refusal);
    if (!value) return Error(at(node.Mark(), refusal));
    return std::move(*value);
  }

  std::size_t nodes_ = 0;
  std::vector<YAML::Node> path_;
};

// Counts the documents of a stream up to the second, and where the second
// one's first node stands, without building any node.
class DocumentCounter final : public YAML::EventHandler {
 public:
  std::size_t documents = 0;
  YAML::Mark second;

  void OnDocumentStart(const YAML::Mark&) override { ++documents; }
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t) override { node(mark); }
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override { node(mark); }
  void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t, const std::string&) override {
    node(mark);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                       YAML::EmitterStyle::value) override {
    node(mark);
  }
  void OnSequenceEnd() override {}
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {
    node(mark);
  }
  void OnMapEnd() override {}

 private:
  void node(const YAML::Mark& mark) {
    if (documents == 2 && !seen_second_) {
      second = mark;
      seen_second_ = true;
    }
  }
  bool seen_second_ = false;
};

// yaml-cpp's LoadAll never ends on some malformed streams (a lone ","): its
// parser reports one empty document after another, each one allocated. The
// bare parser, stopped at the second document, tells the several-document
// case apart first, so LoadAll only ever sees a stream of at most one.
Result<std::size_t> count_documents(std::string_view text, YAML::Mark& second) {
  std::istringstream in{std::string(text)};
  YAML::Parser parser(in);
  DocumentCounter counter;
  while (counter.documents < 2 && parser.HandleNextDocument(counter)) {
  }
  second = counter.second;
  return counter.documents;
}

}  // namespace

Result<Json> read_yaml(std::string_view text) {
  if (!is_valid_utf8(text)) return Error("not valid UTF-8");
  std::vector<YAML::Node> documents;
  try {
    YAML::Mark second;
    WICK_ASSIGN(std::size_t count, count_documents(text, second));
    if (count > 1) return Error(at(second, "several documents; one is expected"));
    documents = YAML::LoadAll(std::string(text));
  } catch (const YAML::Exception& e) {
    return Error(at(e.mark, e.msg));
  }
  if (documents.empty()) return Json(nullptr);
  try {
    return Converter().convert(documents[0]);
  } catch (const YAML::Exception& e) {
    return Error(at(e.mark, e.msg));
  }
}

}  // namespace wick
