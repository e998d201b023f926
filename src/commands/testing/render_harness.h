// Running renderers in tests: one call on a fresh in-memory context, and
// replies of the wrong shape made from a well-formed one.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

using Renderer = std::function<Status(const CommandContext&, const Json&)>;

struct RenderRun {
  Status status;
  std::string out;  // what reached standard output
  std::string err;  // what reached standard error
};

// Calls `render` with `reply` in JSON mode (`json`) or table mode.
RenderRun run_renderer(const Renderer& render, const Json& reply, bool json);

// The reply itself, values of other kinds in its place, and every copy of it
// in which one member or element (at any depth) holds a value of another
// kind (null, a number, a text, empty and non-empty arrays and objects,
// a boolean).
std::vector<Json> shape_variants(const Json& reply);

// One fixture of a renderer: a reply and the exact table-mode text.
struct GoldenCase {
  const char* name;
  Renderer render;
  std::string reply;  // JSON text
  std::string text;
};

// Every case prints its text in table mode.
void expect_table_texts(const std::vector<GoldenCase>& cases);
// Every case prints its reply as received, pretty, in JSON mode.
void expect_replies_as_json(const std::vector<GoldenCase>& cases);
// Every shape variant of every case's reply renders in table mode without
// failing or throwing.
void expect_any_shape_renders(const std::vector<GoldenCase>& cases);

}  // namespace wick
