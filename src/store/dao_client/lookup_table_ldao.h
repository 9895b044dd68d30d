#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/lookup_code.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The definitions of the lookup tables. A table is found by name through a per-thread cache of
// ids ("PARAM" is always 1), and a table asked for by name that is not stored yet is created on
// the spot from its built-in definition (fill), or as a basic code-and-description table.
// In a cloud folder a new table is checked against the server and posted to it at once, so that
// table ids stay unique across the folder's devices.
//
// Reads answer a Result: a read that cannot run is its error text, never "no table", so that a
// failing database never leads to a table created twice.
class LookupTableLDAO {
public:
    // The last failure of a creation, check or read on this thread ("" when the last one
    // passed).
    static std::string& lastError();

    // --- Ids and names ---

    // The cached id, else the stored table's id (cached); 0 when missing, 1 for "PARAM" when
    // missing. Never creates a table, never calls the server.
    static Result<int64_t> getTableIdSync(const std::string& name, bool logIfNotFound = true);
    // The same, creating a missing table; the error (also in lastError) when it cannot be
    // created.
    static Result<int64_t> getTableId(const std::string& name);
    // The local id of getByName(name) (creating a missing table); not cached.
    static Result<int64_t> get_idByName(const std::string& name);
    static Result<std::optional<std::string>> getNameByLookupTableId(int64_t lookupTableId);

    // --- One table ---

    // The not-deleted table of that name; logs when missing and logIfNotFound.
    static Result<std::optional<LookupTable>> getByNameSync(const std::string& name, bool logIfNotFound = true);
    // Finds or creates the table (from its definition); the error on failure (logged, lastError).
    static Result<LookupTable> getByName(const std::string& name);
    static Result<std::optional<LookupTable>> getByLookupTableIdSync(int64_t lookupTableId);
    static Result<std::optional<LookupTable>> getByExternalIdSync(int64_t externalIntId);
    // The stored table (resized), or none.
    static Result<std::optional<LookupTable>> get(int64_t id);

    // --- New tables ---

    // A new unsaved table with a fresh sysUId, its lists sized to the counts; the error when the
    // sysUId cannot be checked.
    static Result<LookupTable> create();
    static Result<LookupTable> newSizedSync(const std::string& name);
    static Result<LookupTable> newSized(const std::string& name) { return newSizedSync(name); }
    static void resize(LookupTable& table);

    // --- Checks ("" or the message, also kept in lastError) ---

    [[nodiscard]] static std::string isNotSized(const LookupTable& table, const std::string& operation);
    [[nodiscard]] static std::string canSaveSync(const LookupTable& table, const std::string& operation);
private:
    // "" or the message for an empty or not upper-case name.
    [[nodiscard]] static std::string _errorName(const LookupTable& table, const std::string& operation);
public:
    // "LookupTableLDAO." + operation + "('" + name + "'): ", the start of every check message.
    static std::string checkPrefix(const std::string& operation, const std::string& name);

    // --- Saving ---

    // The only way a table is created: gives it its id (the highest stored one plus one), checks
    // it, asks the server whether it already has it, stores it and posts it. "" or the message;
    // a read that cannot run stops it before anything is written.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string createAndSave(LookupTable& table);
    [[nodiscard]] static std::string saveSync(LookupTable& table, bool callCanSave, bool isToSynchronize);
    // saveSync(table, true, true), then an export run from "codes" (after the commit inside a
    // unit of work).
    [[nodiscard]] static std::string save(LookupTable& table);
    [[nodiscard]] static std::string justSaveSync(LookupTable& table);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<LookupTable>& tables);
    static void deleteAllSync();

    // --- Lists and numbers ---

    // Tables whose name or names contain the text, deleted ones too, by name; count 0: all.
    static Result<std::vector<LookupTable>> getList(int64_t count, const std::string& search, int64_t offset);
    // The same page with the keyword of deleted records (BaseLDAO::getDeletedFilter): the deleted
    // tables alone when the text holds it, else the tables that are not deleted, searched by the
    // rest of the text.
    static Result<std::vector<LookupTable>> getListDeletedFilter(int64_t count, const std::string& search,
                                                                 int64_t offset);
    static Result<std::vector<LookupTable>> getListFilter(int64_t count, const SqlFilterMap& filters,
                                                          int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
    static Result<std::optional<LookupTable>> getLocalObject(const LookupTable& imported);
    static Result<int64_t> countAll() { return countAllSync(); }
    static Result<int64_t> countAllSync();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<LookupTable>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();

    // --- Built-in definitions ---

    // Writes the table's built-in definition (by its exact name; the basic one for any other
    // upper-case name). "" or the message of a wrong size or a bad name.
    [[nodiscard]] static std::string fill(LookupTable& table);
    // Label, code column, three description columns; "" or the wrong-size message.
    [[nodiscard]] static std::string fillBasic(LookupTable& table, const std::string& label, int64_t type,
                                               int64_t codeLength,
                                 bool isTrans = true);
    // The table's label: its label in Maps::lookupTables without the group digit, else the
    // name's first character followed by the rest in lower case.
    static std::string labelOf(const std::string& name);

private:
    [[nodiscard]] static std::string _checkIfItExistsOnServer(const LookupTable& table);
    [[nodiscard]] static std::string _postToServer(LookupTable& table);
    [[nodiscard]] static std::string _createCheck(LookupTable& table);

    static void _fillAccount(LookupTable& t);
    static void _fillAgent(LookupTable& t);
    static void _fillCountry(LookupTable& t);
    static void _fillCurrency(LookupTable& t);
    static void _fillDeliveryMode(LookupTable& t);
    static void _fillForegroundColor(LookupTable& t);
    static void _fillNeskaPlugin(LookupTable& t);
    static void _fillNeskaPluginSource(LookupTable& t);
    static void _fillIntrastat(LookupTable& t);
    static void _fillLayoutDoc(LookupTable& t);
    [[nodiscard]] static std::string _fillLayout(LookupTable& t, const std::string& label,
                                                 const std::string& memoTitle);
    static void _fillLanguage(LookupTable& t);
    static void _fillPaymentMode(LookupTable& t);
    static void _fillPaymentTerm(LookupTable& t);
    static void _fillSettings(LookupTable& t);
    static void _fillTaxAuvibel(LookupTable& t);
    static void _fillTaxOther(LookupTable& t, const std::string& label);
    static void _fillTaxReprobel(LookupTable& t);
    static void _fillTextReplacement(LookupTable& t);
    static void _fillUnit(LookupTable& t);
    static void _fillVat(LookupTable& t);
    static void _fillVatRegime(LookupTable& t);
    static void _fillWarehouse(LookupTable& t);
    static void _fillZip(LookupTable& t);
};

}  // namespace neska
