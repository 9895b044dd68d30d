#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/journal.h"
#include "model/services/maps.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The journals: the vocabulary of journal types (what a type means for stock, third parties,
// transformations and display) and the journal store.
//
// A journal type is two capital letters: the party first (C customer, S supplier, F factory,
// K stock), the kind last. The kind predicates look at the last letter only: "KI" is an invoice
// type and "KM" a repair type for them; compare the whole type for a customer invoice.
//
// Reads answer a Result: a read that cannot run is its error text, never "nothing found".
// Saves and deletes answer "" or the message, the store's error included.
class JournalLDAO {
public:
    // --- Types ---

    static bool isTypeCustomer(std::string_view type) { return firstIs(type, 'C'); }
    static bool isTypeSupplier(std::string_view type) { return firstIs(type, 'S'); }
    static bool isTypeFactory(std::string_view type) { return firstIs(type, 'F'); }
    static bool isTypeStock(std::string_view type) { return firstIs(type, 'K'); }
    static bool isTypeStockTransfer(std::string_view type) { return type == "KT"; }
    static bool isTypeStockInventory(std::string_view type) { return type == "KI"; }
    static bool isTypeStockAdjustment(std::string_view type) { return type == "KM"; }
    static bool isTypePriceRequest(std::string_view type) { return lastIs(type, 'A'); }
    static bool isTypeQuotation(std::string_view type) { return lastIs(type, 'P'); }
    static bool isTypePreOrder(std::string_view type) { return lastIs(type, 'E'); }
    static bool isTypeOrder(std::string_view type) { return lastIs(type, 'O'); }
    static bool isTypeDelivery(std::string_view type) { return lastIs(type, 'D'); }
    static bool isTypeInvoice(std::string_view type) { return lastIs(type, 'I'); }
    static bool isTypeCreditNote(std::string_view type) { return lastIs(type, 'C'); }
    static bool isTypeConsignment(std::string_view type) { return lastIs(type, 'S'); }
    static bool isTypeReturnConsignment(std::string_view type) { return lastIs(type, 'R'); }
    static bool isTypeRepair(std::string_view type) { return lastIs(type, 'M'); }
    static bool isTypeReturnRepair(std::string_view type) { return lastIs(type, 'G'); }
    // Adjustments and inventories concern no third party; a transfer names its destination.
    static bool isThirdPartyRequired(std::string_view type) { return type != "KM" && type != "KI"; }

    // How documents of the journal move stock: -1 out (deliveries, invoices, supplier credit
    // notes, transfers), +1 in (credit notes, supplier deliveries and invoices, factory
    // deliveries, adjustments, inventories), 0 for every other type.
    static int getStockCoefficient(const Journal& journal) { return getStockCoefficientFromType(journal.type); }
    static int getStockCoefficientFromType(std::string_view type);

    // --- Questions about a journal (null: no journal) ---

    // "Customer", "Supplier", "Factory", "Warehouse" or "Third party", translated.
    static std::string getThirdPartyLabel(const Journal* journal);
    // The three translated letters of the type's kind; the type itself when it has none; "???".
    static std::string initials(const Journal* journal);
    // The background of the journal's documents, "#RRGGBB": green for customers, red for
    // suppliers, purple for factories, light blue for stock, white otherwise.
    static std::string backColors(const Journal* journal);
    // A customer journal whose prices include VAT.
    static bool isPOSsale(const Journal& journal);
    // The third-party list that serves the journal's documents.
    static std::string getTableName(const Journal* journal);

    // The types into which a document of each type may be transformed, in offer order.
    static const std::map<std::string, std::vector<std::string>, std::less<>>& map();
    // Code to name of the visible journals (by display order) into which a document of the
    // journal may be transformed: same VAT-included flag, the user may add to them. None: one
    // entry, the empty code with "<No journal available>".
    static Result<Maps::CodeLabels> getTransformToJournals(const Journal* journal);

    // --- Store ---

    // The journal with that local id (deleted ones too), its lists sized.
    static Result<std::optional<Journal>> get(int64_t id);
    // The not-deleted journal with that code; none for an empty code.
    static Result<std::optional<Journal>> getByJournalIdSync(const std::string& journalId);
    static Result<std::optional<Journal>> getByJournalId(const std::string& journalId) {
        return getByJournalIdSync(journalId);
    }
    // Deleted ones too.
    static Result<std::optional<Journal>> getByExternalIdSync(int64_t externalIntId);
    static Result<std::optional<Journal>> getByExternalId(int64_t externalIntId) {
        return getByExternalIdSync(externalIntId);
    }
    // The kind and the VAT-included flag alone (the only fields set) of the not-deleted journal
    // with that code; none for an empty code or a code no journal has.
    static Result<std::optional<Journal>> getPricingFactsSync(const std::string& journalId);
    // The local id of the journal with that code (deleted ones too), 0 when none.
    static Result<int64_t> get_idFromJournalId(const std::string& journalId);
    // The code of the journal with that local id, "" when none.
    static Result<std::string> getJournalIdFrom_idSync(int64_t id);
    // Another not-deleted journal with the same code.
    static Result<std::optional<Journal>> getSameKeyObject(const Journal& journal);
    // The local journal an imported one replaces: by server id unless held under another sysUId
    // (logged), else by code; a deleted import by server id alone.
    static Result<std::optional<Journal>> getLocalObject(const Journal& imported);

    // A new unsaved journal with a fresh sysUId, its lists sized; the error when the sysUId
    // cannot be checked.
    static Result<Journal> create();
    static void resize(Journal& journal);

    // The rights check, then the code must be given.
    [[nodiscard]] static std::string canSave(const Journal& journal);
    // Checked, stamped, stored, and in a cloud folder marked and exported ("jnl") in the
    // background.
    [[nodiscard]] static std::string save(Journal& journal, bool callCanSave = true, bool isToSynchronize = true);
    [[nodiscard]] static std::string justSaveSync(Journal& journal);
    // All in one transaction, or none (the import).
    [[nodiscard]] static std::string justSaveAllSync(std::vector<Journal>& journals);
    // Soft delete, refused while documents use the journal, on the server first when it has the
    // journal; a deleted journal is undeleted instead.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string delete_(Journal& journal);
    [[nodiscard]] static std::string cloudDelete(const Journal& journal);
    [[nodiscard]] static std::string undelete(Journal& journal);
    [[nodiscard]] static std::string canRecreateOnCloud(const Journal& journal);
    static void deleteAllSync();

    static Result<int64_t> countAllSync();
    static Result<int64_t> countAll() { return countAllSync(); }
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<Journal>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();

    // A page (count 0: all) of the journals with that deleted flag whose code, name or names
    // contain the search text, by display order, then code, then local id.
    static Result<std::vector<Journal>> getList(int64_t count, const std::string& search, bool deleted,
                                                int64_t offset = 0);
    static Result<std::vector<Journal>> getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
    // The visible, not-deleted journals of those types, by display order.
    static Result<std::vector<Journal>> getJournalsOfTypesSync(const std::vector<std::string>& types);
    static Result<std::vector<Journal>> getJournalsOfTypes(const std::vector<std::string>& types) {
        return getJournalsOfTypesSync(types);
    }
    // Code to name in list order; a later journal with the same code replaces the earlier name.
    static Maps::CodeLabels getMap(const std::vector<Journal>& journals);

    // Whether a visible sale journal (order, delivery, invoice, credit note) has prices with,
    // or without, VAT.
    static Result<bool> isSaleJournalWithVatSync();
    static Result<bool> isSaleJournalWithVat() { return isSaleJournalWithVatSync(); }
    static Result<bool> isSaleJournalWithoutVatSync();
    static Result<bool> isSaleJournalWithoutVat() { return isSaleJournalWithoutVatSync(); }

private:
    static bool firstIs(std::string_view type, char c) { return !type.empty() && type.front() == c; }
    static bool lastIs(std::string_view type, char c) { return !type.empty() && type.back() == c; }
};

}  // namespace neska
