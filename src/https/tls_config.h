// TLS material of the HTTPS client: extra trust anchors added to the system
// store, and an optional client identity for mutual TLS. Read and parsed once,
// then installed into every connection the client opens.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "api/http_message.h"
#include "core/error.h"

namespace wick {

class TlsConfig {
 public:
  struct Material;  // OpenSSL objects, kept out of this header
  explicit TlsConfig(std::shared_ptr<const Material> material) : material_(std::move(material)) {}
  const Material& material() const { return *material_; }

 private:
  std::shared_ptr<const Material> material_;
};

// Reads and parses the CA bundle (every certificate becomes an extra anchor)
// and the client certificate and key (joined as one PEM identity), each
// file read within kPemFileLimit.
// Errors: "reading {path}: ...", "{path} holds no PEM certificate",
// "the client certificate and key: ...".
Result<TlsConfig> configure_tls(const std::optional<std::filesystem::path>& ca_cert,
                                const std::optional<ClientCertPaths>& client_cert);

// Installs the material into an OpenSSL SSL_CTX (passed as void* so that
// callers need no OpenSSL header): the system's trust store (its hashed
// directory, looked up as chains need it, or else its bundle file), the
// extra anchors and the client identity.
bool install_tls_config(const TlsConfig& config, void* ssl_ctx);

// Adds the context "reading {path}" to a failed file read.
Error context_reading_path(Error error, const std::filesystem::path& path);

// Adds the context "{path} holds no PEM certificate" to a failed PEM parse.
Error context_no_pem_certificate(Error error, const std::filesystem::path& path);

}  // namespace wick
