/*
 * Turns file, directory and level names into object names and spec paths for imported layers. A
 * path is cut to its stem, made into a slug and put behind "imported-"; the file path is then
 * derived from that object name, not from the input. Different inputs can end in the same name or
 * path, so the dedupe functions run last, over the whole list in order. They keep no state between
 * calls, and the order of the list decides which entry keeps its plain name.
 */
#include "importers/import_names.h"

#include <cstdio>
#include <set>
#include <system_error>

#include "core/sha256.h"
#include "core/text.h"
#include "core/unicode.h"

namespace wick {

std::string slugify(std::string_view text, std::string_view keep) {
  std::string slug;
  for (char32_t c : decode_utf8(to_lower_full(text))) {
    // The range test guards the cast: U+4E2E cut to a char is 0x2E, a '.', and would pass for a
    // kept dot.
    bool ascii_kept = c < 0x80 && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                   keep.find(static_cast<char>(c)) != std::string_view::npos);
    if (ascii_kept) {
      slug.push_back(static_cast<char>(c));
    } else if (slug.empty() || slug.back() != '-') {
      slug.push_back('-');
    }
  }
  std::size_t begin = slug.find_first_not_of('-');
  // Without this return, substr would throw for a text of which only hyphens, or nothing, is left.
  if (begin == std::string::npos) return "";
  std::size_t end = slug.find_last_not_of('-');
  return slug.substr(begin, end - begin + 1);
}

namespace {

std::string trimmed_name_slug(std::string slug) {
  const std::size_t begin = slug.find_first_not_of(".-");
  if (begin == std::string::npos) return "";
  return slug.substr(begin, slug.find_last_not_of(".-") - begin + 1);
}

// "u043a-u043b": the code points beyond ASCII.
std::string code_point_slug(std::string_view text) {
  std::string slug;
  for (char32_t c : decode_utf8(text)) {
    if (c < 0x80) continue;
    // Room enough: 'u', at most eight hex digits and the final zero take ten bytes.
    char hex[16];
    std::snprintf(hex, sizeof hex, "u%04x", static_cast<unsigned>(c));
    slug += (slug.empty() ? "" : "-") + std::string(hex);
  }
  return slug;
}

}  // namespace

std::string name_slug(std::string_view text, std::string_view keep) {
  std::string slug = trimmed_name_slug(slugify(text, keep));
  // Reads the text as given, not lower-cased, so "Узлы" and "узлы" get different slugs.
  if (slug.empty()) slug = code_point_slug(text);
  if (slug.size() <= kMaxNameSlug) return slug;
  // 191 bytes, a hyphen and 8 digits make 200. The cut can fall just after a dot or hyphen, so the
  // end is trimmed again. The hash covers the whole name, beyond the cut too.
  const std::string kept = trimmed_name_slug(slug.substr(0, kMaxNameSlug - 9));
  return kept + "-" + sha256_hex(text).substr(0, 8);
}

namespace {

// The last component's stem, the way file-system path libraries take it:
// trailing separators ignored, "." and ".." have none, a lone leading dot
// counts as part of the name.
std::optional<std::string> file_stem(std::string_view path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  std::size_t slash = path.find_last_of("/\\");
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last.empty() || last == "..") return std::nullopt;
  if (last == ".") return std::nullopt;
  std::size_t dot = last.rfind('.');
  // With the only dot in front, ".hidden" is all stem; "x..conf" gives "x.", whose dot name_slug
  // drops.
  if (dot == std::string_view::npos || dot == 0) return std::string(last);
  return std::string(last.substr(0, dot));
}

}  // namespace

std::string imported_object_name(std::string_view path, std::string_view fallback) {
  const std::optional<std::string> stem = file_stem(path);
  std::string slug = stem ? name_slug(lossy_utf8(*stem), ".") : "";
  if (slug.empty()) slug = name_slug(fallback, ".");
  return "imported-" + slug;
}

std::string input_directory_name(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(dir, ec);
  if (ec) resolved = std::filesystem::absolute(dir, ec).lexically_normal();
  // A path that ends in a separator has no filename; its parent is the same directory without it.
  // The root stays as it is and yields "".
  if (!resolved.has_filename()) resolved = resolved.parent_path();
  return lossy_utf8(resolved.filename().string());
}

std::string imported_file_path(const ImportOptions& options, std::string_view name) {
  std::string_view prefix = options.prefix;
  while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
  constexpr std::string_view kLead = "imported-";
  while (name.substr(0, kLead.size()) == kLead) name.remove_prefix(kLead.size());
  return std::string(prefix) + "/" + std::string(name) + ".toml";
}

void dedupe_names(std::vector<std::string>& names) {
  std::set<std::string> taken;
  for (std::string& name : names) {
    while (taken.count(name) != 0) name += "-2";
    taken.insert(name);
  }
}

void dedupe_names(std::vector<LayerName>& layers) {
  std::vector<std::string> unique;
  for (const LayerName& layer : layers) unique.push_back(layer.name);
  dedupe_names(unique);
  constexpr std::string_view kToml = ".toml";
  for (std::size_t i = 0; i < layers.size(); ++i) {
    // dedupe_names only appends, so what follows the original length is the added suffix: a third
    // "imported-a" yields "-2-2", and p/a.toml becomes p/a-2-2.toml.
    const std::string suffix = unique[i].substr(layers[i].name.size());
    if (suffix.empty()) continue;
    layers[i].name = unique[i];
    std::string& path = layers[i].path;
    path.insert(path.ends_with(kToml) ? path.size() - kToml.size() : path.size(), suffix);
  }
}

std::vector<std::string> imported_object_names(const std::vector<std::string>& sources, std::string_view fallback) {
  std::vector<std::string> names;
  for (const std::string& source : sources) names.push_back(imported_object_name(source, fallback));
  dedupe_names(names);
  return names;
}

void dedupe_imported_paths(std::vector<ImportedLayer>& layers) {
  std::set<std::string> taken;
  for (auto& layer : layers) {
    while (taken.count(layer.path) != 0) {
      std::string_view stem = layer.path;
      if (stem.size() >= 5 && stem.substr(stem.size() - 5) == ".toml") stem.remove_suffix(5);
      // `stem` points into layer.path, which is replaced only after the new string is complete.
      layer.path = std::string(stem) + "-2.toml";
    }
    taken.insert(layer.path);
  }
}

}  // namespace wick
