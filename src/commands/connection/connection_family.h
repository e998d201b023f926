// `connection`: connections to outside systems, their runs, and their link
// to a Grafana Cloud stack.
#pragma once

#include <any>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

// CONNECTION is the connection's name or id, RUN a run's id; FILE a JSON
// body, sent as it is.
struct ConnectionList {};
struct ConnectionShow {
  std::string connection;
};
struct ConnectionCreate {
  std::string file;
};
struct ConnectionUpdate {
  std::string connection;
  std::string file;
};
struct ConnectionDelete {
  std::string connection;
};
struct ConnectionRuns {
  std::string connection;
};
struct ConnectionRun {
  std::string connection;
};
struct ConnectionApply {
  std::string connection;
  std::string run;
};
struct ConnectionDiscard {
  std::string connection;
  std::string run;
};
struct ConnectionCloudSetup {
  std::string connection;
};
struct ConnectionCloudDiscover {
  // "-" is standard input.
  std::string file;
};
struct ConnectionCloudManage {
  std::string connection;
  // check, renew or disconnect.
  std::string action;
};
struct ConnectionCloudExport {
  std::string connection;
  std::string layer_path;
  // metrics or logs.
  std::string signal;
  std::optional<std::string> change_set;
  // In command-line order.
  std::vector<std::string> measurements;
  std::vector<std::string> inputs;
  // KEY=VALUE texts; a later key wins.
  std::vector<std::string> labels;
  std::string min_assurance = "low";
};
using ConnectionCommand =
    std::variant<ConnectionList, ConnectionShow, ConnectionCreate, ConnectionUpdate, ConnectionDelete, ConnectionRuns,
                 ConnectionRun, ConnectionApply, ConnectionDiscard, ConnectionCloudSetup, ConnectionCloudDiscover,
                 ConnectionCloudManage, ConnectionCloudExport>;

void augment_connection_command(CommandDef& command);
// A ConnectionCommand record.
Result<std::any> read_connection_command(const Matches& matches);
Result<int> run_connection_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
