#pragma once

#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace neska::test {

// A certificate authority made in memory when a test starts, with the certificates it issues:
// no key of it is ever written to disk.
class TestCa {
public:
    struct Issued {
        std::shared_ptr<X509> certificate;
        std::shared_ptr<EVP_PKEY> key;
        std::string certificatePem;
        std::string keyPem;  // encrypted with the password when one is given
    };

    explicit TestCa(const std::string& name = "Neska Test CA");

    // A server certificate for 127.0.0.1 and localhost.
    Issued issueServer() const;
    // A client certificate of that common name; its key encrypted with the password.
    Issued issueClient(const std::string& commonName, const std::string& keyPassword) const;

    std::string certificatePem() const;
    // A fresh store that trusts this CA only (the caller owns it).
    X509_STORE* newStore() const;

private:
    Issued issue(const std::string& commonName, bool server, const std::string& keyPassword) const;

    std::shared_ptr<X509> cert_;
    std::shared_ptr<EVP_PKEY> key_;
};

}  // namespace neska::test
