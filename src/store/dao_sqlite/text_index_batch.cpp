#include "store/dao_sqlite/text_index_batch.h"

#include <algorithm>
#include <exception>

#include "base/services/log_service.h"
#include "base/tools/dyn_value.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

thread_local TextIndexBatch* innermost = nullptr;

std::string idsJson(const std::vector<int64_t>& ids) {
    std::string out = "[";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(ids[i]);
    }
    return out + "]";
}

}  // namespace

TextIndexBatch::TextIndexBatch(std::string_view tableName) : table_(tableName) {
    if (find(tableName) || !SqliteService::inTransaction()) return;
    const std::optional<SqliteSchema::TextIndex> index = SqliteSchema::textIndex(tableName);
    std::optional<SqliteSchema::TextIndexBatchSql> sql = SqliteSchema::textIndexBatchSql(tableName);
    if (!index || !sql) return;
    // The index's table, and its triggers as they are stored (an older folder's kept as they are).
    SqlValues names{DynValue(index->name)};
    for (const std::string& t : sql->triggers) names.emplace_back(t);
    Result<SqlRows> rows = SqliteService::trySelectSqlSync(
        "SELECT [type], [name], [sql] FROM sqlite_master WHERE ([type] = 'table' AND [name] = ?) OR "
        "([type] = 'trigger' AND [name] IN (?, ?)) ORDER BY [name]",
        names);
    if (!rows.ok()) return;
    bool hasTable = false;
    std::vector<std::pair<std::string, std::string>> found;
    for (const SqlRow& r : rows.value()) {
        if (r.text("type") == "table") hasTable = true;
        else found.emplace_back(r.text("name"), r.text("sql"));
    }
    if (!hasTable || found.empty()) return;
    for (const auto& [name, create] : found) {
        if (!SqliteService::tryExecuteSqlSync("DROP TRIGGER " + SqliteSchema::quote(name)).empty()) {
            if (std::string e = restoreTriggers(); !e.empty())
                LogService::error("Error putting back the text index triggers of " + table_ + ":\n" + e);
            return;
        }
        triggers_.push_back(create);
    }
    // Merging off while the batch writes: its rows reach the index as one new segment at the
    // fill, without the share of merging of older segments that each segment written otherwise
    // brings along (over a run of pages, about a third of the index's writing). Segments of one
    // size that gather too many are still merged at once, and the saves after the batch merge
    // the rest as before: the index answers the same whatever its segments.
    if (Result<SqlRows> merge = SqliteService::trySelectSqlSync(sql->readAutomerge); merge.ok()) {
        const int64_t stored =
            merge.value().empty() ? SqliteSchema::kTextIndexAutomerge : merge.value().front().integer("v");
        if (stored > 0 && SqliteService::tryExecuteSqlSync(sql->setAutomerge, {DynValue(int64_t{0})}).empty())
            automerge_ = stored;
    }
    sql_ = std::move(sql);
    outer_ = innermost;
    innermost = this;
    open_ = true;
}

TextIndexBatch::~TextIndexBatch() {
    if (std::string e = finish(); !e.empty()) LogService::error("Error filling the text index of " + table_ + ":\n" + e);
}

std::string TextIndexBatch::restoreTriggers() {
    std::string first;
    for (const std::string& create : triggers_)
        if (std::string e = SqliteService::tryExecuteSqlSync(create); !e.empty() && first.empty()) first = e;
    triggers_.clear();
    return first;
}

std::string TextIndexBatch::finish() {
    if (!open_) return "";
    // Off the chain first: what follows runs as any other write does.
    TextIndexBatch** link = &innermost;
    while (*link && *link != this) link = &(*link)->outer_;
    if (*link) *link = outer_;
    open_ = false;
    std::string error;
    try {
        if (!ids_.empty()) {
            std::sort(ids_.begin(), ids_.end());
            ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
            const bool range = ids_.back() - ids_.front() + 1 == static_cast<int64_t>(ids_.size());
            const SqlValues ids =
                range ? SqlValues{DynValue(ids_.front()), DynValue(ids_.back())} : SqlValues{DynValue(idsJson(ids_))};
            error = SqliteService::tryExecuteSqlSync(range ? sql_->removeRange : sql_->remove, ids);
            if (error.empty()) error = SqliteService::tryExecuteSqlSync(range ? sql_->addRange : sql_->add, ids);
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    ids_.clear();
    // The merge setting and the triggers come back whatever happened: the saves that follow in
    // the same transaction must be indexed as ever.
    std::string restored;
    if (automerge_ > 0) {
        restored = SqliteService::tryExecuteSqlSync(sql_->setAutomerge, {DynValue(automerge_)});
        automerge_ = 0;
    }
    if (std::string e = restoreTriggers(); restored.empty()) restored = e;
    return error.empty() ? restored : error;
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
