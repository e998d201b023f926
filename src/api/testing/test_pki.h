// Certificates for tests, made at test time with OpenSSL, in the test
// process: no `openssl` command runs.
//
// test_pki() makes one set per test process, in a temporary directory:
//   ca            the CA that tests trust (pass ca.cert as WICKCTL_CA_CERT)
//   server        a server certificate for 127.0.0.1 and localhost from ca
//   client        a client certificate from ca, for mutual TLS
//   other_ca      a second, unrelated CA
//   other_server  a server certificate for 127.0.0.1 from other_ca
// A failing step throws std::runtime_error, which fails the test.
#pragma once

#include <filesystem>
#include <string>

namespace wick {

struct TestCertificate {
  std::filesystem::path cert;  // PEM certificate
  std::filesystem::path key;   // PEM private key (unencrypted)
};

class TestCa {
 public:
  // A new CA (EC P-256 key, self-signed certificate) named `name`, its files
  // written into `dir` as <name>.pem and <name>.key.
  static TestCa create(const std::filesystem::path& dir, const std::string& name);

  const std::filesystem::path& cert() const { return ca_.cert; }
  const std::filesystem::path& key() const { return ca_.key; }

  // A certificate for the TLS server at 127.0.0.1 and localhost.
  TestCertificate issue_server(const std::string& name) const;
  // A certificate for TLS client authentication, with `name` as its CN.
  TestCertificate issue_client(const std::string& name) const;

 private:
  // `extensions`: "server" or "client".
  TestCertificate issue(const std::string& name, const std::string& extensions) const;

  std::filesystem::path dir_;
  TestCertificate ca_;
};

struct TestPki {
  std::filesystem::path dir;
  TestCa ca;
  TestCertificate server;
  TestCertificate client;
  TestCa other_ca;
  TestCertificate other_server;
};

// The per-process set, made on first use.
const TestPki& test_pki();

}  // namespace wick
