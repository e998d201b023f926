// The editing of logstash.yml and the agents' environment files, the check
// of an environment text from a reply, and the readers of earlier
// enrollment files: any text is taken without a crash, an accepted edit
// ends with the block unchanged, a text with an unterminated managed block
// is refused rather than cut short, and an accepted environment text comes
// back without a CR, accepted again as it is.
#include "commands/agent/enroll/host_file_edits.h"

#include "commands/agent/enroll/config_url.h"
#include "commands/agent/enroll/group_lookup.h"
#include "commands/agent/enroll/reply_values.h"
#include "commands/agent/enroll/reuse_token.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = wick::fuzz::input_text(data, size);
  const std::string block = "# BEGIN glimmerwick\nX=1\n# END glimmerwick\n";
  const bool unterminated = wick::has_unterminated_block(text);
  auto env = wick::apply_environment_block(text, block);
  FUZZ_CHECK(env.ok() != unterminated);
  if (env) FUZZ_CHECK(env->ends_with(block));
  if (auto yml = wick::apply_logstash_settings(text, block)) {
    FUZZ_CHECK(!unterminated);
    FUZZ_CHECK(yml->ends_with(block));
  }
  const std::string stripped = wick::strip_vector_config_lines(text);
  FUZZ_CHECK(stripped.empty() || stripped.back() == '\n');
  if (auto url = wick::config_url_from_env(text)) (void)wick::logstash_token_from_url(*url);
  for (auto kind : {wick::EnrollKind::Telegraf, wick::EnrollKind::Vector, wick::EnrollKind::Logstash}) {
    if (auto token = wick::reuse_token(kind, text)) FUZZ_CHECK(!token->empty());
  }
  (void)wick::group_id_in(text, "vector");
  if (auto checked = wick::check_reply_environment("env", text)) {
    FUZZ_CHECK(checked->find('\r') == std::string::npos);
    auto again = wick::check_reply_environment("env", *checked);
    FUZZ_CHECK(again.ok() && *again == *checked);
  }
  return 0;
}
