#include "https/tls_config.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <vector>

#include "core/bounded_read.h"

namespace wick {

namespace {

struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

}  // namespace

struct TlsConfig::Material {
  std::vector<X509Ptr> anchors;
  std::vector<X509Ptr> client_chain;  // leaf first
  PkeyPtr client_key;
};

namespace {

// Within a bound, so that /dev/zero or a FIFO cannot hold the command.
Result<std::string> read_file(const std::filesystem::path& path) {
  auto bytes = read_file_within(path, kPemFileLimit);
  if (!bytes) return context_reading_path(std::move(bytes).error(), path);
  return bytes;
}

// The text of OpenSSL's most recent error, clearing its queue.
std::string openssl_error_text(std::string_view fallback) {
  const unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  if (code == 0) return std::string(fallback);
  char buffer[256];
  ERR_error_string_n(code, buffer, sizeof buffer);
  return buffer;
}

struct PemBlocks {
  std::vector<X509Ptr> certificates;
  PkeyPtr key;  // the first private key block
};

bool is_private_key_label(std::string_view label) {
  return label == "PRIVATE KEY" || label == "RSA PRIVATE KEY" || label == "EC PRIVATE KEY";
}

// Every PEM block of the text: certificates are parsed, and with `want_key`
// the first private key too; blocks of other kinds and text between blocks
// are ignored.
Result<PemBlocks> parse_pem(std::string_view text, bool want_key) {
  PemBlocks out;
  ERR_clear_error();
  BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
  if (bio == nullptr) return Error(openssl_error_text("out of memory"));
  std::unique_ptr<BIO, decltype(&BIO_free)> guard(bio, BIO_free);
  for (;;) {
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    if (PEM_read_bio(bio, &name, &header, &data, &length) != 1) {
      const unsigned long code = ERR_peek_last_error();
      if (ERR_GET_LIB(code) == ERR_LIB_PEM && ERR_GET_REASON(code) == PEM_R_NO_START_LINE) {
        ERR_clear_error();
        return out;
      }
      return Error(openssl_error_text("malformed PEM text"));
    }
    const std::string label = name;
    const unsigned char* cursor = data;
    Status parsed;
    if (label == "CERTIFICATE") {
      X509Ptr cert(d2i_X509(nullptr, &cursor, length));
      if (cert) {
        out.certificates.push_back(std::move(cert));
      } else {
        parsed = Error(openssl_error_text("malformed certificate"));
      }
    } else if (want_key && is_private_key_label(label) && !out.key) {
      out.key.reset(d2i_AutoPrivateKey(nullptr, &cursor, length));
      if (!out.key) parsed = Error(openssl_error_text("malformed private key"));
    }
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_free(data);
    if (!parsed) return std::move(parsed).error();
  }
}

Status load_anchors(const std::filesystem::path& path, TlsConfig::Material& material) {
  WICK_ASSIGN(auto bytes, read_file(path));
  auto blocks = parse_pem(bytes, false);
  if (!blocks) return context_no_pem_certificate(std::move(blocks).error(), path);
  if (blocks->certificates.empty()) return Error(path.string() + " holds no PEM certificate");
  material.anchors = std::move(blocks->certificates);
  return {};
}

Status load_identity(const ClientCertPaths& paths, TlsConfig::Material& material) {
  WICK_ASSIGN(auto text, read_file(paths.cert));
  text += '\n';
  WICK_ASSIGN(auto key, read_file(paths.key));
  text += key;
  auto blocks = parse_pem(text, true);
  Status identity;
  if (!blocks) {
    identity = std::move(blocks).error();
  } else if (blocks->certificates.empty()) {
    identity = Error("no certificate found");
  } else if (!blocks->key) {
    identity = Error("no private key found");
  } else if (X509_check_private_key(blocks->certificates.front().get(), blocks->key.get()) != 1) {
    identity = Error(openssl_error_text("the private key does not match the certificate"));
  }
  if (!identity) return std::move(identity).error().context("the client certificate and key");
  material.client_chain = std::move(blocks->certificates);
  material.client_key = std::move(blocks->key);
  return {};
}

}  // namespace

Error context_reading_path(Error error, const std::filesystem::path& path) {
  return std::move(error).context("reading " + path.string());
}

Error context_no_pem_certificate(Error error, const std::filesystem::path& path) {
  return std::move(error).context(path.string() + " holds no PEM certificate");
}

Result<TlsConfig> configure_tls(const std::optional<std::filesystem::path>& ca_cert,
                                const std::optional<ClientCertPaths>& client_cert) {
  auto material = std::make_shared<TlsConfig::Material>();
  if (ca_cert) WICK_TRY(load_anchors(*ca_cert, *material));
  if (client_cert) WICK_TRY(load_identity(*client_cert, *material));
  return TlsConfig(std::move(material));
}

bool install_tls_config(const TlsConfig& config, void* ssl_ctx) {
  auto* ctx = static_cast<SSL_CTX*>(ssl_ctx);
  const auto& material = config.material();
  // The system's trust store (OpenSSL's default locations, which honour
  // SSL_CERT_FILE and SSL_CERT_DIR), with the extra anchors added to it.
  if (SSL_CTX_set_default_verify_paths(ctx) != 1) ERR_clear_error();
  X509_STORE* store = SSL_CTX_get_cert_store(ctx);
  for (const auto& anchor : material.anchors) {
    if (X509_STORE_add_cert(store, anchor.get()) != 1) ERR_clear_error();  // already present
  }
  if (material.client_key) {
    if (SSL_CTX_use_certificate(ctx, material.client_chain.front().get()) != 1) return false;
    for (std::size_t i = 1; i < material.client_chain.size(); ++i) {
      if (SSL_CTX_add1_chain_cert(ctx, material.client_chain[i].get()) != 1) return false;
    }
    if (SSL_CTX_use_PrivateKey(ctx, material.client_key.get()) != 1) return false;
  }
  return true;
}

}  // namespace wick
