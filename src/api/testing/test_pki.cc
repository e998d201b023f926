#include "api/testing/test_pki.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace wick {
namespace {

// Extension sections for the three kinds of certificate.
constexpr const char* kOpensslConfig = R"([req]
distinguished_name = dn
prompt = no
[dn]
CN = placeholder
[ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[server]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1,DNS:localhost
authorityKeyIdentifier = keyid
subjectKeyIdentifier = hash
[client]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = clientAuth
authorityKeyIdentifier = keyid
subjectKeyIdentifier = hash
)";

std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::filesystem::path config_file(const std::filesystem::path& dir) {
  const auto path = dir / "openssl.cnf";
  if (!std::filesystem::exists(path)) std::ofstream(path) << kOpensslConfig;
  return path;
}

void run_openssl(const std::string& arguments) {
  const std::string command = "openssl " + arguments + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

std::string new_key_options(const TestCertificate& out, const std::string& name) {
  return " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -keyout " +
         shell_quote(out.key.string()) + " -out " + shell_quote(out.cert.string()) + " -subj " +
         shell_quote("/CN=" + name);
}

}  // namespace

TestCa TestCa::create(const std::filesystem::path& dir, const std::string& name) {
  TestCa ca;
  ca.dir_ = dir;
  ca.ca_ = {dir / (name + ".pem"), dir / (name + ".key")};
  run_openssl("req -x509 -config " + shell_quote(config_file(dir).string()) + " -extensions ca" +
              new_key_options(ca.ca_, name));
  return ca;
}

TestCertificate TestCa::issue(const std::string& name, const std::string& extensions) const {
  TestCertificate out{dir_ / (name + ".pem"), dir_ / (name + ".key")};
  run_openssl("req -x509 -config " + shell_quote(config_file(dir_).string()) + " -extensions " + extensions +
              " -CA " + shell_quote(ca_.cert.string()) + " -CAkey " + shell_quote(ca_.key.string()) +
              new_key_options(out, name));
  return out;
}

TestCertificate TestCa::issue_server(const std::string& name) const { return issue(name, "server"); }
TestCertificate TestCa::issue_client(const std::string& name) const { return issue(name, "client"); }

// Removes the per-process directory when the process ends.
struct RemoveAtExit {
  std::filesystem::path dir;
  ~RemoveAtExit() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

const TestPki& test_pki() {
  static const TestPki pki = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "wick-pki-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
    const std::filesystem::path dir = pattern;
    static RemoveAtExit remover{dir};
    TestCa ca = TestCa::create(dir, "wick-test-ca");
    TestCa other = TestCa::create(dir, "other-test-ca");
    return TestPki{dir, ca, ca.issue_server("server"), ca.issue_client("client"), other,
                   other.issue_server("other-server")};
  }();
  return pki;
}

}  // namespace wick
