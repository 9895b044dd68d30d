/*
 * Keeps the text shortcuts as ordinary codes of one lookup table and leaves storage to
 * LookupCodeLDAO. The two single reads first ask LookupTableLDAO for the table's id, where 0 means
 * that there is no table, and then fetch by key or by record id. A record id does not tell which
 * table it belongs to, so reading and deleting by id also compare the code's lookupTableId with
 * that table. Nothing is cached between calls.
 */
#include "store/dao_client/text_replacement_ldao.h"

#include "base/tools/record_id.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"

namespace neska {

namespace {

std::string textReplacementNotFound(const char* operation, int64_t id) {
    return std::string("TextReplacementLDAO.") + operation + ": no text replacement with id " + std::to_string(id);
}

}  // namespace

Result<std::vector<LookupCode>> TextReplacementLDAO::getAll(int64_t count, const std::string& filter, int64_t offset) {
    LookupCodeLDAO::ListOptions options;
    options.count = count;
    options.filter = filter;
    options.offset = offset;
    return LookupCodeLDAO(kTableName, false).getList(options);
}

Result<std::optional<LookupCode>> TextReplacementLDAO::get(const std::string& key) {
    if (key.empty()) return std::optional<LookupCode>{};
    // A look never creates the table: without it there is no shortcut.
    Result<int64_t> tableId = LookupTableLDAO::getTableIdSync(kTableName, false);
    if (!tableId.ok()) return failure(tableId.error());
    if (tableId.value() == 0) return std::optional<LookupCode>{};
    return LookupCodeLDAO::getByTableIdCodeSyncStatic(tableId.value(), key);
}

Result<std::optional<LookupCode>> TextReplacementLDAO::getById(int64_t id) {
    if (isNewRecordId(id)) return std::optional<LookupCode>{};
    Result<int64_t> tableId = LookupTableLDAO::getTableIdSync(kTableName, false);
    if (!tableId.ok()) return failure(tableId.error());
    if (tableId.value() == 0) return std::optional<LookupCode>{};
    Result<std::optional<LookupCode>> stored = LookupCodeLDAO::getSync(id);
    if (!stored.ok()) return failure(stored.error());
    // A stored record can still count as none: a deleted code, or one whose id belongs to another
    // lookup table, gives an empty answer and not an error.
    if (!stored.value() || stored.value()->deleted || stored.value()->lookupTableId != tableId.value())
        return std::optional<LookupCode>{};
    return stored;
}

Result<bool> TextReplacementLDAO::keyExists(const std::string& key, int64_t id) {
    Result<std::optional<LookupCode>> found = get(key);
    if (!found.ok()) return failure(found.error());
    if (!found.value()) return false;
    // A shortcut does not clash with itself. If record 7 holds "brb", keyExists("brb", 7) is
    // false, so it can be saved again under its own key, while id 8 or a new record's id gives
    // true.
    return !(!isNewRecordId(id) && found.value()->id == id);
}

std::string TextReplacementLDAO::save(int64_t id, const std::string& key, const std::string& description,
                                      const std::string& replacement, int64_t* savedId) {
    LookupCodeLDAO codes(kTableName, false);
    LookupCode code;
    if (isNewRecordId(id)) {
        code = LookupCodeLDAO::create();
        code.lookupTableId = codes.lookupTableId();
        code.code = key;
        // A fresh code may come with no values, one or several. Slot 0 must end up as the key and
        // slot 1 as the description; values after those two are kept.
        if (code.valueAlphas.empty()) {
            code.valueAlphas = {key, description};
        } else {
            code.valueAlphas[0] = key;
            if (code.valueAlphas.size() < 2) code.valueAlphas.push_back(description);
            else code.valueAlphas[1] = description;
        }
    } else {
        Result<std::optional<LookupCode>> stored = LookupCodeLDAO::get(id);
        if (!stored.ok()) return stored.error();
        if (!stored.value()) return textReplacementNotFound("save", id);
        code = std::move(*stored.value());
        code.code = key;
        // The two writes below index slots 0 and 1, so a shorter list is first filled up to two. A
        // longer one keeps its other values.
        if (code.valueAlphas.size() < 2) code.valueAlphas.resize(2);
        code.valueAlphas[0] = key;
        code.valueAlphas[1] = description;
    }
    code.valueComment = replacement;
    // The bound save refuses a code of another table, so an id never overwrites another code.
    std::string error = codes.save(code);
    // The id is read after the save, and only when it succeeded; on failure the caller's variable
    // keeps its old value.
    if (error.empty() && savedId) *savedId = code.id;
    return error;
}

std::string TextReplacementLDAO::delete_(int64_t id) {
    Result<std::optional<LookupCode>> stored = LookupCodeLDAO::getSync(id);
    if (!stored.ok()) return stored.error();
    if (!stored.value()) return textReplacementNotFound("delete", id);
    Result<int64_t> tableId = LookupTableLDAO::getTableIdSync(kTableName, false);
    if (!tableId.ok()) return tableId.error();
    // Only a shortcut is deleted through its id, never a code of another table.
    if (tableId.value() == 0 || stored.value()->lookupTableId != tableId.value())
        return textReplacementNotFound("delete", id);
    return LookupCodeLDAO::delete_(*stored.value());
}

}  // namespace neska
