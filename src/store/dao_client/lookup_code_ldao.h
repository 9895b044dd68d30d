#pragma once

#include <cstdint>
#include <optional>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/lookup_code.h"
#include "model/om_client/code_name.h"
#include "model/services/maps.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The codes of the lookup tables. An instance is bound to one table by name and finds (and,
// through its asynchronous operations, creates) the table; the static operations serve the
// import and export, the generic screens and the settings store (codes of table 1).
//
// A code that has not changed is not written again; a code is marked for export only in a
// cloud folder, only while not deleted, and in the settings table only when its code is upper
// case (device settings use lower-case keys and never leave the device).
//
// Reads answer a Result: a read that cannot run (or a table that cannot be created) is its error
// text, never "no code", so that nothing is written on the strength of a failed look. A table
// name that is not valid, or a table that is not there for the readers that do not create it,
// answers nothing (logged), as before.
class LookupCodeLDAO {
public:
    LookupCodeLDAO(std::string tableName, bool logIfNotFound = true);

    const std::string& tableName() const { return tableName_; }
    int64_t lookupTableId() const { return lookupTableId_; }

    // --- Table test ---

    // (id known, name valid so that the id may be looked up).
    std::pair<bool, bool> isTableSync(const std::string& label, bool fromIsTable = false) const;
    // Whether the id is known, creating the table from its definition when needed.
    bool isTable(const std::string& label);

    // --- Readers ---

    Result<std::optional<LookupCode>> getByCode(const std::string& code);
    // valueAlphas[n]; "" for an empty code (no query); the code itself when there is none.
    Result<std::string> getAlpha(const std::string& code, int64_t n);
    // valueNumerics[0]; 0 for an empty or unknown code.
    Result<double> getNumeric(const std::string& code);
    // The not-deleted codes, by code; empty while the table's id is unknown.
    Result<std::vector<LookupCode>> getListSync() const;
    struct ListOptions {
        std::string codeStartsWith;
        int64_t count = 0;
        std::string filter;
        bool isDeleted = false;
        int64_t offset = 0;
    };
    Result<std::vector<LookupCode>> getList(const ListOptions& options);
    Result<std::vector<LookupCode>> getList() { return getList(ListOptions{}); }
    // A pick list: on a missing table or a failed read, one pair ("ERROR", why).
    std::vector<CodeName> getListCodeName(bool addEmptyCode = false);
    Maps::CodeLabels getMap(bool addEmptyCode = false);
    // The codes whose boolean column n equals the value, in code order.
    Result<std::vector<std::string>> getListCodeBooleanEqual(int64_t n, bool value) const;
    Result<int64_t> getCount();

    // --- Writers ---

    // Adds the code when it is known to be missing; "" (also when the table is not valid, logged)
    // or the error of the look or the save (the next call tries again).
    [[nodiscard]] std::string createIfNotExist(const std::string& code, const std::string& description);
    // Stores a code of this table; "" or the message.
    // Called before every save of a code of the named table, so that a cache holding that
    // table's codes drops them (registered at start-up by the layer that owns the cache).
    static void addSaveListener(const std::string& tableName, std::function<void()> listener);

    [[nodiscard]] std::string save(LookupCode& code, bool callCanSave = true);
    // Marks the code deleted and saves it; no server call.
    [[nodiscard]] std::string softDelete(LookupCode& code);

    // --- Static operations ---

    static Result<std::optional<LookupCode>> getByTableIdCodeSyncStatic(int64_t lookupTableId,
                                                                        const std::string& code);
    // A new unsaved code with a fresh sysUId and business id, sized.
    static LookupCode create();
    static void resize(LookupCode& code);
    static Result<std::optional<LookupCode>> getSync(int64_t id);
    static Result<std::optional<LookupCode>> get(int64_t id) { return getSync(id); }
    static Result<std::optional<LookupCode>> getByExternalId(int64_t externalIntId);
    // The code with that cross-device id, deleted or not.
    static Result<std::optional<LookupCode>> getBySysUIdSync(const std::string& sysUId);
    // The rights check, the save rules, then an export run when the code was marked (after the
    // commit inside a unit of work).
    [[nodiscard]] static std::string saveStatic(LookupCode& code, bool callCanSave = true, bool isToSynchronize = true);
    // The save rules: an unchanged code is not written; the export mark is set by the rules.
    // "" or the store's error (nothing is reported saved that was not written); a stored code
    // or settings table that cannot be read stops it before anything is written.
    [[nodiscard]] static std::string saveStaticSync(LookupCode& code, bool isToSynchronize = true);
    [[nodiscard]] static std::string justSaveSync(LookupCode& code, bool timeStamp = false);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<LookupCode>& codes);
    static void updateTimeStamp(LookupCode& code);

    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string delete_(LookupCode& code);
    [[nodiscard]] static std::string undelete(LookupCode& code);
    [[nodiscard]] static std::string cloudDelete(const LookupCode& code);
    [[nodiscard]] static std::string canRecreateOnCloud(const LookupCode& code);
    static Result<std::optional<LookupCode>> getSameKeyObject(const LookupCode& code);

    static Result<std::optional<LookupCode>> getLocalObject(const LookupCode& imported);
    static Result<std::optional<LookupCode>> getLocalObjectByCode(const LookupCode& code);
    static Result<bool> isMultiBookingCompany();

    static Result<std::vector<LookupCode>> getListFilter(const SqlFilterMap& filters, int64_t count = 0,
                                                         int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<LookupCode>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    static void deleteAllSync();

private:
    std::string prefix() const;  // "LookupCodeLDAO('<name>')."
    // Whether the table's id is known (creating the table when create): false for a name that
    // is not valid, or a missing table when not create (both logged); the error when the table
    // cannot be read or created.
    Result<bool> haveTable(const std::string& label, bool create);

    std::string tableName_;
    int64_t lookupTableId_ = 0;
    // Why the table's id could not be read at construction ("" when it could).
    std::string tableError_;
};

}  // namespace neska
