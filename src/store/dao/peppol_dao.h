#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/om_api/zavivi_supplier.h"

namespace neska {

// Registration of the company as a supplier at the Peppol access point: keeps the ids the access
// point gives in the company settings and sends the server a copy of each registration. Every
// operation runs in the caller's thread; texts are empty on success, else the message to show.
class PeppolDAO {
public:
    // What the access-point client (a higher layer) does for us; installed at start-up.
    struct AccessPoint {
        struct Answer {
            std::optional<ZaviviSupplier> supplier;  // none: errorMessage tells why
            std::string errorMessage;
        };
        std::function<Answer(const ZaviviSupplier&)> createSupplier;
        std::function<Answer(const ZaviviSupplier&)> deleteSupplier;
        // Empties the cached access-point credentials.
        std::function<void()> clearCredentials;
    };
    static constexpr const char* kNotInstalled = "The Peppol access point is not available.";
    // The server route that keeps the copies.
    static constexpr const char* kRoute = "registerpeppol";

    static void installAccessPoint(AccessPoint accessPoint);

    // Selects the environment, creates the supplier at the access point, stores its ids under
    // the (prefixed) company keys and sends the server a copy.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string registerSupplier(const ZaviviSupplier& supplier, const std::string& environment,
                                        const std::string& prefix);
    // Selects the environment, deletes the supplier at the access point (one it no longer knows
    // counts as deleted), empties the stored ids and sends the server a copy.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string unregisterSupplier(const ZaviviSupplier& supplier, const std::string& environment,
                                          const std::string& prefix);
    // The copy of a registration ("register") or unregistration ("unregister") on the server.
    // Account numbers travel masked only. A failure says the access point's part succeeded.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string saveRegisteredSupplierToCloud(const ZaviviSupplier& supplier,
                                                                   const std::string& action);
    // Drops the cached credentials and stores the environment when it changed.
    static void setEnvironment(const std::string& environment);

    // The JSON text of the copy, keys in the server's order.
    static std::string registrationJson(const ZaviviSupplier& supplier, const std::string& action);

    // The first two characters of a VAT number, empty when it has fewer.
    static std::string _getVatCounty(const std::string& vatNumber);
    // The VAT number from its third character on, empty when it has fewer than three.
    static std::string _getVatNumber(const std::string& vatNumber);
    // "" stays ""; up to 8 characters become "****"; longer ones keep 4 at each end around "****".
    static std::string _hideIban(const std::string& iban);

    // The company key of a name: "COMPANY_" + name, or the trimmed prefix + "_COMPANY_" + name.
    static std::string companyKey(const std::string& name, const std::string& prefix);
    static std::string environmentKey() { return "COMPANY_PEPPOL_ENVIRONMENT"; }
};

}  // namespace neska
