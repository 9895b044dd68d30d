#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/list_kinds.h"
#include "model/om_api/third_party.h"
#include "store/dao_sqlite/sql_filter.h"
#include "store/dao_sqlite/third_party_sdao.h"

namespace neska {

struct BaseOM;
struct Doc;
struct Journal;

// What a list of third parties selects.
struct ThirdPartyListOptions {
    int64_t count = 0;   // 0: all
    std::string filter{};  // looked for in the code, name, e-mail, city, zip and contact names
    bool isDeleted = false;
    bool isHidden = false;
    int64_t offset = 0;
    // Given: the page starts after that third party, and offset counts for nothing.
    std::optional<ThirdPartyListCursor> after{};
};

// The customers, suppliers and warehouses, with the third-party rules that documents, the point
// of sale and the Peppol importer rely on: the lists, the counter customer, the customer made
// from an e-mail address, unique codes, and the Peppol and VAT identity of a customer.
//
// Reads answer a Result (a read that cannot run is its error, never "none"); saves and deletes
// answer "" or the message, the store's error included.
class ThirdPartyLDAO {
public:
    // --- The common operations, keyed by thirdPartyId ---

    // A new unsaved third party with a fresh sysUId and thirdPartyId.
    static Result<ThirdParty> create();
    static Result<std::optional<ThirdParty>> get(int64_t id);
    static Result<std::optional<ThirdParty>> getSync(int64_t id);
    // The not-deleted third party with that code; none for an empty code.
    static Result<std::optional<ThirdParty>> getByThirdPartyIdSync(const std::string& thirdPartyId);
    static Result<std::optional<ThirdParty>> getByThirdPartyId(const std::string& thirdPartyId);
    // The local id of that key (deleted rows included), 0 when none.
    static Result<int64_t> get_idFromThirdPartyIdSync(const std::string& thirdPartyId);
    static Result<std::string> getThirdPartyIdFrom_idSync(int64_t id);
    static Result<std::optional<ThirdParty>> getByExternalIdSync(int64_t externalIntId);
    static Result<std::optional<ThirdParty>> getByExternalId(int64_t externalIntId);
    // The local third party that an imported one must overwrite: by server id, then by key.
    static Result<std::optional<ThirdParty>> getLocalObject(const ThirdParty& imported);

    // Stored as it is: no checks, no time stamp.
    [[nodiscard]] static std::string justSaveSync(ThirdParty& thirdParty);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<ThirdParty>& thirdParties);
    // The rights check, the key, then the code.
    [[nodiscard]] static std::string canSave(const ThirdParty& thirdParty);
    // Checked (callCanSave), stamped, stored, and in a cloud folder exported.
    [[nodiscard]] static std::string save(ThirdParty& thirdParty, bool callCanSave = true, bool isToSynchronize = true);

    static Result<std::optional<ThirdParty>> getSameKeyObject(const ThirdParty& thirdParty);
    // Refused while documents or items use it; on the server first when it has it. A deleted
    // third party is undeleted.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string delete_(ThirdParty& thirdParty);
    [[nodiscard]] static std::string cloudDelete(const ThirdParty& thirdParty);
    [[nodiscard]] static std::string undelete(ThirdParty& thirdParty);
    [[nodiscard]] static std::string canRecreateOnCloud(const ThirdParty& thirdParty);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<int64_t> countUnsync();
    static Result<std::vector<ThirdParty>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    // A page of the third parties that the filter map selects (count 0: all). No sort keys
    // given: by name; an empty list: in storage order.
    static Result<std::vector<ThirdParty>> getListFilter(
        int64_t count, const SqlFilterMap& filters, int64_t offset = 0,
        const std::optional<std::vector<SqlSortProperty>>& sortProperties = std::nullopt);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
    static void deleteAllSync();

    // --- Lists ---

    using ListOptions = ThirdPartyListOptions;
    // By name, then local id.
    static Result<std::vector<ThirdParty>> getList(ThirdPartyType type, const ListOptions& options = {});

    // --- Counter customer and e-mail customers ---

    // The customer for that address, whatever the case of its letters; made and stored (no
    // checks, exported with the next run) when there is none. None for an address that is not
    // valid.
    static Result<std::optional<ThirdParty>> customerCreateByEmail(const std::string& email);
    // The first not-deleted third party with that address, the case of its ASCII letters
    // ignored (as SQLite's NOCASE), by local id.
    static Result<std::optional<ThirdParty>> getByEmail(const std::string& email);
private:
    // A unique code from the part before "@"; never empty.
    static Result<std::string> _emailToCode(const std::string& email);
    // "sales.team@x" -> "Sales Team": separators become blanks, digits are dropped.
    static std::string _emailToName(const std::string& email);
public:
    // Not empty, with "@" and ".".
    static bool isValidEmail(const std::string& email);
    // The e-mail address of the document's third party, "" when it has none.
    static Result<std::string> getEmailToSendDocument(const Doc& doc);
    // The journal's counter customer, else the point of sale's default customer; none else.
    static Result<std::optional<ThirdParty>> getCounterCustomer(const Journal& journal);
    // Whether the document's third party is a counter customer (none counts as one).
    static Result<bool> isCounterCustomer(const Doc& doc);
    // The journals open to the signed-in user (their rights applied), first the point of sale's;
    // the session keeps that list above this folder, so it is installed at start-up. Unset,
    // isCounterCustomer answers kNoUserJournals.
    static constexpr const char* kNoUserJournals = "The user's journals are not available.";
    using UserJournals = std::function<Result<std::vector<Journal>>()>;
    static void installUserJournals(UserJournals journals);

    // --- Codes ---

    // A code not yet used, from the name without blanks, upper case, at most 10 characters, a
    // number replacing its end while taken; never empty.
    static Result<std::string> getNewThirdPartyCode(const std::string& name);
    static Result<bool> existsThirdPartyCode(const std::string& code);
    // The first not-deleted third party with that code.
    static Result<std::optional<ThirdParty>> getByThirdPartyCode(const std::string& code);
    // Whether the code was made from the record's id (such a code is not shown).
    static bool isAutomaticCode(const ThirdParty& thirdParty);

    // --- Peppol and VAT identity ---

    // Asks the access point whether the customer can receive Peppol invoices and stores a
    // changed answer: "" when unchanged or stored, else the refusal or the access point's error
    // (the status then stays as it was).
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string updatePeppolStatus(ThirdParty& thirdParty);
    // What queues changed records for the DBF files (records, table, key, fields): "" or the
    // write error. Installed at start-up, before any worker starts; unset, nothing is queued.
    using DbfQueue = std::function<std::string(const std::vector<const BaseOM*>& records, const std::string& table,
                                               const std::string& key, const std::string& fields)>;
    static void installDbfQueue(DbfQueue queue);
    struct PeppolStatusView {
        std::string label;   // translated
        std::string colour;  // "green", "orange", "red" or "blue"
    };
    static PeppolStatusView getPeppolStatus(const ThirdParty& thirdParty);
    // The 4-digit endpoint scheme of a VAT country (in any case; Greece's "EL" is "GR"): the
    // "COUNTRY" code's alpha 5 when it is 4 digits, else the built-in table; "" when neither knows it.
    static std::string getPeppolSchemeID(const std::string& vatCountryCode);
    // Its own Peppol id, else its VAT number: alone for Belgium (and an 11-digit Luxembourg one),
    // else after its VAT country in upper case.
    static std::string getThirdEndPointId(const ThirdParty& thirdParty);
    // The number without separators and without a country prefix of two letters.
    static std::string getVatNumber(const ThirdParty& thirdParty);
    // The number as typed, less a leading copy of its VAT country code and the separators after
    // it: printed after that code, the country then stands once.
    static std::string getVatNumberAfterCountry(const ThirdParty& thirdParty);
    // The VAT country, else the address country, else the company's country.
    static std::string getVatCountryCode(const ThirdParty& thirdParty);
    static bool isCustomerSubjectToVat(const ThirdParty& thirdParty);
    // "" when valid or not checked (only Belgian numbers are), else what is wrong.
    [[nodiscard]] static std::string isValidVatNumber(const std::string& vatNumber, const std::string& countryCode);
    static Result<std::optional<ThirdParty>> getByVatNumber(const std::string& vatCountryCode,
                                                            const std::string& vatNumber);
};

}  // namespace neska
