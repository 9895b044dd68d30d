#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "model/om_api/journal.h"
#include "model/om_api/user.h"
#include "model/om_client/vat.h"

namespace neska {

class DicTable;

// The currency and VAT data access sits beside this folder and builds on it, so the set-up
// reaches it through these functions, set once at start-up; until then those steps answer
// kNotInstalled.
struct LocalDbOnlyHooks {
    static constexpr const char* kNotInstalled = "The currencies and VAT codes are not available.";

    // Reads the base currency (an empty setting becomes the default) and loads the currencies.
    static inline std::function<std::string()> initCurrencies;
    // Stores the base currency's record.
    static inline std::function<std::string()> saveBaseCurrency;
    // Writes the VAT code over a stored one of the same code.
    static inline std::function<std::string(const Vat& vat)> saveVat;
    // The Peppol VAT category of a VAT code.
    static inline std::function<std::string(const std::string& code)> peppolCategory;
};

// The start data of a local-only folder, which has no server to import it from. Everything is
// written through the data-access classes, so their checks and stamps apply.
class LocalDbOnly {
public:
    // The journals, lookup tables and start codes of a new folder. "" or the error; a failure
    // takes back what it wrote. A folder that already holds journals, lookup tables (other than
    // the settings table), third parties, items or documents is refused and left as it is.
    [[nodiscard]] static std::string initializeLocalDb();
    // The folder's user, made at its first login while the user table is empty: (the user, "")
    // or (none, the error).
    static std::pair<std::optional<User>, std::string> createUser(const std::string& userId, const std::string& password);

    // The supplier journals the Peppol import asks for: "" or the error of the save.
    [[nodiscard]] static std::string createJournalSupplierPriceOffer(const std::string& journalId,
                                                                     int64_t displayOrder);
    [[nodiscard]] static std::string createJournalSupplierCreditNote(const std::string& journalId,
                                                                     int64_t displayOrder);
    [[nodiscard]] static std::string createJournalSupplierInvoice(const std::string& journalId, int64_t displayOrder);

    // The start codes of each table; a code the table already has is kept. "" or the first error.
    [[nodiscard]] static std::string fillCivility();
    [[nodiscard]] static std::string fillCountry();
    [[nodiscard]] static std::string fillCurrency();
    [[nodiscard]] static std::string fillLanguage();
    [[nodiscard]] static std::string fillPaymentTerm();
    [[nodiscard]] static std::string fillTextReplacement();
    [[nodiscard]] static std::string fillUnit();
    [[nodiscard]] static std::string fillVat();

private:
    // "" for no record, else the message that the table already holds some.
    [[nodiscard]] static std::string _dataIn(int64_t count, const DicTable& dictionary);
    [[nodiscard]] static std::string _initializeLocalDb();
    [[nodiscard]] static std::string _checkEmpty();
    [[nodiscard]] static std::string _createJournals();
    [[nodiscard]] static std::string _createJournalCustomerInvoice(const std::string& journalId);
    [[nodiscard]] static std::string _createJournalCustomerCreditNote(const std::string& journalId,
                                                                      int64_t displayOrder);
    [[nodiscard]] static std::string _createJournal(const std::string& journalId, const std::string& type,
                                                    int64_t displayOrder,
                                      const std::string& name);
    [[nodiscard]] static std::string _createLookupTables();
    [[nodiscard]] static std::string _createLookupTable(const std::string& name);
    [[nodiscard]] static std::string _createSettings();
    [[nodiscard]] static std::string _fillLookupTables();
};

}  // namespace neska
