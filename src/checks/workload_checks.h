// The offline checks of a Workload document: the Vector pods a Kubernetes
// connector deploys, with their ports, routes, environment, volumes,
// resources, scheduling and pod monitor.
#pragma once

#include <string_view>
#include <vector>

#include "core/diagnostic.h"

namespace wick {

struct Workload;

// Appends every finding to `diagnostics`, in the order the fields are
// examined; `name` is the document's metadata name. Never fails.
void check_workload(std::string_view file, std::string_view name, const Workload& workload,
                    std::vector<Diagnostic>& diagnostics);

}  // namespace wick
