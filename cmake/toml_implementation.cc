// toml++ keeps its implementation in its headers; this file compiles it once
// for the whole program instead of loading the shared library at start.
#define TOML_IMPLEMENTATION
#include <toml++/toml.h>
