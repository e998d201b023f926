// The value rules of Workload checks: Kubernetes names, quantities, object
// keys, scrape durations, environment names, mounted item paths, downward
// API fields and the annotation keys a Workload may not set. Each looks at
// the bytes of its text, without trimming or case folding.
#pragma once

#include <cstddef>
#include <string_view>

namespace wick {

// 1 to `max_length` bytes of a-z, 0-9 and '-', not beginning or ending with '-'.
bool is_dns_label(std::string_view text, std::size_t max_length);

// At most 253 bytes, every dot-separated part a DNS label of up to 63 bytes.
bool is_dns_name(std::string_view text);

// A decimal number of at least 0 with an optional suffix m, k, M, G, T, Ki,
// Mi, Gi or Ti: 500m, 1.5Gi, 1e3.
bool is_quantity(std::string_view text);

// A config map or secret key: 1 to 253 bytes of letters, digits, '-', '.'
// and '_', neither "." nor "..".
bool is_object_key(std::string_view text);

// Groups of digits and a unit ms, h, m or s: 30s, 1m30s, 500ms.
bool is_scrape_duration(std::string_view text);

// '_' or an ASCII letter, then '_', letters and digits.
bool is_env_name(std::string_view text);

// limits or requests of cpu, memory and ephemeral-storage.
bool is_downward_api_resource(std::string_view text);

// Non-empty, not absolute, no empty or ".." part.
bool is_relative_item_path(std::string_view text);

// A pod field an environment variable may take from the downward API.
bool is_downward_api_env_field(std::string_view text);

// A pod field a downward API volume item may name.
bool is_downward_api_volume_field(std::string_view text);

// An annotation the connector owns or that changes the pods' security profile.
bool is_reserved_pod_annotation(std::string_view key);

// The product's own annotation domain.
inline constexpr std::string_view kProductAnnotationDomain = "glimmerwick.example";

}  // namespace wick
