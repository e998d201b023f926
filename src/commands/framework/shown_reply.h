// Requests whose reply a command prints. JSON mode prints the reply as the
// server sent it, so any JSON value will do there, but a body that is not
// JSON fails (ApiClient::request_document) instead of printing as a JSON
// string the server never sent. What the text output needs is the
// command's TextUse; a reply it reads by its members must be a JSON object
// (ApiClient::request_object), so that a reply the program cannot read
// fails instead of printing as an empty table or a block of dashes with
// status 0.
//
// A reply a command acts on beyond printing it (its exit status, a further
// request, a file) must be an object in both modes: ApiClient::get_object
// and the like.
#pragma once

#include <string_view>

#include "api/http_message.h"
#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// What the text output makes of a reply.
enum class TextUse {
  // A table, a block or a line made of its members: a JSON object.
  kMembers,
  // The same, of a listing read in one reply: an object whose items can be
  // read (ApiClient::request_listing), so that items of another shape are
  // not shown as an empty table.
  kItems,
  // Printed as JSON there too: any JSON value.
  kDocument,
  // Not read, the line confirming from the command line: any body.
  kNothing,
};

Result<Json> request_shown(const CommandContext& ctx, ApiRequest request, TextUse use = TextUse::kMembers);
Result<Json> get_shown(const CommandContext& ctx, std::string_view path, TextUse use = TextUse::kMembers);
Result<Json> post_shown(const CommandContext& ctx, std::string_view path, const Json& body,
                        TextUse use = TextUse::kMembers);
Result<Json> patch_shown(const CommandContext& ctx, std::string_view path, const Json& body,
                         TextUse use = TextUse::kMembers);

}  // namespace wick
