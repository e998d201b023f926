// What plug-ins write on standard output: any bytes are read into a
// response or refused with an error value, never an exception. The run's
// one-pass reading of a remap-language answer comes to the verdict of its
// two readers; a value read as compact text is the compact form of the value
// read as a tree, or refused alike; and an accepted answer is printed as its
// value would be.
#include "core/json.h"
#include "core/json_text.h"
#include "fuzz_check.h"
#include "plugin/json_record_reader.h"
#include "plugin/plugin_error.h"
#include "plugin/telegraf_parser.h"
#include "plugin/testing/response_values.h"
#include "plugin/vrl_program.h"

namespace {

// "rejected: ", "response: " and the message, or the printed answer.
std::string verdict(const wick::Result<wick::VrlResponse>& answer) {
  if (answer) return wick::to_json_compact(wick::testing::serialize_vrl_response(*answer));
  const wick::PluginError* e = answer.error().cause<wick::PluginError>();
  FUZZ_CHECK(e != nullptr);
  return (e->kind() == wick::PluginError::Kind::Rejected ? "rejected: " : "response: ") + e->message();
}

std::string two_reader_verdict(std::string_view text) {
  auto raw = wick::read_vrl_raw(text);
  if (!raw) return "response: invalid module response: " + raw.error().to_string();
  if (raw->error) return "rejected: " + *raw->error;
  auto response = wick::read_vrl_response(text);
  if (!response) return "response: invalid module response: " + response.error().to_string();
  return wick::to_json_compact(wick::testing::serialize_vrl_response(*response));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = wick::fuzz::input_text(data, size);
  if (auto raw = wick::read_raw_response(std::string(text)); raw && raw->results) {
    const wick::TelegrafParseResponse response{raw->abi, raw->telegraf_version, *raw->results, raw->texts,
                                               raw->metrics};
    FUZZ_CHECK(wick::telegraf_response_json_text(response, wick::Json::object()) ==
               wick::to_json_pretty(wick::testing::serialize_telegraf_parse_response(response)) + "\n");
  }
  auto answer = wick::read_vrl_answer(std::string(text));
  FUZZ_CHECK(verdict(answer) == two_reader_verdict(text));
  if (answer) {
    FUZZ_CHECK(wick::vrl_response_json_text(*answer) ==
               wick::to_json_pretty(wick::testing::serialize_vrl_response(*answer)) + "\n");
  }

  wick::JsonRecordReader tree_reader(text);
  wick::Json tree;
  const wick::Status tree_read = tree_reader.read_value(tree);
  wick::JsonRecordReader text_reader(text);
  std::string compact;
  const wick::Status text_read = text_reader.read_compact_value(compact);
  FUZZ_CHECK(tree_read.ok() == text_read.ok());
  if (tree_read) {
    FUZZ_CHECK(compact == wick::to_json_compact(tree));
  } else {
    FUZZ_CHECK(text_read.error().to_string() == tree_read.error().to_string());
  }
  return 0;
}
