#include "store/dao_sqlite/text_index_batch.h"

#include <algorithm>
#include <exception>

#include "base/services/log_service.h"
#include "base/tools/dyn_value.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

thread_local TextIndexBatch* innermost = nullptr;

// Whether the index and its mark are both in place (an index made before the mark existed has
// triggers that would not read it).
bool markInPlace(const SqliteSchema::TextIndex& index) {
    Result<SqlRows> rows = SqliteService::trySelectSqlSync(
        "SELECT count(*) AS [n] FROM sqlite_master WHERE [type] = 'table' AND [name] IN (?, ?)",
        {DynValue(index.name), DynValue(index.deferredMark())});
    return rows.ok() && !rows->empty() && rows->front().integer("n") == 2;
}

std::string idsJson(std::vector<int64_t>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::string out = "[";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(ids[i]);
    }
    return out + "]";
}

}  // namespace

TextIndexBatch::TextIndexBatch(std::string_view tableName) : table_(tableName) {
    if (find(tableName)) return;
    const std::optional<SqliteSchema::TextIndex> index = SqliteSchema::textIndex(tableName);
    if (!index || !SqliteService::inTransaction() || !markInPlace(*index)) return;
    std::optional<SqliteSchema::TextIndexBatchSql> sql = SqliteSchema::textIndexBatchSql(tableName);
    if (!sql || !SqliteService::tryExecuteSqlSync(sql->defer).empty()) return;
    sql_ = std::move(sql);
    outer_ = innermost;
    innermost = this;
    open_ = true;
}

TextIndexBatch::~TextIndexBatch() {
    if (std::string e = finish(); !e.empty()) LogService::error("Error filling the text index of " + table_ + ":\n" + e);
}

std::string TextIndexBatch::finish() {
    if (!open_) return "";
    // Off the chain first: the statements below run with the triggers as they are.
    TextIndexBatch** link = &innermost;
    while (*link && *link != this) link = &(*link)->outer_;
    if (*link) *link = outer_;
    open_ = false;
    try {
        std::string error;
        if (!ids_.empty()) {
            const SqlValues ids{DynValue(idsJson(ids_))};
            error = SqliteService::tryExecuteSqlSync(sql_->remove, ids);
            if (error.empty()) error = SqliteService::tryExecuteSqlSync(sql_->add, ids);
        }
        // The mark goes whatever happened: a batch that failed must not hold back the triggers of
        // the saves that follow in the same transaction.
        std::string resumed = SqliteService::tryExecuteSqlSync(sql_->resume);
        ids_.clear();
        return error.empty() ? resumed : error;
    } catch (const std::exception& e) {
        return e.what();
    }
}

TextIndexBatch* TextIndexBatch::find(std::string_view tableName) {
    for (TextIndexBatch* b = innermost; b; b = b->outer_)
        if (b->table_ == tableName) return b;
    return nullptr;
}

bool TextIndexBatch::noteRow(std::string_view tableName, int64_t id) {
    if (!innermost) return false;
    TextIndexBatch* b = find(tableName);
    if (!b) return false;
    b->ids_.push_back(id);
    return true;
}

bool TextIndexBatch::isOpen(std::string_view tableName) { return innermost && find(tableName); }

}  // namespace neska
