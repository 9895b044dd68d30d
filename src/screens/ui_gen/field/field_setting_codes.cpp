// The conversions between a record's code and its local id that lookups use.

#include <functional>
#include <utility>

#include "base/services/log_service.h"
#include "base/tools/stack_trace.h"
#include "base/tools/string_tools.h"
#include "screens/ui_gen/field/field_setting.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/action_folder_ldao.h"
#include "store/dao_client/action_type_ldao.h"
#include "store/dao_client/color_grid_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {

namespace {

// The tables whose records are found by their business key, by screen name.
struct CodeKeyedTable {
    // A reference, not a copy: the string bound here must outlive the table, which lasts until the
    // program ends.
    const std::string& name;
    std::function<Result<std::int64_t>(const std::string&)> idFromCode;
    std::function<Result<std::string>(std::int64_t)> codeFromId;
};

const std::vector<CodeKeyedTable>& codeKeyedTables() {
    // Built once, on the first call, and never changed afterwards, so the element pointers handed
    // out by codeKeyedTable stay valid.
    static const std::vector<CodeKeyedTable> tables = {
        {GenListForms::item, ItemLDAO::get_idFromItemIdSync, ItemLDAO::getItemIdFrom_idSync},
        {GenListForms::thirdParty, ThirdPartyLDAO::get_idFromThirdPartyIdSync, ThirdPartyLDAO::getThirdPartyIdFrom_idSync},
        {GenListForms::journal, JournalLDAO::get_idFromJournalId, JournalLDAO::getJournalIdFrom_idSync},
        {GenListForms::sizeGrid, SizeGridLDAO::get_idFromSizeGridId, SizeGridLDAO::getSizeGridIdFrom_idSync},
        {GenListForms::colorGrid, ColorGridLDAO::get_idFromColorGridId, ColorGridLDAO::getColorGridIdFrom_idSync},
        {GenListForms::actionFolder, ActionFolderLDAO::get_idFromActionFolderIdSync,
         ActionFolderLDAO::getActionFolderIdFrom_idSync},
        {GenListForms::actionType, ActionTypeLDAO::get_idFromActionTypeIdSync,
         ActionTypeLDAO::getActionTypeIdFrom_idSync},
    };
    return tables;
}

const CodeKeyedTable* codeKeyedTable(const std::string& tableName) {
    // The match is exact and case-sensitive; null sends both conversions on to the lookup tables.
    for (const CodeKeyedTable& t : codeKeyedTables())
        if (t.name == tableName) return &t;
    return nullptr;
}

// The second comparison demands at least one letter: "AB_1" passes, "Ab" fails the first test, and
// "123" or an empty name fails the second because changing the case leaves it as it is.
bool isUpperCaseTableName(const std::string& name) {
    return StringTools::toUpper(name) == name && StringTools::toLower(name) != name;
}

}  // namespace

Result<std::optional<std::int64_t>> FieldSetting::get_idFromCode(const std::string& tableName,
                                                                const std::string& code) {
    // Tested before the table name, so an empty code gives 0 even when the table name is empty
    // too.
    if (code.empty()) return std::optional<std::int64_t>(0);
    if (tableName.empty()) return std::optional<std::int64_t>();
    // Prefixes each error and log line below, so that a failure shows which table and code were
    // asked for.
    const std::string call = "get_idFromCode('" + tableName + "', '" + code + "')";
    if (const CodeKeyedTable* table = codeKeyedTable(tableName)) {
        Result<std::int64_t> id = table->idFromCode(code);
        if (!id.ok()) return failure(call + " : " + id.error());
        return std::optional<std::int64_t>(id.value());
    }
    // Only upper-case names are tried as lookup tables here, while getCodeFrom_idSync tries every
    // name that is not code-keyed. A mixed-case name therefore falls through to the logged null at
    // the end.
    if (isUpperCaseTableName(tableName)) {
        Result<std::int64_t> tableId = LookupTableLDAO::getTableIdSync(tableName, false);
        if (!tableId.ok()) return failure(call + " : " + tableId.error());
        // Table id 0 means that no such lookup table was found. It ends in the same warning and
        // the same 0 as a code missing from an existing table.
        if (tableId.value() != 0) {
            Result<std::optional<LookupCode>> found = LookupCodeLDAO::getByTableIdCodeSyncStatic(tableId.value(), code);
            if (!found.ok()) return failure(call + " : " + found.error());
            if (found.value()) return std::optional<std::int64_t>(found.value()->id);
        }
        LogService::warning(call + " : lookupCode not found");
        // The same answer as for an empty code; only the log tells the two apart. Null stays
        // reserved for a table name that cannot be handled.
        return std::optional<std::int64_t>(0);
    }
    LogService::exception(call + " : tableName " + tableName + " not implemented", currentStackTrace());
    return std::optional<std::int64_t>();
}

Result<std::string> FieldSetting::getCodeFrom_idSync(const std::string& tableName, std::int64_t id) {
    // Id 0 is what get_idFromCode gives for an empty code, so the two conversions agree on "no
    // record" without reading the store.
    if (id == 0 || tableName.empty()) return std::string();
    const std::string call = "getCodeFrom_id(" + tableName + ", " + std::to_string(id) + ")";
    if (const CodeKeyedTable* table = codeKeyedTable(tableName)) {
        Result<std::string> code = table->codeFromId(id);
        if (!code.ok()) return failure(call + " : " + code.error());
        // Moves the string out of the local result, which is not used again.
        return std::move(code).value();
    }
    // The table's own id is needed first: it shows whether the name is a lookup table at all, and
    // the record found below is checked against it.
    Result<std::int64_t> tableId = LookupTableLDAO::getTableIdSync(tableName, false);
    if (!tableId.ok()) return failure(call + " : " + tableId.error());
    if (tableId.value() != 0) {
        // This read goes by the record id alone and ignores the table, which is why the owner is
        // compared afterwards.
        Result<std::optional<LookupCode>> found = LookupCodeLDAO::getSync(id);
        if (!found.ok()) return failure(call + " : " + found.error());
        if (!found.value()) {
            LogService::warning(call + " : lookupCode not found");
            return std::string();
        }
        // An id of another table would store a code that this table does not have.
        if (found.value()->lookupTableId != tableId.value()) {
            LogService::warning(call + " : lookupCode " + found.value()->code + " belongs to another lookup table");
            return std::string();
        }
        return found.value()->code;
    }
    // Reached when the name is neither code-keyed nor a known lookup table. The caller gets an
    // empty code, not an error, so the log entry is the only trace.
    LogService::exception(call + " : tableName " + tableName + " not implemented", currentStackTrace());
    return std::string();
}

}  // namespace neska
