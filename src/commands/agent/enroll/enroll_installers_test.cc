// The installers below a root that holds symbolic links: a link leading out
// of the root is refused, before the enrollment request and again at the
// write, and nothing outside the root changes.
#include "commands/agent/enroll/enroll_installers.h"

#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "commands/framework/command_context.h"
#include "commands/testing/test_context.h"
#include "core/json.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// The reply and the texts further down repeat the same bytes because the installers take the whole
// reply and the already checked texts as separate arguments. A change to one has to be made in the
// other, or the test would install a text the reply does not hold.
const Json kVectorReply = Json{{"bootstrap", "BOOT wke_secret"}, {"instance_id", "v1"}};
const Json kLogstashReply = Json{{"environment", "GLIMMERWICK_CONFIG_URL=u\n"}, {"settings_block", ""}};
// The texts the command hands the installers once it has read the reply.
const EnrollmentTexts kVectorTexts{"BOOT wke_secret", ""};
const EnrollmentTexts kLogstashTexts{"GLIMMERWICK_CONFIG_URL=u\n", ""};

// The root is the relative name "root", which is resolved against the working directory of the
// command context. That is why the arguments can be built before a Layout exists, and why one set
// of them serves two Layouts in turn.
AgentEnroll installer_args(EnrollKind kind) {
  AgentEnroll args;
  args.agent = kind;
  args.root = "root";
  return args;
}

// dir/root/etc/group gives both services our own group; dir/outside/file is this
// machine's file the links aim at.
struct Layout {
  // The directory is declared ahead of the context whose working directory points into it, so it
  // is also destroyed after that context.
  TempDir dir;
  TestContext test;
  fs::path root() const { return dir.path() / "root"; }
  fs::path outside() const { return dir.path() / "outside/file"; }

  // Directories come first, since the writes below need their parents. Nothing is created at
  // etc/default/vector or etc/default/logstash, so a case can plant its link at either name
  // without removing a file.
  Layout() {
    test.ctx.cwd = dir.path();
    for (const char* sub :
         {"root/etc/logstash", "root/etc/vector/glimmerwick", "root/etc/default", "root/srv", "outside"}) {
      fs::create_directories(dir.path() / sub);
    }
    const std::string gid = std::to_string(::getgid());
    write_test_file(root() / "etc/group", "vector:x:" + gid + ":\nlogstash:x:" + gid + ":\n");
    write_test_file(root() / "etc/logstash/logstash.yml", "a: 1\n");
    write_test_file(root() / "srv/vector.env", "A=1\n");
    write_test_file(outside(), "HOST FILE\n");
  }
};

TEST(EnrollInstallers, LinksOutOfTheRootAreRefused) {
  struct Case {
    std::string name;
    EnrollKind kind;
    std::function<void(const Layout&)> plant;
    std::string link;  // below the root
  };
  // A relative link counts from the directory that holds it: from root/etc/default, three ".."
  // steps lead to the temporary directory, so "../../../outside/file" names the same file as
  // outside().
  const std::vector<Case> cases = {
      {"the bootstrap", EnrollKind::Vector,
       [](const Layout& l) { fs::create_symlink(l.outside(), l.root() / "etc/vector/glimmerwick.toml"); },
       "etc/vector/glimmerwick.toml"},
      {"a directory on the way", EnrollKind::Vector,
       [](const Layout& l) {
         // The directory has to go first, because a symbolic link cannot be created under a name
         // that exists.
         fs::remove_all(l.root() / "etc/vector");
         fs::create_symlink(l.outside().parent_path(), l.root() / "etc/vector");
       },
       "etc/vector"},
      {"the environment file, by a relative link", EnrollKind::Vector,
       [](const Layout& l) { fs::create_symlink("../../../outside/file", l.root() / "etc/default/vector"); },
       "etc/default/vector"},
      {"logstash.yml", EnrollKind::Logstash,
       [](const Layout& l) {
         // The outside file gets the same settings as the file being replaced, so that the refusal
         // comes from the link and not from what logstash.yml would read through it.
         write_test_file(l.outside(), "a: 1\n");
         fs::remove(l.root() / "etc/logstash/logstash.yml");
         fs::create_symlink(l.outside(), l.root() / "etc/logstash/logstash.yml");
       },
       "etc/logstash/logstash.yml"},
      {"the Logstash environment file", EnrollKind::Logstash,
       [](const Layout& l) { fs::create_symlink(l.outside(), l.root() / "etc/default/logstash"); },
       "etc/default/logstash"},
  };
  for (const auto& c : cases) {
    const AgentEnroll args = installer_args(c.kind);
    const Json& reply = c.kind == EnrollKind::Vector ? kVectorReply : kLogstashReply;
    auto install = [&](const CommandContext& ctx, const std::optional<HostInputs>& host) {
      return c.kind == EnrollKind::Vector ? enroll_vector(ctx, args, reply, "web", host, kVectorTexts.written)
                                          : enroll_logstash(ctx, args, reply, "web", host, kLogstashTexts);
    };
    const std::string refusal_tail = " is a symbolic link leading out of ";

    // Planted before the enrollment: refused before any request.
    {
      Layout l;
      c.plant(l);
      // The content is taken after planting, since one case rewrites the outside file itself.
      const std::string planted = read_test_file(l.outside());
      auto inputs = read_host_inputs(l.test.ctx, args);
      ASSERT_FALSE(inputs.ok()) << c.name;
      const std::string message = inputs.error().to_string();
      EXPECT_EQ(message.substr(0, 8), "writing ") << c.name << ": " << message;
      EXPECT_NE(message.find((l.root() / c.link).string() + refusal_tail + l.root().string()), std::string::npos)
          << c.name << ": " << message;
      EXPECT_EQ(read_test_file(l.outside()), planted) << c.name;
    }
    // Planted while the listener answers: refused at the write.
    {
      // A fresh Layout lets the first read succeed; the link appears between the read and the
      // write, so the check made while reading cannot have seen it.
      Layout l;
      auto inputs = read_host_inputs(l.test.ctx, args);
      ASSERT_TRUE(inputs.ok()) << c.name << ": " << inputs.error().to_string();
      c.plant(l);
      const std::string planted = read_test_file(l.outside());
      const Status installed = install(l.test.ctx, *inputs);
      ASSERT_FALSE(installed.ok()) << c.name;
      EXPECT_NE(installed.error().to_string().find((l.root() / c.link).string() + refusal_tail), std::string::npos)
          << c.name << ": " << installed.error().to_string();
      EXPECT_EQ(read_test_file(l.outside()), planted) << c.name;
      // The line that reports success must not be printed when the write is refused.
      EXPECT_EQ(l.test.out.text(), "") << c.name;
    }
  }
}

// A link that stays inside the root is written through, and stays a link.
TEST(EnrollInstallers, LinksInsideTheRootAreFollowed) {
  Layout l;
  fs::create_symlink("../../srv/vector.env", l.root() / "etc/default/vector");
  const AgentEnroll args = installer_args(EnrollKind::Vector);
  auto inputs = read_host_inputs(l.test.ctx, args);
  ASSERT_TRUE(inputs.ok()) << inputs.error().to_string();
  const Status installed = enroll_vector(l.test.ctx, args, kVectorReply, "web", *inputs, kVectorTexts.written);
  ASSERT_TRUE(installed.ok()) << installed.error().to_string();
  EXPECT_TRUE(fs::is_symlink(l.root() / "etc/default/vector"));
  // The link leads from root/etc/default up two levels to root/srv. The existing line stays and
  // the new one is appended; its path lacks the test's root, because the service sees the file
  // from inside that root.
  EXPECT_EQ(read_test_file(l.root() / "srv/vector.env"), "A=1\nVECTOR_CONFIG=/etc/vector/glimmerwick.toml\n");
  EXPECT_EQ(read_test_file(l.root() / "etc/vector/glimmerwick.toml"), "BOOT wke_secret");
  EXPECT_EQ(read_test_file(l.outside()), "HOST FILE\n");
}

// Identity files are read within a bound: an endless source fails at once,
// naming the file.
TEST(EnrollInstallers, IdentitySourcesAreReadWithinABound) {
  Layout l;
  AgentEnroll args = installer_args(EnrollKind::Vector);
  // Reading /dev/zero yields bytes without end, so the test finishes only if the reader stops at
  // its limit.
  args.cert = "/dev/zero";
  args.key = "/dev/zero";
  auto inputs = read_host_inputs(l.test.ctx, args);
  ASSERT_FALSE(inputs.ok());
  EXPECT_EQ(inputs.error().to_string(), "/dev/zero: file is larger than 1 MiB");
}

}  // namespace
}  // namespace wick
