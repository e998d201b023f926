#include "https/tls_config.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "core/bounded_read.h"
#include "core/text.h"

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

namespace {

// A certificate's link in a hashed directory: eight hex digits of the
// subject's hash, a dot and a sequence number ("9d6523ce.0").
bool is_hashed_certificate_name(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot != 8 || name.size() == dot + 1) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool ok = i < 8 ? is_lower_hex_digit(c) : i == 8 || is_ascii_digit(c);
    if (!ok) return false;
  }
  return true;
}

// Whether one of the directories (a ':'-separated list, as OpenSSL reads
// it) holds a certificate under its hash name.
bool holds_hashed_certificates(std::string_view directories) {
  while (true) {
    const std::size_t colon = directories.find(':');
    const std::string dir(directories.substr(0, colon));
    if (DIR* d = dir.empty() ? nullptr : ::opendir(dir.c_str())) {
      bool found = false;
      while (const dirent* entry = ::readdir(d)) {
        if ((found = is_hashed_certificate_name(entry->d_name))) break;
      }
      ::closedir(d);
      if (found) return true;
    }
    if (colon == std::string_view::npos) return false;
    directories.remove_prefix(colon + 1);
  }
}

// Whether SSL_CERT_FILE names a bundle other than the system's own (many
// environments set it to the system's bundle, by another path or the same).
bool other_bundle_named() {
  const char* named = secure_getenv(X509_get_default_cert_file_env());
  if (named == nullptr) return false;
  std::error_code error;
  return !std::filesystem::equivalent(named, X509_get_default_cert_file(), error);
}

// The system's trust store, at OpenSSL's default locations (which
// SSL_CERT_DIR and SSL_CERT_FILE override). OpenSSL's own default set-up
// parses the whole bundle file, some 150 certificates and tens of
// milliseconds, for every connection. A hashed directory holds the same
// certificates, each read only when a chain needs its subject; so the bundle
// is read only where no directory holds hashed certificates, or where
// SSL_CERT_FILE names another bundle. (OpenSSL's set-up also searches the
// same directory through its store loader, which finds nothing the hash
// lookup does not.)
void add_system_trust(X509_STORE* store) {
  const char* dir_env = secure_getenv(X509_get_default_cert_dir_env());
  const bool file_named = other_bundle_named();
  if (X509_LOOKUP* dir = X509_STORE_add_lookup(store, X509_LOOKUP_hash_dir())) {
    X509_LOOKUP_add_dir(dir, nullptr, X509_FILETYPE_DEFAULT);
  }
  if (file_named || !holds_hashed_certificates(dir_env ? dir_env : X509_get_default_cert_dir())) {
    if (X509_LOOKUP* file = X509_STORE_add_lookup(store, X509_LOOKUP_file())) {
      X509_LOOKUP_load_file(file, nullptr, X509_FILETYPE_DEFAULT);
    }
  }
  // A missing directory or bundle is no error: the store is what there is.
  ERR_clear_error();
}

}  // namespace

bool install_tls_config(const TlsConfig& config, void* ssl_ctx) {
  auto* ctx = static_cast<SSL_CTX*>(ssl_ctx);
  const auto& material = config.material();
  X509_STORE* store = SSL_CTX_get_cert_store(ctx);
  add_system_trust(store);
  // The extra anchors sit in the store itself, found before any lookup.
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
