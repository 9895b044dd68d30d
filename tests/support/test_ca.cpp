/*
 * Makes a small certificate authority with OpenSSL and issues server and client certificates from
 * it. The constructor builds a self-signed root; issue() makes a key and a certificate, adds the
 * extensions, signs with the root's key and exports both as PEM text. The steps keep one order
 * throughout: fields, extensions, then the signature, which covers everything before it.
 */
#include "support/test_ca.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <stdexcept>

namespace neska::test {

namespace {

std::shared_ptr<EVP_PKEY> newKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) throw std::runtime_error("TestCa: cannot make a key");
    // The shared pointer carries OpenSSL's own free function, so keys and certificates are
    // released with their last holder.
    return {key, EVP_PKEY_free};
}

std::string bioText(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // Copied before the free, because data points into the BIO's own memory. The function takes
    // over the BIO, so callers must not use it afterwards.
    std::string text(data, static_cast<size_t>(size));
    BIO_free(bio);
    return text;
}

std::string certPem(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    return bioText(bio);
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context gives access to both certificates, from which "hash" and "keyid:always" compute
    // their values.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("TestCa: bad extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

std::shared_ptr<X509> newCert(const std::string& commonName, EVP_PKEY* key, X509* issuer) {
    // One counter for the whole process, so that no two certificates share a serial number,
    // whichever CA issued them.
    static std::atomic<long> serial{1};
    X509* cert = X509_new();
    std::shared_ptr<X509> owned(cert, X509_free);
    // The field counts from zero: 2 means version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    // Starting an hour in the past tolerates small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    // Without an issuer the certificate names itself, which makes it a root.
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    return owned;
}

void sign(X509* cert, EVP_PKEY* key) {
    if (X509_sign(cert, key, EVP_sha256()) <= 0) throw std::runtime_error("TestCa: cannot sign");
}

}  // namespace

TestCa::TestCa(const std::string& name) : key_(newKey()) {
    cert_ = newCert(name, key_.get(), nullptr);
    addExtension(cert_.get(), cert_.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert_.get(), cert_.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // Needed before anything is issued: the authority key identifier of each issued certificate is
    // taken from this one.
    addExtension(cert_.get(), cert_.get(), NID_subject_key_identifier, "hash");
    sign(cert_.get(), key_.get());
}

TestCa::Issued TestCa::issue(const std::string& commonName, bool server, const std::string& keyPassword) const {
    Issued issued;
    issued.key = newKey();
    issued.certificate = newCert(commonName, issued.key.get(), cert_.get());
    X509* cert = issued.certificate.get();
    addExtension(cert, cert_.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert, cert_.get(), NID_authority_key_identifier, "keyid:always");
    addExtension(cert, cert_.get(), NID_ext_key_usage, server ? "serverAuth" : "clientAuth");
    // Clients check the address they connected to against these names.
    if (server) addExtension(cert, cert_.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    sign(cert, key_.get());
    issued.certificatePem = certPem(cert);
    BIO* bio = BIO_new(BIO_s_mem());
    if (keyPassword.empty()) {
        PEM_write_bio_PrivateKey(bio, issued.key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    } else {
        PEM_write_bio_PKCS8PrivateKey(bio, issued.key.get(), EVP_aes_256_cbc(), const_cast<char*>(keyPassword.data()),
                                      static_cast<int>(keyPassword.size()), nullptr, nullptr);
    }
    issued.keyPem = bioText(bio);
    return issued;
}

TestCa::Issued TestCa::issueServer() const { return issue("127.0.0.1", true, ""); }

TestCa::Issued TestCa::issueClient(const std::string& commonName, const std::string& keyPassword) const {
    return issue(commonName, false, keyPassword);
}

std::string TestCa::certificatePem() const { return certPem(cert_.get()); }

X509_STORE* TestCa::newStore() const {
    X509_STORE* store = X509_STORE_new();
    // The store takes its own reference to the certificate, so it may outlive this object.
    X509_STORE_add_cert(store, cert_.get());
    return store;
}

}  // namespace neska::test
