/*
 * Checks the Workload value rules with tables of accepted and refused texts, mostly chosen to sit
 * on either side of a limit. A shared helper takes a predicate and its table and compares the two
 * row by row; only the label check is called directly, because its extra length argument does not
 * fit the helper's signature. The cases share no state, so the tests can run in any order.
 */
#include "checks/workload_values.h"

#include <string>

#include <gtest/gtest.h>

namespace wick {
namespace {

struct PredicateCase {
  // Owned rather than viewed, since some rows are built at run time from repeated letters.
  std::string text;
  bool expected;
};

void expect_all(bool (*predicate)(std::string_view), const char* name, std::initializer_list<PredicateCase> cases) {
  // EXPECT_EQ does not stop the loop, so one run shows every failing row. The name and text are
  // streamed because the failure's source line is this one for all tables.
  for (const PredicateCase& c : cases) EXPECT_EQ(predicate(c.text), c.expected) << name << ": " << c.text;
}

TEST(WorkloadValues, DnsLabelsAndNames) {
  EXPECT_TRUE(is_dns_label(std::string(15, 'a'), 15));
  EXPECT_FALSE(is_dns_label(std::string(16, 'a'), 15));
  // These are far below the 63 bytes allowed, so length cannot be the reason for refusal.
  for (const char* bad : {"a_b", "A", "-a", "a-", ""}) EXPECT_FALSE(is_dns_label(bad, 63)) << bad;
  const std::string label63(63, 'a');
  // Three labels of 63 with their dots take 192 bytes; 61 more reach the limit of 253, and 62
  // exceed it. The last row is only 66 bytes long and fails on its 64-byte part alone.
  expect_all(is_dns_name, "is_dns_name",
             {{"single", true},
              {"a.b-c.d", true},
              {"", false},
              {".a", false},
              {"a.", false},
              {"a..b", false},
              {label63 + "." + label63 + "." + label63 + "." + std::string(61, 'a'), true},
              {label63 + "." + label63 + "." + label63 + "." + std::string(62, 'a'), false},
              {"a." + std::string(64, 'b'), false}});
}

TEST(WorkloadValues, Quantities) {
  // "1e999" overflows to infinity yet counts as valid. "1Pi" and "1GB" have well-formed numbers
  // and fail on the suffix, while "1 Mi" fails because the space stays with the number.
  expect_all(is_quantity, "is_quantity",
             {{"500m", true}, {"1.5Gi", true}, {"1e3", true},   {"0", true},     {"+1", true},     {".5", true},
              {"5.", true},   {"1E3Mi", true}, {"-0", true},    {"1e999", true}, {"1GB", false},   {"1Pi", false},
              {"-1", false},  {"Mi", false},   {"1 Mi", false}, {"", false},     {"2e", false},    {"1e", false},
              {"e3", false},  {".", false},    {"1e+", false},  {"0x10", false}, {"1.2.3", false}, {"inf", false}});
}

TEST(WorkloadValues, KeysDurationsAndNames) {
  // "..." passes since only one and two dots are singled out.
  expect_all(is_object_key, "is_object_key",
             {{"...", true},
              {"a.b_c-D", true},
              {".", false},
              {"..", false},
              {"a/b", false},
              {"", false},
              {std::string(254, 'a'), false}});
  // "1s1h" shows that units may come in any order. "1m30" and "30" end in digits without a unit,
  // and "m" has a unit without digits.
  expect_all(is_scrape_duration, "is_scrape_duration",
             {{"1m30s", true},
              {"500ms", true},
              {"2h", true},
              {"1s1h", true},
              {"1m30", false},
              {"", false},
              {"-1s", false},
              {"1.5s", false},
              {"1 s", false},
              {"1d", false},
              {"30", false},
              {"m", false}});
  // The last row is two bytes outside ASCII, which do not count as letters.
  expect_all(is_env_name, "is_env_name",
             {{"_A1", true}, {"a", true}, {"1A", false}, {"A-B", false}, {"", false}, {"\xc3\xa9", false}});
}

TEST(WorkloadValues, PathsAndDownwardApi) {
  // A "." part is allowed, unlike "..", so "./a" passes.
  expect_all(is_relative_item_path, "is_relative_item_path",
             {{"a/b", true},
              {"./a", true},
              {"a//b", false},
              {"a/", false},
              {"../a", false},
              {"a/../b", false},
              {"/a", false},
              {"", false},
              {"a..b", true}});
  expect_all(is_downward_api_resource, "is_downward_api_resource",
             {{"limits.cpu", true}, {"requests.ephemeral-storage", true}, {"limits.gpu", false}});
  // A key may hold a space but not be empty or contain a quote, which would end it early.
  expect_all(is_downward_api_env_field, "is_downward_api_env_field",
             {{"metadata.name", true},
              {"status.podIPs", true},
              {"metadata.labels['app']", true},
              {"metadata.annotations['a b']", true},
              {"metadata.labels['']", false},
              {"metadata.labels['a'b']", false},
              {"metadata.labels[app]", false},
              {"metadata.labels", false}});
  // "status.podIP" and "spec.nodeName" are valid environment fields, so their refusal here pins
  // the difference between the two checks.
  expect_all(is_downward_api_volume_field, "is_downward_api_volume_field",
             {{"metadata.labels", true},
              {"metadata.annotations", true},
              {"metadata.uid", true},
              {"metadata.labels['app']", true},
              {"status.podIP", false},
              {"spec.nodeName", false}});
}

TEST(WorkloadValues, ReservedAnnotations) {
  // The near misses test where a match ends: a domain without its slash, a longer domain, and a
  // longer form of the one key compared whole.
  expect_all(is_reserved_pod_annotation, "is_reserved_pod_annotation",
             {{"glimmerwick.example/anything", true},
              {"glimmerwick.example/", true},
              {"glimmerwick.example", false},
              {"glimmerwick.examplex/a", false},
              {"seccomp.security.alpha.kubernetes.io/pod", true},
              {"container.seccomp.security.alpha.kubernetes.io/vector", true},
              {"container.apparmor.security.beta.kubernetes.io/vector", true},
              {"container.apparmor.security.beta.kubernetes.io", false},
              {"openshift.io/required-scc", true},
              {"openshift.io/required-scc-x", false},
              {"example.com/name", false}});
}

}  // namespace
}  // namespace wick
