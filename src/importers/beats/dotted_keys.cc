/*
 * Rewrites a settings tree so that no key holds a dot, and takes or stores single values of such a
 * tree by dotted path. The expansion works depth first: a member is expanded, its key split at the
 * dots, and the result placed in or merged into the object being built. The first clash or refused
 * index piece ends the walk with an Error, so the caller never gets a half-built tree. The two
 * path functions follow nested objects only, so a dotted key must be expanded before they can find
 * its value.
 */
#include "importers/beats/dotted_keys.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/text.h"
#include "importers/go_underscores.h"

namespace wick {

namespace {

// The value of `c` as a digit of `base` (2, 8, 10 or 16), or -1.
int digit_value(char c, int base) {
  const int value = hex_digit_value(c);
  return value < base ? value : -1;
}

// The path of the member `key` of the object at `where`.
std::string member_path(const std::string& where, std::string_view key) {
  return where.empty() ? std::string(key) : where + "." + std::string(key);
}

std::string joined_pieces(const std::vector<std::string_view>& pieces, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += (i == 0 ? "" : ".") + std::string(pieces[i]);
  return out;
}

// A key as a token of a JSON pointer.
std::string pointer_token(std::string_view key) {
  // Escapes in one pass, so the '~' of an added "~1" is not escaped again: a/b~ becomes a~1b~0.
  std::string out;
  for (char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

class Expansion {
 public:
  explicit Expansion(const DottedKeyRules& rules) : rules_(rules) {}

  // `where` is the value's dotted path for messages, `pointer` its JSON
  // pointer.
  Result<Json> expand(const Json& value, const std::string& where, const std::string& pointer) {
    if (value.is_array()) {
      Json out = Json::array();
      for (std::size_t i = 0; i < value.size(); ++i) {
        WICK_ASSIGN(Json element,
                    expand(value[i], where + "[" + std::to_string(i) + "]", pointer + "/" + std::to_string(i)));
        out.push_back(std::move(element));
      }
      return out;
    }
    if (!value.is_object()) return value;
    Json out = Json::object();
    std::vector<std::string> keys_so_far;
    for (const auto& [key, member] : value.items()) {
      std::vector<std::string_view> pieces = split_text(key, '.');
      std::string member_pointer = pointer;
      // The pointer follows the pieces, not the key as written, because it has to lead through the
      // expanded value: x.0 gives /x/0.
      for (std::string_view piece : pieces) member_pointer += "/" + pointer_token(piece);
      WICK_ASSIGN(Json expanded, expand(member, member_path(where, key), member_pointer));
      // A key without a dot is not checked, so "0" alone passes. The call gets the enclosing
      // object's pointer, since it appends the pieces itself.
      if (pieces.size() > 1) WICK_TRY(check_index_pieces(where, key, pieces, pointer));
      Json* place = &out;
      for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        const std::string piece(pieces[i]);
        if (!place->contains(piece)) (*place)[piece] = Json::object();
        Json& next = (*place)[piece];
        // With a: 5 beside a.b: 1, the 5 stands where an object is needed. It gives way only if
        // the rules allow that at the path up to this piece, here a, not at the whole key.
        if (!next.is_object()) {
          const std::string path = joined_pieces(pieces, i + 1);
          if (!replaceable(where, path)) return conflict(where, keys_so_far, key, path);
          next = Json::object();
        }
        place = &next;
      }
      std::string last(pieces.back());
      if (!place->contains(last)) {
        (*place)[last] = std::move(expanded);
      } else if ((*place)[last].is_object() && expanded.is_object()) {
        // The key is passed as the start of the path, so that a clash deeper down is reported in
        // full, such as a.b.c.
        if (auto clash = merge((*place)[last], std::move(expanded), key, where)) {
          return conflict(where, keys_so_far, key, *clash);
        }
      } else if (replaceable(where, key)) {
        (*place)[last] = std::move(expanded);
      } else {
        return conflict(where, keys_so_far, key, key);
      }
      keys_so_far.push_back(key);
    }
    return out;
  }

 private:
  // Without a later_replaces function nothing may be replaced. The path is first made to count
  // from the top: a.b below x is asked about as x.a.b.
  bool replaceable(const std::string& where, const std::string& path) const {
    return rules_.later_replaces && rules_.later_replaces(member_path(where, path));
  }

  // The first piece the Beats read as a list index, refused or listed.
  Status check_index_pieces(const std::string& where, const std::string& key,
                            const std::vector<std::string_view>& pieces, const std::string& pointer) {
    // Stops at the first index piece, so a key is listed at most once and the pointer ends at that
    // piece: y.1.z in l[0] gives /l/0/y/1.
    std::string at = pointer;
    for (std::string_view piece : pieces) {
      at += "/" + pointer_token(piece);
      if (!is_index_piece(piece)) continue;
      Error refusal = index_piece(where, key, piece);
      if (rules_.index_keys == nullptr) return refusal;
      rules_.index_keys->push_back(IndexKey{std::move(at), refusal.to_string()});
      return {};
    }
    return {};
  }

  // Merges the members of `from` into `into`; the path (below `at`, itself
  // below `where`) where both hold a value that is not an object and the
  // later may not replace the earlier, if any.
  std::optional<std::string> merge(Json& into, Json from, const std::string& at, const std::string& where) const {
    // Members move over one at a time, so `into` may be partly changed when a clash is returned;
    // expand then gives up the whole result.
    for (auto& [key, member] : from.items()) {
      const std::string path = at + "." + key;
      if (!into.contains(key)) {
        into[key] = std::move(member);
      } else if (into[key].is_object() && member.is_object()) {
        if (auto clash = merge(into[key], std::move(member), path, where)) return clash;
      } else if (replaceable(where, path)) {
        into[key] = std::move(member);
      } else {
        return path;
      }
    }
    return std::nullopt;
  }

  // The earlier key of the table that also reaches `path`: the last one
  // whose path and `path` begin one with the other.
  static Error conflict(const std::string& where, const std::vector<std::string>& earlier_keys, const std::string& key,
                        const std::string& path) {
    // The character after the shorter path has to be a dot: a reaches a.b but not ab. A later
    // match overwrites an earlier one.
    std::string earlier;
    for (const std::string& candidate : earlier_keys) {
      const std::string& shorter = candidate.size() < path.size() ? candidate : path;
      const std::string& longer = candidate.size() < path.size() ? path : candidate;
      if (longer.starts_with(shorter) && (longer.size() == shorter.size() || longer[shorter.size()] == '.')) {
        earlier = candidate;
      }
    }
    return Error((where.empty() ? "" : where + ": ") + "the keys " + earlier + " and " + key +
                 " both give a value at " + path + ", which the Beat may refuse or read otherwise; write it once");
  }

  static Error index_piece(const std::string& where, const std::string& key, std::string_view piece) {
    return Error((where.empty() ? "" : where + ": ") + "the key " + key + " holds " + std::string(piece) +
                 ", which the Beat reads as a list index, not a key; write the list itself");
  }

  // A reference, so the rules have to outlive this object.
  const DottedKeyRules& rules_;
};

}  // namespace

bool is_index_piece(std::string_view piece) {
  if (!go_underscores_ok(piece)) return false;
  const bool negative = !piece.empty() && piece[0] == '-';
  if (!piece.empty() && (piece[0] == '+' || piece[0] == '-')) piece.remove_prefix(1);
  if (piece.empty()) return false;
  int base = 10;
  bool prefixed = false;
  if (piece[0] == '0') {
    // A base letter counts only with something after it. For 0x alone the mark stays zero and the
    // base 8, and the x then fails as a digit.
    const char mark = piece.size() >= 3 ? ascii_lower(piece[1]) : '\0';
    base = mark == 'b' ? 2 : mark == 'o' ? 8 : mark == 'x' ? 16 : 8;
    prefixed = base != 8 || mark == 'o';
    piece.remove_prefix(prefixed ? 2 : 1);
    if (piece.empty()) return true;  // "0"
  }
  std::uint64_t value = 0;
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  for (char c : piece) {
    if (c == '_') continue;
    const int value_of_c = digit_value(c, base);
    if (value_of_c < 0) return false;
    const auto digit = static_cast<std::uint64_t>(value_of_c);
    // Tested before multiplying, so that nothing wraps. After 922337203685477580 a digit 8 just
    // fits and gives 2^63, while a 9 lowers the quotient to 922337203685477579 and the piece is
    // refused.
    if (value > (kLimit - digit) / static_cast<std::uint64_t>(base)) return false;
    value = value * static_cast<std::uint64_t>(base) + digit;
  }
  // A magnitude of exactly 2^63 fits only below zero: -9223372036854775808 is an index, the same
  // digits without the minus are a key.
  return negative || value < kLimit;
}

Result<Json> expand_dotted_keys(const Json& value, const DottedKeyRules& rules) {
  return Expansion(rules).expand(value, "", "");
}

std::optional<Json> take_dotted_path(Json& object, std::string_view path) {
  if (!object.is_object()) return std::nullopt;
  std::size_t dot = path.find('.');
  if (dot == std::string_view::npos) {
    auto found = object.find(std::string(path));
    if (found == object.end()) return std::nullopt;
    Json value = std::move(*found);
    object.erase(found);
    return value;
  }
  auto inner = object.find(std::string(path.substr(0, dot)));
  if (inner == object.end() || !inner->is_object()) return std::nullopt;
  std::optional<Json> taken = take_dotted_path(*inner, path.substr(dot + 1));
  // Runs on the way back up, so emptied objects go from the innermost outwards. One that was empty
  // beforehand goes too, even when nothing was taken.
  if (inner->empty()) object.erase(inner);
  return taken;
}

void set_dotted_path(Json& object, std::string_view path, Json value) {
  std::size_t dot = path.find('.');
  if (dot == std::string_view::npos) {
    object[std::string(path)] = std::move(value);
    return;
  }
  std::string first(path.substr(0, dot));
  // Below an object added here nothing exists yet, so a non-object can stop the walk only before
  // anything was added: a dropped value leaves the tree unchanged.
  if (!object.contains(first)) object[first] = Json::object();
  Json& inner = object[first];
  if (!inner.is_object()) return;
  set_dotted_path(inner, path.substr(dot + 1), std::move(value));
}

}  // namespace wick
