// A layer file in a layout of its own, for the working copy's rule that an
// edit of layout alone is no edit.
#pragma once

#include <string>

namespace wick::testing {

// The path the layer is checked under.
inline constexpr const char* kMessyLayerPath = "layers/web.toml";

// Keys out of order, odd spacing; its canonical text differs from it.
extern const std::string kMessyLayer;

// The canonical text of `text` as the file kMessyLayerPath; "<refused>"
// when the offline check refuses it.
std::string canonical_layer(const std::string& text);

}  // namespace wick::testing
