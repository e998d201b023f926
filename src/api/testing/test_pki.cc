/*
 * Makes the keys and certificates for TLS tests with OpenSSL. make_certificate() does the work for
 * authorities and for the certificates they issue; between calls the objects exist only as PEM
 * files, so an authority's files must be in place before it can issue. test_pki() builds one set
 * on first use and shares it for the rest of the process. A failed step throws with the name of
 * the step or the write error.
 */
#include "api/testing/test_pki.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "core/atomic_file.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

// The extensions of the three kinds of certificate ("ca", "server",
// "client"), as `openssl x509v3_config` spells them.
using Extensions = std::vector<std::pair<int, const char*>>;

const Extensions& extensions_of(const std::string& kind) {
  static const std::map<std::string, Extensions> kinds = {
      {"ca",
       {{NID_basic_constraints, "critical,CA:TRUE"},
        {NID_key_usage, "critical,keyCertSign,cRLSign"},
        {NID_subject_key_identifier, "hash"}}},
      {"server",
       {{NID_basic_constraints, "critical,CA:FALSE"},
        {NID_key_usage, "critical,digitalSignature"},
        {NID_ext_key_usage, "serverAuth"},
        {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
        {NID_authority_key_identifier, "keyid"},
        {NID_subject_key_identifier, "hash"}}},
      {"client",
       {{NID_basic_constraints, "critical,CA:FALSE"},
        {NID_key_usage, "critical,digitalSignature"},
        {NID_ext_key_usage, "clientAuth"},
        {NID_authority_key_identifier, "keyid"},
        {NID_subject_key_identifier, "hash"}}},
  };
  // An unknown kind makes at() throw std::out_of_range.
  return kinds.at(kind);
}

// Frees a C library object with the function made for it.
template <auto free_function>
struct Free {
  // The call is a template so that one Free serves each of the object types below; unique_ptr does
  // not call it for a null pointer.
  template <class T>
  void operator()(T* object) const {
    free_function(object);
  }
};
using Key = std::unique_ptr<EVP_PKEY, Free<EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Free<X509_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Free<X509_EXTENSION_free>>;
using Bio = std::unique_ptr<BIO, Free<BIO_free>>;

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("making the test certificates: ") + what + " failed");
}

// The object of a PEM file, read with OpenSSL's reader for its kind.
template <class Owned, auto read_pem>
Owned read_pem_file(const std::filesystem::path& path) {
  const std::string text = read_test_file(path);
  // The BIO reads `text` in place without copying it. `text` is declared first and so is destroyed
  // after the BIO.
  Bio in(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
  Owned object(in != nullptr ? read_pem(in.get(), nullptr, nullptr, nullptr) : nullptr);
  require(object != nullptr, "reading a PEM file");
  return object;
}

// What `write_pem` writes of an object, as text.
template <class Object, class Write>
std::string pem_text(Object* object, Write write_pem) {
  Bio out(BIO_new(BIO_s_mem()));
  require(out != nullptr && write_pem(out.get(), object) == 1, "writing PEM");
  char* data = nullptr;
  // `data` points into the BIO's own buffer, which is not null-ended, so the string is copied by
  // size before `out` frees it.
  const long size = BIO_get_mem_data(out.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

void require_written(const Status& written) {
  if (!written) throw std::runtime_error("making the test certificates: " + written.error().to_string());
}

// A new EC P-256 key and a certificate for it valid for two days, with CN
// `name` and a random serial number, signed by `issuer` (its certificate and
// key), or by itself when there is none; both written as PEM to `out`.
void make_certificate(const TestCertificate& out, const std::string& name, const Extensions& extensions,
                      const TestCertificate* issuer) {
  Key key(EVP_EC_gen("P-256"));
  require(key != nullptr, "making a key");
  Cert cert(X509_new());
  require(cert != nullptr, "making a certificate");

  unsigned char serial[16];
  require(RAND_bytes(serial, sizeof serial) == 1, "drawing a serial number");
  // A first byte of 0xff becomes 0x7f, so the encoded integer needs no leading zero byte and fits
  // in 16 bytes.
  serial[0] &= 0x7f;  // positive
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  const bool serial_set = number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
  // Freed before the check, so that a throw does not leak it; the certificate holds its own
  // converted copy.
  BN_free(number);
  require(serial_set, "setting the serial number");

  // This points into the certificate, which owns it, so it is not freed here.
  X509_NAME* subject = X509_get_subject_name(cert.get());
  // Extensions require version 3. The times are offsets in seconds from now: 0 for the start and
  // 172800 for the end. The chain stops at the first call that fails.
  require(X509_set_version(cert.get(), X509_VERSION_3) == 1 &&
              X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                         reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0) == 1 &&
              X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0) != nullptr &&
              X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2L * 24 * 60 * 60) != nullptr &&
              X509_set_pubkey(cert.get(), key.get()) == 1,
          "filling in a certificate");

  Cert issuer_cert;
  Key issuer_key;
  if (issuer != nullptr) {
    issuer_cert = read_pem_file<Cert, PEM_read_bio_X509>(issuer->cert);
    issuer_key = read_pem_file<Key, PEM_read_bio_PrivateKey>(issuer->key);
  }
  // Without an issuer the certificate signs itself, so its own subject becomes the issuer name;
  // the subject must therefore be filled in before this point.
  X509* signer_cert = issuer != nullptr ? issuer_cert.get() : cert.get();
  EVP_PKEY* signer_key = issuer != nullptr ? issuer_key.get() : key.get();
  require(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer_cert)) == 1, "setting the issuer");

  X509V3_CTX context;
  // The context tells the extension code where to look: "hash" is computed from the new
  // certificate's public key, which must already be set, and "keyid" is taken from the signer's
  // certificate.
  X509V3_set_ctx(&context, signer_cert, cert.get(), nullptr, nullptr, 0);
  for (const auto& [nid, value] : extensions) {
    Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    // X509_add_ext stores a copy, so `extension` still frees its own object; -1 appends it at the
    // end.
    require(extension != nullptr && X509_add_ext(cert.get(), extension.get(), -1) == 1, "adding an extension");
  }
  // Signing comes after every other change because the signature covers all the fields and
  // extensions. The call returns the signature's size, hence the test for more than 0.
  require(X509_sign(cert.get(), signer_key, EVP_sha256()) > 0, "signing a certificate");

  require_written(replace_file_atomically(out.cert, pem_text(cert.get(), PEM_write_bio_X509)));
  // The lambda fits the longer key writer to the two arguments pem_text() passes. The null cipher
  // leaves the key unencrypted, as read_pem_file() gives no password when it reads an issuer's
  // key.
  const std::string key_text = pem_text(key.get(), [](BIO* bio, EVP_PKEY* k) {
    return PEM_write_bio_PrivateKey(bio, k, nullptr, nullptr, 0, nullptr, nullptr);
  });
  require_written(write_private_file(out.key, key_text, 0600));
}

}  // namespace

TestCa TestCa::create(const std::filesystem::path& dir, const std::string& name) {
  TestCa ca;
  ca.dir_ = dir;
  ca.ca_ = {dir / (name + ".pem"), dir / (name + ".key")};
  make_certificate(ca.ca_, name, extensions_of("ca"), nullptr);
  return ca;
}

TestCertificate TestCa::issue(const std::string& name, const std::string& extensions) const {
  // The name picks the files, so it must differ from those of the authority and of other
  // certificates in the same directory.
  TestCertificate out{dir_ / (name + ".pem"), dir_ / (name + ".key")};
  make_certificate(out, name, extensions_of(extensions), &ca_);
  return out;
}

TestCertificate TestCa::issue_server(const std::string& name) const { return issue(name, "server"); }
TestCertificate TestCa::issue_client(const std::string& name) const { return issue(name, "client"); }

const TestPki& test_pki() {
  static const TempDir dir;  // removed with the files when the process ends
  // The static is built once even when several threads call at the same time; if building throws,
  // the next call tries again.
  static const TestPki pki = [] {
    TestCa ca = TestCa::create(dir.path(), "wick-test-ca");
    // A second authority unrelated to the first, so that its server certificate does not verify
    // for a client that knows only `ca`. Both share one directory, so their names must differ.
    TestCa other = TestCa::create(dir.path(), "other-test-ca");
    return TestPki{dir.path(),
                   ca,
                   ca.issue_server("server"),
                   ca.issue_client("client"),
                   other,
                   other.issue_server("other-server")};
  }();
  return pki;
}

}  // namespace wick
