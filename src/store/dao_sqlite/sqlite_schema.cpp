#include "store/dao_sqlite/sqlite_schema.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <unordered_set>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/ignore_error.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/dic_table.h"
#include "model/dictionary/tables/tables.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

constexpr const char* kText = "TEXT DEFAULT ''";
constexpr const char* kInteger = "INTEGER DEFAULT 0";

std::string asciiLower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return out;
}

using IndexList = std::vector<std::vector<std::string>>;

// Unique over the rows it selects: two live barcodes whose text is a plain number never share it
// (0 and 1 stand for other texts).
constexpr const char* kUniqueWhereNumbered =
    "UNIQUE WHERE [number] > 1 AND [deleted] = 0 AND [barcode] = CAST([number] AS TEXT)";
// The open rows of the orders: few beside an item's whole history, and their open quantity read
// from the index alone. A query uses the index only when it states these terms as written here.
constexpr const char* kWhereOpenRow = "WHERE IFNULL([status], '') = '' AND [deleted] = 0";
// The deleted rows of a large table, the complement of "[deleted] = 0" whatever the column holds.
std::string whereDeletedRows() { return std::string("WHERE ") + SqliteSchema::kDeletedRows; }

// A column followed by this compares its texts in either case of the ASCII letters, as a lookup
// "[column] = ? COLLATE NOCASE" does: only such an index serves that lookup.
constexpr const char* kNoCase = " COLLATE NOCASE";

// The column of an index entry, without its collation.
std::string entryColumn(const std::string& entry) {
    if (StringTools::endsWith(entry, kNoCase)) return entry.substr(0, entry.size() - std::string_view(kNoCase).size());
    return entry;
}

// A last entry "WHERE ..." makes a partial index, "UNIQUE WHERE ..." a unique partial one.
bool isUniqueCondition(const std::string& entry) { return entry.rfind("UNIQUE WHERE ", 0) == 0; }
bool isIndexCondition(const std::string& entry) { return entry.rfind("WHERE ", 0) == 0 || isUniqueCondition(entry); }

// Per table, in the order built. The first entries of Action, Doc, DocPayment and DocRow are the
// long-standing ones; the others serve the lookups of the stores: barcodes and batch or serial
// numbers typed at the counter, the rows an order row delivered and the rows of an item,
// documents by place in their journal and by journal and date (and the Peppol work lists, by
// status and date, newest first, so that a later page walks no more than the list), settings and
// codes by table and code. The long one of DocRow holds what a save of a document reads of each of its rows (the
// count, the places, the fields that follow the head, the totals per VAT code) and finds the row a
// scan adds to: a ticket's save then never reads its rows themselves.
const std::map<std::string, IndexList, std::less<>>& ownIndexTable() {
    static const std::map<std::string, IndexList, std::less<>> t = {
        {"Action", {{"docNumber", "docJournalId"}, {"actionFolderId"}}},
        // The log's lines newest first: a page walks the index from today's end.
        {"AdminLog", {{"created"}}},
        // The till's agents in the list's order (display order, code, local id): no sort of whole rows.
        {"AgentPos", {{"agentCode"}, {"displayOrder", "agentCode", "id"}}},
        {"Analytics", {{"entity", "level", "deleted", "analyticsId"}}},
        // A code's level, read with each code saved or checked.
        {"AnalyticsStructure", {{"entity", "level"}}},
        {"Attachment", {{"table", "key"}}},
        {"Barcode", {{"barcode"}, {"number"}, {"itemId", "colorId", "size"}, {"number", kUniqueWhereNumbered}}},
        {"BatchSerial", {{"batchSerialNumber"}}},
        // The colours of a grid in the list's order (code, then local id).
        {"Color", {{"colorGridId", "colorId", "id"}}},
        {"Contact", {{"thirdPartyId"}}},
        // A custom field by its server table and name, as the forms and the import look it up
        // (a table's fields are listed in the order stored, which their list states).
        {"CustomField", {{"apiTableId", "apiFieldName"}}},
        // The document list's order (newest first, ties by local id) with the deleted flag after
        // it, in place of the one by date alone: a page and a searched walk read the index alone.
        {"Doc", {{"date", "id", "deleted"}, {"number", "journalId"}, {"journalId", "number"}, {"journalId", "date"}, {"journalId2", "number2"}, {"journalType", "isClosed", "date"}, {"isToSendToPeppol", "peppolTechnicalStatus", "date"}}},
        {"DocPayment", {{"number", "journalId"}, {"doc_id"}}},
        {"DocRow",
         {{"number", "journalId"},
          // A document's live rows in their places (ties by local id): the deleted flag before
          // the place, so that a list of the rows never walks those deleted from it.
          {"doc_id", "deleted", "rowOrder"},
          {"docRowId2"},
          {"itemId"},
          {"itemId", "journalType", "colorId", "qty", "dlv", kWhereOpenRow},
          {"doc_id", "deleted", "rowOrder", "itemId", "vatCode", "vatPc", "amount", "amountVatIncluded", "date",
           "journalType", "thirdPartyId"},
          // The reports' rows of some journals over a period; it holds what their item list reads.
          {"journalId", "date", "deleted", "itemId"},
          // The list order (newest first, ties by local id in the same direction) with the
          // deleted flag after it, so that a page deep in the list skips the rows before it in
          // the index alone, the deleted ones shown or not; and the deleted rows, so that the
          // live ones are counted without walking them. The lookups that ask for "deleted = 0"
          // beside their key keep the key's index: the first does not lead with the flag, and the
          // second serves only a query that states its condition.
          {"date", "id", "deleted"},
          {"deleted", whereDeletedRows()}}},
        {"Inventory", {{"itemId", "colorId", "warehouseCode", "batchSerialNumber"}}},
        {"Item", {{"familyCode", "itemId"}}},
        {"ItemMinStock", {{"itemId"}}},
        {"ItemPrice", {{"itemIdFamilyCode", "type", "deleted"}}},
        {"LookupCode", {{"lookupTableId", "code"}}},
        // A customer's entries, as the till and the third party's preview read them; the key
        // alone, so that a customer's entries still come in the order they were stored.
        {"Loyalty", {{"thirdPartyId"}}},
        // A status by its key, as a document's or an action's status is shown.
        {"Status", {{"entity", "journalType", "status"}}},
        {"ThirdParty",
         // The list order per role. The hidden flag leads, so that the many lookups that ask for
         // "deleted = 0" beside their key keep the key's index.
         {{"thirdPartyCode"},
          // The e-mail address in either case, as a message's sender is matched.
          {std::string("email") + kNoCase},
          {"isHidden", "deleted", "name", "id"},
          {"isCustomer", "isHidden", "deleted", "name", "id"},
          {"isSupplier", "isHidden", "deleted", "name", "id"},
          {"isHidden", "deleted", "warehouseCode", "name", "id"}}},
    };
    return t;
}

// Per table, the indexes that an index of its list above replaced, dropped once that one is built
// (the rows by date and deleted flag gave a date's ties by flag first: a list newest first, ties
// by local id, sorted each date's rows; the documents by date alone read each row for its flag;
// the rows by document and place walked each row ever deleted from the document, to read its flag).
const std::map<std::string, std::vector<std::string>, std::less<>>& replacedIndexTable() {
    static const std::map<std::string, std::vector<std::string>, std::less<>> t = {
        {"Doc", {"idx_doc_date"}},
        {"DocRow", {"idx_docrow_date_deleted", "idx_docrow_doc_id_roworder"}},
    };
    return t;
}

// The tables whose list search looks for a free text, with the columns it reads.
const std::map<std::string, std::vector<std::string>, std::less<>>& textIndexTable() {
    static const std::map<std::string, std::vector<std::string>, std::less<>> t = {
        {"Item", {"itemId", "names", "analyticsIds", "familyCode"}},
        {"ThirdParty", {"thirdPartyCode", "name", "email", "addrCity", "addrZip", "contactFirstName", "contactName"}},
        {"Doc", {"thirdPartyCode", "thirdPartyName", "yourReference", "agentCode"}},
        {"LookupCode", {"valueAlphas"}},
        {"Analytics", {"names"}},
        {"Action", {"body"}},
    };
    return t;
}

std::string quotedList(const std::vector<std::string>& columns) {
    std::vector<std::string> q;
    for (const auto& c : columns) {
        const std::string column = entryColumn(c);
        q.push_back(SqliteSchema::quote(column) + c.substr(column.size()));
    }
    return StringTools::join(q, ", ");
}

}  // namespace

// --- Texts ---

SqliteSchema::CommonSet SqliteSchema::commonSet(const DicTable& table) {
    if (StringTools::startsWith(table.name, "Admin")) return CommonSet::admin;
    if (table.tableGroup == TableGroup::local) return CommonSet::none;
    return CommonSet::server;
}

const SqliteSchema::ColumnDefs& SqliteSchema::serverColumns() {
    static const ColumnDefs c = {
        {"externalIntId", kInteger},       {"deleted", kInteger},
        {"options", kText},                {"customs", kText},
        {"isToSynchronize", kInteger},     {"synchronizeError", kText},
        {"sysCreationDateTime", kInteger}, {"sysModificationDateTime", kInteger},
        {"sysCreationUserId", kText},      {"sysModificationUserId", kText},
        {"sysUId", kText},
    };
    return c;
}

const SqliteSchema::ColumnDefs& SqliteSchema::adminColumns() {
    static const ColumnDefs c = {
        {"externalIntId", kInteger}, {"deleted", kInteger}, {"isToSynchronize", kInteger}, {"synchronizeError", kText},
        {"created", kInteger},       {"modified", kInteger}, {"createdBy", kText},          {"modifiedBy", kText},
    };
    return c;
}

bool SqliteSchema::isIdentifier(std::string_view name) {
    if (name.empty()) return false;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

std::string SqliteSchema::quote(std::string_view name) {
    if (!isIdentifier(name)) throw std::invalid_argument("Invalid SQL name '" + std::string(name) + "'");
    return "[" + std::string(name) + "]";
}

std::string SqliteSchema::columnDefinition(const DicField& field) {
    if (field.isList()) return kText;
    const std::string& t = field.type;
    if (t == "C" || t == "M") return kText;
    if (t == "I" || t == "T" || t == "D" || t == "L") return kInteger;
    if (t == "F") return "REAL DEFAULT 0.0";
    throw std::invalid_argument("Unsupported field type " + t);
}

std::string SqliteSchema::createTableSql(const DicTable& table) {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + quote(table.name) + " (\n";
    sql += "  [id] INTEGER PRIMARY KEY AUTOINCREMENT,\n";
    for (const DicField& f : table.fields()) {
        if (f.isComputed()) continue;
        sql += "  " + quote(f.name) + " " + columnDefinition(f) + ",\n";
    }
    const CommonSet set = commonSet(table);
    if (set != CommonSet::none) {
        const ColumnDefs& defs = set == CommonSet::admin ? adminColumns() : serverColumns();
        for (size_t i = 0; i < defs.size(); ++i)
            sql += "  [" + defs[i].first + "] " + defs[i].second + (i + 1 < defs.size() ? ",\n" : "\n");
    }
    if (StringTools::endsWith(sql, ",\n")) sql.erase(sql.size() - 2, 1);
    sql += ")";
    return sql;
}

std::vector<std::string> SqliteSchema::columns(const DicTable& table) {
    std::vector<std::string> out = {"id"};
    for (const DicField& f : table.fields())
        if (!f.isComputed()) out.push_back(f.name);
    const CommonSet set = commonSet(table);
    if (set != CommonSet::none)
        for (const auto& c : set == CommonSet::admin ? adminColumns() : serverColumns()) out.push_back(c.first);
    return out;
}

bool SqliteSchema::hasColumns(const DicTable& table, const std::vector<std::string>& wanted) {
    const std::vector<std::string> all = columns(table);
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](const std::string& w) { return std::find(all.begin(), all.end(), w) != all.end(); });
}

std::string SqliteSchema::keyColumn(std::string_view tableName) {
    if (tableName.empty()) return "Id";
    return asciiLower(tableName.substr(0, 1)) + std::string(tableName.substr(1)) + "Id";
}

std::string SqliteSchema::indexName(std::string_view tableName, const std::vector<std::string>& columns) {
    std::vector<std::string> parts;
    for (const std::string& c : columns) {
        const std::string column = entryColumn(c);
        parts.push_back(column.size() == c.size() ? c : column + "_nocase");
    }
    return "idx_" + asciiLower(tableName) + "_" + asciiLower(StringTools::join(parts, "_"));
}

std::vector<std::vector<std::string>> SqliteSchema::commonIndexes(const DicTable& table, bool isCloud) {
    const CommonSet set = commonSet(table);
    IndexList out;
    if (set == CommonSet::none) return out;
    out.push_back({"externalIntId"});
    if (set == CommonSet::server) {
        if (isCloud) out.push_back({"isToSynchronize"});
        if (SqliteService::keyIsTableNameId(table.name)) {
            std::string key = keyColumn(table.name);
            if (hasColumns(table, {key})) out.push_back({key});
        }
        out.push_back({"sysUId"});
    }
    return out;
}

std::vector<std::vector<std::string>> SqliteSchema::ownIndexes(const DicTable& table) {
    IndexList out;
    auto it = ownIndexTable().find(table.name);
    if (it == ownIndexTable().end()) return out;
    for (const auto& cols : it->second) {
        std::vector<std::string> named = cols;
        if (!named.empty() && isIndexCondition(named.back())) named.pop_back();
        for (std::string& c : named) c = entryColumn(c);
        if (hasColumns(table, named)) out.push_back(cols);
    }
    return out;
}

bool SqliteSchema::hasDeletedRowsIndex(const DicTable& table) {
    for (const auto& cols : ownIndexes(table))
        if (cols.size() == 2 && cols[0] == "deleted" && cols[1] == whereDeletedRows()) return true;
    return false;
}

std::vector<std::string> SqliteSchema::orderFlagTriggerSql() {
    auto clear = [](const char* row) {
        return std::string("UPDATE [Item] SET [isOrderComputed] = 0 WHERE [itemId] = ") + row +
               ".[itemId] AND [isOrderComputed] <> 0;";
    };
    std::vector<std::string> out;
    auto add = [&](const std::string& name, const std::string& event, const std::string& when,
                   const std::string& body) {
        out.push_back("DROP TRIGGER IF EXISTS " + quote(name));
        out.push_back("CREATE TRIGGER " + quote(name) + " AFTER " + event + (when.empty() ? "" : " WHEN " + when) +
                      " BEGIN " + body + " END");
    };
    for (const char* table : {"Inventory", "ItemMinStock"}) {
        const std::string base = "trg_order_" + asciiLower(table);
        add(base + "_insert", std::string("INSERT ON ") + quote(table), "", clear("new"));
        add(base + "_update", std::string("UPDATE ON ") + quote(table), "", clear("old") + " " + clear("new"));
        add(base + "_delete", std::string("DELETE ON ") + quote(table), "", clear("old"));
    }
    // The rows of the journals whose open rows are back orders.
    const std::string types = "IN ('CO', 'SO', 'FO')";
    add("trg_order_docrow_insert", "INSERT ON [DocRow]", "new.[journalType] " + types, clear("new"));
    add("trg_order_docrow_update",
        "UPDATE OF [itemId], [journalType], [journalId], [colorId], [warehouseCode], [qty], [qtys], [dlv], [dlvs], "
        "[status], [deleted] ON [DocRow]",
        "old.[journalType] " + types + " OR new.[journalType] " + types, clear("old") + " " + clear("new"));
    add("trg_order_docrow_delete", "DELETE ON [DocRow]", "old.[journalType] " + types, clear("old"));
    add("trg_order_item_update",
        "UPDATE OF [itemId], [minStockQty], [maxStockQty], [stockMethod], [sizeGridId], [colorList], "
        "[supplierThirdPartyId], [familyCode], [analyticsIds], [isHidden], [deleted] ON [Item]",
        "new.[isOrderComputed] <> 0", "UPDATE [Item] SET [isOrderComputed] = 0 WHERE [id] = new.[id];");
    return out;
}

bool SqliteSchema::isWrittenByItsSetterOnly(std::string_view tableName, std::string_view column) {
    return tableName == "Item" && column == "isOrderComputed";
}

std::optional<SqliteSchema::TextIndex> SqliteSchema::textIndex(std::string_view tableName) {
    auto it = textIndexTable().find(tableName);
    if (it == textIndexTable().end()) return std::nullopt;
    return TextIndex{"fts_" + asciiLower(tableName), it->second};
}

std::vector<std::pair<std::string, std::string>> SqliteSchema::textIndexObjects(std::string_view tableName) {
    const std::optional<TextIndex> index = textIndex(tableName);
    if (!index) return {};
    return {{"table", index->name},
            {"trigger", index->name + "_insert"},
            {"trigger", index->name + "_delete"},
            {"trigger", index->name + "_update"}};
}

std::vector<std::string> SqliteSchema::textIndexSql(std::string_view tableName) {
    const std::optional<TextIndex> index = textIndex(tableName);
    if (!index) return {};
    const std::string fts = quote(index->name);
    const std::string table = quote(tableName);
    const std::string list = quotedList(index->columns);
    auto values = [&](const char* row) {
        std::vector<std::string> v;
        for (const std::string& c : index->columns) v.push_back(std::string(row) + "." + quote(c));
        return StringTools::join(v, ", ");
    };
    const std::string add = "INSERT INTO " + fts + " (rowid, " + list + ") VALUES (new.[id], " + values("new") + ");";
    std::vector<std::string> out;
    for (const auto& [type, name] : textIndexObjects(tableName))
        out.push_back((type == "table" ? "DROP TABLE IF EXISTS " : "DROP TRIGGER IF EXISTS ") + quote(name));
    // Its own copy of the texts (not an external content table): a row it never saw, or one
    // changed behind its back, can then always be taken out by its id.
    out.push_back("CREATE VIRTUAL TABLE " + fts + " USING fts5(" + list + ", tokenize = 'trigram')");
    out.push_back("INSERT INTO " + fts + " (rowid, " + list + ") SELECT [id], " + list + " FROM " + table);
    // INSERT OR REPLACE does not run the delete trigger: the insert takes out the old entry.
    out.push_back("CREATE TRIGGER " + quote(index->name + "_insert") + " AFTER INSERT ON " + table + " BEGIN DELETE FROM " +
                  fts + " WHERE rowid = new.[id]; " + add + " END");
    out.push_back("CREATE TRIGGER " + quote(index->name + "_delete") + " AFTER DELETE ON " + table + " BEGIN DELETE FROM " +
                  fts + " WHERE rowid = old.[id]; END");
    // The store writes every column of a record it saves: only a change of a searched text (or
    // of the id) is indexed again, so that saving a price or a stock field costs nothing here.
    std::vector<std::string> changed{"old.[id] IS NOT new.[id]"};
    for (const std::string& c : index->columns) changed.push_back("old." + quote(c) + " IS NOT new." + quote(c));
    out.push_back("CREATE TRIGGER " + quote(index->name + "_update") + " AFTER UPDATE OF [id], " + list + " ON " + table +
                  " WHEN " + StringTools::join(changed, " OR ") + " BEGIN DELETE FROM " + fts +
                  " WHERE rowid = old.[id]; DELETE FROM " + fts + " WHERE rowid = new.[id]; " + add + " END");
    return out;
}

std::optional<SqliteSchema::TextIndexBatchSql> SqliteSchema::textIndexBatchSql(std::string_view tableName) {
    const std::optional<TextIndex> index = textIndex(tableName);
    if (!index) return std::nullopt;
    const std::string fts = quote(index->name);
    const std::string list = quotedList(index->columns);
    const std::string ids = "IN (SELECT [value] FROM json_each(?))";
    const std::string range = "BETWEEN ? AND ?";
    // Added in the order of the ids: the index takes rows fastest in rising order.
    const std::string add = "INSERT INTO " + fts + " (rowid, " + list + ") SELECT [id], " + list + " FROM " +
                            quote(tableName) + " WHERE [id] ";
    return TextIndexBatchSql{{index->name + "_insert", index->name + "_update"},
                             "DELETE FROM " + fts + " WHERE rowid " + ids,
                             add + ids + " ORDER BY [id]",
                             "DELETE FROM " + fts + " WHERE rowid " + range,
                             add + range + " ORDER BY [id]",
                             "SELECT [v] FROM " + quote(index->name + "_config") + " WHERE [k] = 'automerge'",
                             "INSERT INTO " + fts + " (" + fts + ", [rank]) VALUES ('automerge', ?)"};
}

bool SqliteSchema::textIndexServes(std::string_view text) {
    // Characters, not bytes: every byte but the continuation bytes of UTF-8 starts one.
    size_t characters = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++characters;
    return characters >= 3;
}

std::string SqliteSchema::textIndexPhrase(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// --- Building them (members of the engine) ---

namespace {

// The text indexes that are missing or incomplete, made and filled from the stored rows, each in
// one transaction; "" or the first error text (logged).
// Made with the indexes: without the item code's index each trigger would scan the items.
std::string createOrderFlagTriggers() {
    std::string error = SqliteService::runInTransaction([]() -> std::string {
        for (const std::string& sql : SqliteSchema::orderFlagTriggerSql())
            if (std::string e = SqliteService::tryExecuteSqlSync(sql); !e.empty()) return e;
        return "";
    });
    if (!error.empty()) LogService::error("Error creating the triggers of the ordering flag:\n" + error);
    return error;
}

std::string createTextIndexes() {
    try {
        Tables tables;
        for (const auto& t : tables.tables()) {
            const std::vector<std::pair<std::string, std::string>> objects = SqliteSchema::textIndexObjects(t->name);
            if (objects.empty() || SqliteService::isLocalTable(*t)) continue;
            // One statement to see it whole; asked again inside the transaction, where another
            // connection of the folder cannot be building it at the same time.
            auto complete = [&]() -> Result<bool> {
                std::vector<std::string> marks;
                SqlValues values;
                for (const auto& [type, name] : objects) {
                    marks.push_back("(?, ?)");
                    values.emplace_back(type);
                    values.emplace_back(name);
                }
                Result<SqlRows> rows = SqliteService::trySelectSqlSync(
                    "SELECT count(*) AS [n] FROM sqlite_master WHERE ([type], [name]) IN (VALUES " +
                        StringTools::join(marks, ", ") + ")",
                    values);
                if (!rows.ok()) return failure(rows.error());
                return !rows->empty() && rows->front().integer("n") == static_cast<int64_t>(objects.size());
            };
            Result<bool> have = complete();
            if (!have.ok()) return have.error();
            if (have.value()) continue;
            std::string error = SqliteService::runInTransaction([&]() -> std::string {
                Result<bool> again = complete();
                if (!again.ok()) return again.error();
                if (again.value()) return "";
                for (const std::string& sql : SqliteSchema::textIndexSql(t->name))
                    if (std::string e = SqliteService::tryExecuteSqlSync(sql); !e.empty()) return e;
                return "";
            });
            if (!error.empty()) {
                LogService::error("Error creating the text index of " + t->name + ":\n" + error);
                return error;
            }
            LogService::info("Text index created on " + t->name);
        }
    } catch (const std::exception& e) {
        LogService::error(std::string("Error creating the text indexes: ") + e.what());
        return e.what();
    }
    return "";
}

}  // namespace

std::string SqliteService::createTable(SqliteConnection& db, const DicTable& table) {
    std::string error;
    try {
        error = tryExecuteSqlOpenedDb(SqliteSchema::createTableSql(table), db);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error.empty()) {
        LogService::info("Table created: " + table.name);
        return "";
    }
    std::string text = "Error creating table " + table.name + ":\n" + error;
    LogService::error(text);
    return text;
}

std::string SqliteService::createTables(SqliteConnection* db, SqliteConnection* dbLocal) {
    try {
        Tables tables;
        for (SqliteConnection* c : {db, dbLocal}) {
            if (!c) continue;
            const bool local = c == dbLocal;
            // All the tables of a file or none: a half-made file would pass for an existing one.
            if (std::string e = tryExecuteSqlOpenedDb("BEGIN IMMEDIATE", *c); !e.empty())
                throw std::runtime_error(e);
            std::string error;
            for (const auto& t : tables.tables()) {
                if (isLocalTable(*t) != local) continue;
                error = createTable(*c, *t);
                if (!error.empty()) break;
            }
            if (error.empty()) error = tryExecuteSqlOpenedDb("COMMIT", *c);
            if (!error.empty()) {
                // The error of the work is the one to report; a failed rollback ends with the connection.
                ignoreError(tryExecuteSqlOpenedDb("ROLLBACK", *c));
                throw std::runtime_error(error);
            }
        }
    } catch (const std::exception& e) {
        return std::string("Error SqliteService.createTables() : ") + e.what() + "\nat SqliteService::createTables";
    }
    return "";
}

std::string SqliteService::createOneIndex(const std::string& table, const std::vector<std::string>& columns) {
    if (!isOpen()) return TS::l("3095^Database is not open");
    std::vector<std::string> named = columns;
    std::string condition;
    bool unique = false;
    if (!named.empty() && isIndexCondition(named.back())) {
        unique = isUniqueCondition(named.back());
        condition = " " + named.back().substr(unique ? 7 : 0);
        named.pop_back();
    }
    const std::string name =
        SqliteSchema::indexName(table, named) + (condition.empty() ? "" : unique ? "_unique" : "_partial");
    std::string error;
    std::string list;
    try {
        list = quotedList(named);
        error = tryExecuteSql(std::string(unique ? "CREATE UNIQUE INDEX" : "CREATE INDEX") +
                              " IF NOT EXISTS " + SqliteSchema::quote(name) + " ON " + SqliteSchema::quote(table) +
                              " (" + list + ")" + condition + ";");
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error.empty()) {
        LogService::info("Index created on " + table + " : (" + list + ")");
        return "";
    }
    std::string text = TS::lArgs("3096^Error creating index {0}", {name});
    LogService::error(text + "\n" + error);
    return text;
}

std::string SqliteService::createCommonIndexes(const DicTable& table) {
    for (const auto& cols : SqliteSchema::commonIndexes(table, SessionService::isDbCloud()))
        if (std::string e = createOneIndex(table.name, cols); !e.empty()) return e;
    return "";
}

std::string SqliteService::createIndex(const DicTable& table) {
    if (std::string e = createCommonIndexes(table); !e.empty()) return e;
    for (const auto& cols : SqliteSchema::ownIndexes(table)) {
        std::string e = createOneIndex(table.name, cols);
        // Rows already stored that break a unique index (logged) must not keep the folder's
        // other indexes from being built.
        if (!e.empty() && !isUniqueCondition(cols.back())) return e;
    }
    if (auto replaced = replacedIndexTable().find(table.name); replaced != replacedIndexTable().end())
        for (const std::string& name : replaced->second)
            if (std::string e = tryExecuteSql("DROP INDEX IF EXISTS " + SqliteSchema::quote(name) + ";"); !e.empty()) {
                LogService::error("Error dropping the index " + name + ":\n" + e);
                return e;
            }
    return "";
}

std::string SqliteService::createIndexes() {
    try {
        Tables tables;
        for (const auto& t : tables.tables()) {
            if (isLocalTable(*t)) continue;
            if (std::string e = createIndex(*t); !e.empty()) return e;
        }
    } catch (const std::exception& e) {
        return e.what();
    }
    if (std::string e = createOrderFlagTriggers(); !e.empty()) return e;
    // With the other indexes: the first import from the server, which writes into bare tables,
    // fills a text index in one statement afterwards instead of one trigger run per row.
    return createTextIndexes();
}

// Every dictionary column that a table of an older folder lacks, added with its default, so
// that the stores can read and write the table whole. Each file in one transaction.
std::string SqliteService::addMissingColumns() {
    try {
        Tables tables;
        for (bool local : {false, true}) {
            std::vector<std::string> statements;
            for (const auto& t : tables.tables()) {
                if (isLocalTable(*t) != local) continue;
                const std::string table = SqliteSchema::quote(t->name);
                Result<SqlRows> info = trySelectSqlSync("PRAGMA table_info(" + table + ")", {}, local);
                if (!info.ok()) return info.error();
                if (info->empty()) continue;  // no such table: only columns are added here
                std::unordered_set<std::string> have;
                for (const SqlRow& r : info.value()) have.insert(r.text("name"));
                for (const DicField& f : t->fields()) {
                    if (f.isComputed() || have.count(f.name)) continue;
                    statements.push_back("ALTER TABLE " + table + " ADD COLUMN " + SqliteSchema::quote(f.name) + " " +
                                         SqliteSchema::columnDefinition(f));
                }
            }
            if (statements.empty()) continue;
            std::string error = runInTransaction(
                [&]() -> std::string {
                    for (const std::string& sql : statements)
                        if (std::string e = tryExecuteSqlSync(sql, {}, local); !e.empty()) return e;
                    return "";
                },
                local);
            if (!error.empty()) {
                LogService::error("Error adding the missing columns:\n" + error);
                return error;
            }
            for (const std::string& sql : statements) LogService::info("Column added: " + sql);
        }
    } catch (const std::exception& e) {
        LogService::error(std::string("Error adding the missing columns: ") + e.what());
        return e.what();
    }
    return "";
}

}  // namespace neska
