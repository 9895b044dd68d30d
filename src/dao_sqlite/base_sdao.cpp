#include "dao_sqlite/base_sdao.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "dao_sqlite/sqlite_schema.h"
#include "dictionary/dic_table.h"
#include "services/log_service.h"
#include "tools/string_tools.h"

namespace neska {

namespace {

constexpr int64_t kSettingsTableId = 1;
// The first stored code wins when a setting was stored twice.
constexpr const char* kSettingSql =
    "SELECT [valueAlphas], [valueComment] FROM [LookupCode] WHERE [lookupTableId] = ? AND [code] = ? "
    "AND [deleted] = 0 ORDER BY [id] LIMIT 1";

void logStatementError(const std::string& error, const std::string& sql, const char* where) {
    LogService::error("Error executing SQL:\n" + error + "\n\n" + sql + "\n\nat " + where);
}

// The row of a setting; nullopt when none. Throws SqlStoreError when it cannot be read.
std::optional<SqlRow> settingRow(const std::string& code) {
    auto rows = SqliteService::trySelectSqlSync(kSettingSql, {kSettingsTableId, code});
    if (!rows) throw SqlStoreError(SqliteService::lastError);
    if (rows->empty()) return std::nullopt;
    return rows->front();
}

// Element 1 of the stored text values, when there are at least two.
std::optional<std::string> secondAlpha(const SqlRow& row, bool trimFirst) {
    std::string alphas = row.text("valueAlphas");
    if (trimFirst) alphas = StringTools::trim(alphas);
    if (alphas.empty()) return std::nullopt;
    std::vector<std::string> parts = StringTools::split(alphas, "|");
    if (parts.size() < 2) return std::nullopt;
    return std::move(parts[1]);
}

template <typename R, typename Read>
std::optional<R> readSetting(const char* name, const std::string& code, Read read) {
    try {
        return read();
    } catch (const std::exception& e) {
        LogService::debugPrint(std::string("**** ERROR in ") + name + "(" + code + ") : " + e.what());
        return std::nullopt;
    }
}

}  // namespace

BaseSDAOCore::BaseSDAOCore(std::shared_ptr<const DicTable> dicTable, const RecordSchema& recordSchema)
    : dicTable_(std::move(dicTable)),
      quotedTable_(SqliteSchema::quote(dicTable_->name)),
      isLocal_(SqliteService::isLocalTable(*dicTable_)) {
    // The table, its columns and its database follow from the record class through the dictionary.
    if (&dicTable_->recordSchema() != &recordSchema)
        throw std::logic_error("The store of " + recordSchema.className + " is given the dictionary of " +
                               dicTable_->name);
    if (SqliteService::keyIsTableNameId(dicTable_->name)) {
        keyField_ = SqliteSchema::keyColumn(dicTable_->name);
        quotedKey_ = SqliteSchema::quote(keyField_);
    }
}

BaseSDAOCore::~BaseSDAOCore() = default;

const std::string& BaseSDAOCore::tableName() const { return dicTable_->name; }

const std::string& BaseSDAOCore::quotedKey(const char* operation) const {
    if (keyField_.empty()) throw SqlStoreError(std::string(operation) + " is not overridden for " + tableName());
    return quotedKey_;
}

void BaseSDAOCore::fail() { throw SqlStoreError(SqliteService::lastError); }

SqlRows BaseSDAOCore::selectRows(const std::string& sql, const SqlValues& values, bool onMain) const {
    auto rows = SqliteService::trySelectSqlSync(sql, values, onMain ? false : isLocal_);
    if (!rows) fail();
    return std::move(*rows);
}

std::optional<SqlRow> BaseSDAOCore::selectFirst(const std::string& sql, const SqlValues& values, bool onMain) const {
    SqlRows rows = selectRows(sql, values, onMain);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

int64_t BaseSDAOCore::selectNumber(const std::string& sql, const SqlValues& values, const char* column,
                                   bool onMain) const {
    auto row = selectFirst(sql, values, onMain);
    return row ? row->integer(column) : 0;  // NULL (no row qualified) reads as 0
}

const SqlFilter& BaseSDAOCore::filter() const {
    if (!filter_) filter_ = std::make_unique<SqlFilter>(*dicTable_);
    return *filter_;
}

// --- Writing ---

void BaseSDAOCore::deleteSync(int64_t id) const {
    std::string e = SqliteService::tryExecuteSqlSync("DELETE FROM " + quotedTable_ + " WHERE [id] = ?", {id}, isLocal_);
    if (!e.empty() && !SqliteService::isOpen()) LogService::error("deleteSync in " + tableName() + ": " + e);
}

void BaseSDAOCore::deleteAllSync() const {
    std::string e = SqliteService::tryExecuteSqlSync("DELETE FROM " + quotedTable_, {}, isLocal_);
    if (!e.empty() && !SqliteService::isOpen()) LogService::error("deleteAllSync in " + tableName() + ": " + e);
}

std::string BaseSDAOCore::saveRecord(BaseConvert& record, bool updateObjectId) const {
    std::string e = SqliteService::saveObj(record, *dicTable_, updateObjectId);
    if (!e.empty()) LogService::error("Error saving object in " + tableName() + "\n" + e);
    return e;
}

std::string BaseSDAOCore::saveRecords(size_t count, const std::function<BaseConvert&(size_t)>& at) const {
    return SqliteService::runInTransaction(
        [&]() -> std::string {
            for (size_t i = 0; i < count; ++i) {
                std::string e = SqliteService::saveObj(at(i), *dicTable_, false);
                if (!e.empty()) {
                    LogService::error("Error saving object in " + tableName() + "\n" + e);
                    return e;
                }
            }
            return "";
        },
        isLocal_);
}

// --- Questions and numbers ---

bool BaseSDAOCore::idExists(const std::string& key) const {
    const std::string sql = "SELECT COUNT(*) as count FROM " + quotedTable_ + " WHERE " + quotedKey("idExists") +
                            " = ? LIMIT 1";
    auto rows = SqliteService::trySelectSqlSync(sql, {key}, isLocal_);
    return rows && !rows->empty() && rows->front().integer("count") > 0;
}

bool BaseSDAOCore::sysUIdExists(const std::string& sysUId) const {
    auto rows = SqliteService::trySelectSqlSync(
        "SELECT COUNT(*) as count FROM " + quotedTable_ + " WHERE [sysUId] = ? LIMIT 1", {sysUId}, isLocal_);
    return rows && !rows->empty() && rows->front().integer("count") > 0;
}

int64_t BaseSDAOCore::get_idFromKeySync(const std::string& key) const {
    return selectNumber("SELECT [id] FROM " + quotedTable_ + " WHERE " + quotedKey("get_idFromKeySync") +
                            " = ? LIMIT 1",
                        {key}, "id");
}

std::string BaseSDAOCore::getKeyFrom_idSync(int64_t id) const {
    auto row = selectFirst("SELECT " + quotedKey("getKeyFrom_idSync") + " FROM " + quotedTable_ + " WHERE [id] = ? LIMIT 1",
                           {id});
    if (!row || row->size() == 0 || !row->at(0).isString()) return "";
    return row->at(0).asString();
}

int64_t BaseSDAOCore::countAllSync() const {
    return selectNumber("SELECT COUNT(id) as count FROM " + quotedTable_, {}, "count");
}

int64_t BaseSDAOCore::countIsToSynchronizeSync() const {
    return selectNumber("SELECT COUNT(id) as count FROM " + quotedTable_ +
                            " WHERE [isToSynchronize] = 1 AND [deleted] = 0",
                        {}, "count", true);
}

int64_t BaseSDAOCore::getLastExternalIntIdSync() const {
    return selectNumber("SELECT MAX(externalIntId) as maxId FROM " + quotedTable_ + " WHERE [externalIntId] > 0", {},
                        "maxId", true);
}

std::vector<int64_t> BaseSDAOCore::getExternalIds() const {
    SqlRows rows = selectRows(
        "SELECT [externalIntId] FROM " + quotedTable_ + " WHERE [deleted] = 0 AND [externalIntId] > 0", {}, true);
    std::vector<int64_t> ids;
    ids.reserve(rows.size());
    for (const SqlRow& row : rows) ids.push_back(row.integer("externalIntId"));
    return ids;
}

int64_t BaseSDAOCore::getLastIdSync() const {
    return selectNumber("SELECT MAX(id) as maxId FROM " + quotedTable_ + " WHERE [id] > 0", {}, "maxId");
}

int64_t BaseSDAOCore::getCountFilterSync(const SqlFilterMap& filters, int64_t count) const {
    SqlStatement st;
    if (std::string e = filter().countStatement(filters, count, st); !e.empty()) {
        logStatementError(e, "SELECT COUNT(id) as count FROM " + quotedTable_, "BaseSDAO.getCountFilterSync");
        return 0;
    }
    auto rows = SqliteService::trySelectSqlSync(st.sql, st.params, isLocal_);
    if (!rows) {
        logStatementError(SqliteService::lastError, st.sql, "BaseSDAO.getCountFilterSync");
        return 0;
    }
    return rows->empty() ? 0 : rows->front().integer("count");
}

// --- Lists ---

SqlRows BaseSDAOCore::listRows(const SqlListQuery& query) const {
    SqlStatement st;
    if (std::string e = filter().listStatement(query, st); !e.empty()) {
        logStatementError(e, "SELECT * FROM " + quotedTable_, "BaseSDAO.getListFilterSync");
        return {};
    }
    auto rows = SqliteService::trySelectSqlSync(st.sql, st.params, isLocal_);
    if (!rows) {
        logStatementError(SqliteService::lastError, st.sql, "BaseSDAO.getListFilterSync");
        return {};
    }
    return std::move(*rows);
}

SqlRows BaseSDAOCore::keyStartsWithRows(const std::vector<std::string>& prefixes,
                                        const std::vector<SqlSortProperty>& sortProperties) const {
    const std::string& key = quotedKey("getListKeyStartsWith");
    if (prefixes.empty()) return {};
    std::vector<std::string> conditions;
    SqlValues values;
    for (const std::string& prefix : prefixes) {
        conditions.push_back(key + " LIKE ? ESCAPE '\\'");
        values.emplace_back(FilterGrammar::likePattern(FilterOp::startsWith, prefix));
    }
    SqlStatement order;
    if (std::string e = filter()._getOrderBy(sortProperties, order); !e.empty()) throw SqlStoreError(e);
    if (order.sql.empty()) order.sql = "ORDER BY " + key + " ASC";
    return selectRows("SELECT * FROM " + quotedTable_ + " WHERE (" + StringTools::join(conditions, " OR ") +
                          ") AND [deleted] = 0 " + order.sql,
                      values, true);
}

std::optional<SqlRow> BaseSDAOCore::sameKeyRow(const BaseConvert& record, int64_t id) const {
    const std::string& key = quotedKey("getSameKeyObject");
    const DicField* field = dicTable_->field(keyField_);
    if (!field || !field->get) throw SqlStoreError("Field " + keyField_ + " not found in " + tableName());
    const FieldValue value = field->get(record, std::nullopt);
    const std::string* text = std::get_if<std::string>(&value);
    return selectFirst("SELECT * FROM " + quotedTable_ + " WHERE " + key + " = ? AND [deleted] = 0 AND [id] <> ? LIMIT 1",
                       {text ? *text : std::string(), id});
}

// --- Settings ---

std::optional<std::string> BaseSDAOCore::getSettingsString(const std::string& code) {
    return readSetting<std::string>("getSettingsString", code, [&]() -> std::optional<std::string> {
        auto row = settingRow(code);
        if (!row) return std::nullopt;
        if (std::string comment = StringTools::trim(row->text("valueComment")); !comment.empty()) return comment;
        auto value = secondAlpha(*row, true);
        // A "|" inside a stored text value is kept escaped.
        if (value) *value = StringTools::replaceAll(*value, "&#124;", "|");
        return value;
    });
}

std::optional<int64_t> BaseSDAOCore::getSettingsCount(const std::string& code) {
    return readSetting<int64_t>("getSettingsCount", code, [&]() -> std::optional<int64_t> {
        auto row = settingRow(code);
        if (!row) return std::nullopt;
        auto value = secondAlpha(*row, false);
        if (!value) return std::nullopt;
        const std::string text = StringTools::trim(*value);
        if (text.empty()) return std::nullopt;
        // from_chars: the decimal point is "." whatever the process locale says.
        double number = 0.0;
        const char* begin = text.data() + (text.front() == '+' ? 1 : 0);
        auto [end, ec] = std::from_chars(begin, text.data() + text.size(), number);
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(number) ||
            std::fabs(number) > 9.0e18)
            return std::nullopt;
        return static_cast<int64_t>(std::trunc(number));
    });
}

std::optional<bool> BaseSDAOCore::getSettingsUse(const std::string& fullKey) {
    return readSetting<bool>("getSettingsUse", fullKey, [&]() -> std::optional<bool> {
        auto row = settingRow(fullKey);
        if (!row) return std::nullopt;
        auto value = secondAlpha(*row, false);
        if (value == ".T.") return true;
        if (value == ".F.") return false;
        return std::nullopt;
    });
}

}  // namespace neska
