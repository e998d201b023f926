// The record of one `connection` subcommand, shared by the body's parts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/error.h"

namespace wick {

struct CommandContext;

struct ConnectionCommand {
  enum class Kind {
    List, Show, Create, Update, Delete, Runs, Run, Apply, Discard,
    CloudSetup, CloudDiscover, CloudManage, CloudExport
  };
  Kind kind = Kind::List;
  std::string connection;
  // FILE of create, update and cloud-discover ("-" is standard input there).
  std::string file;
  // RUN of apply and discard.
  std::string run;
  // ACTION of cloud-manage.
  std::string action;
  // The cloud-export arguments.
  std::string layer_path;
  std::string signal;
  std::optional<std::string> change_set;
  std::vector<std::string> measurements;
  std::vector<std::string> inputs;
  std::vector<std::string> labels;
  std::string min_assurance = "low";
};

// The four Grafana Cloud link subcommands.
Result<int> run_cloud_command(const CommandContext& ctx, const ConnectionCommand& c);

}  // namespace wick
