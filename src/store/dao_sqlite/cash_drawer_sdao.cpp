/*
 * Answers the cash drawer's questions from the document table: the last opening, whether the
 * drawer is open, and the figures since a date. The two opening questions go through latestOf,
 * which asks for a single row. The statistics come either as whole Docs through the base class's
 * filters or as bare rows through SqliteService. The conditions on deleted, date and isNew are
 * written out in getDocumentsForStats, in kStatDocs and in the heads query, so a change to one
 * belongs in the others too, or heads, payments and rows stop describing the same documents.
 */
#include "store/dao_sqlite/cash_drawer_sdao.h"

#include <memory>
#include <string>
#include <utility>

#include "base/tools/dyn_value.h"
#include "model/dictionary/tables/dic_doc.h"

namespace neska {

CashDrawerSDAO::CashDrawerSDAO() : BaseSDAO(std::make_shared<DicDoc>(), [] { return Doc(); }) {}

// Two documents of the same instant: the one stored last wins.
Result<std::optional<Doc>> CashDrawerSDAO::latestOf(SqlFilterValue posOperations) const {
    Result<std::vector<Doc>> found = getListFilterSync(
        {.count = 1,
         .filters = {{"deleted", false}, {"posOperation", std::move(posOperations)}},
         .sortProperties = {SqlSortProperty::desc("date"), SqlSortProperty::desc("id")}});
    if (!found.ok()) return failure(found.error());
    // No match is a successful answer holding nothing, kept apart from a failed read.
    if (found->empty()) return std::nullopt;
    return std::move(found->front());
}

Result<std::optional<Doc>> CashDrawerSDAO::cashDrawerGetLastOpening() const { return latestOf(std::string("FC")); }

Result<bool> CashDrawerSDAO::cashDrawerIsOpen() const {
    Result<std::optional<Doc>> last = latestOf(std::vector<std::string>{"FC", "CL"});
    if (!last.ok()) return failure(last.error());
    // The optional is tested before it is read, so a drawer with neither operation counts as
    // closed.
    return last.value() && last.value()->posOperation == "FC";
}

Result<std::vector<Doc>> CashDrawerSDAO::getDocumentsForStats(const DateTime& date) const {
    return getListFilterSync({.filters = {{"deleted", false}, {"date>", date}, {"isNew", false}}});
}

namespace {

// The documents of getDocumentsForStats.
constexpr const char* kStatDocs =
    "SELECT d.[id] FROM [Doc] d WHERE d.[deleted] = 0 AND d.[date] > ? AND d.[isNew] = 0";

}  // namespace

Result<SqlRows> CashDrawerSDAO::getDocumentHeadsForStats(const DateTime& date) const {
    return SqliteService::trySelectSqlSync(
        "SELECT d.[id], d.[journalId], d.[journalType], d.[number], d.[date], d.[posOperation], d.[amountToPay] "
        "FROM [Doc] d WHERE d.[deleted] = 0 AND d.[date] > ? AND d.[isNew] = 0 ORDER BY d.rowid",
        {DynValue(date.millisecondsSinceEpoch())});
}

Result<SqlRows> CashDrawerSDAO::getPaymentsForStats(const DateTime& date) const {
    // kStatDocs brings the statement's only "?", hence the single bound value.
    return SqliteService::trySelectSqlSync(
        std::string("SELECT p.[doc_id], p.[paymentModeCode], p.[amount] FROM [DocPayment] p WHERE p.[deleted] = 0 "
                    "AND p.[doc_id] IN (") + kStatDocs + ") ORDER BY p.[doc_id], p.rowid",
        {DynValue(date.millisecondsSinceEpoch())});
}

Result<SqlRows> CashDrawerSDAO::getDiscountedRowsForStats(const DateTime& date) const {
    // A NULL discountPc fails "<> 0" in SQL, so such rows are left out like those at zero.
    return SqliteService::trySelectSqlSync(
        std::string("SELECT r.[doc_id], r.[qty], r.[unitPrice], r.[vatPc], r.[amountVatIncluded] FROM [DocRow] r "
                    "WHERE r.[deleted] = 0 AND r.[discountPc] <> 0 AND r.[doc_id] IN (") + kStatDocs +
            ") ORDER BY r.[doc_id], r.[rowOrder]",
        {DynValue(date.millisecondsSinceEpoch())});
}

Result<std::vector<Doc>> CashDrawerSDAO::getDocumentsAfterDate(const DateTime& date) const {
    return getListFilterSync({.filters = {{"deleted", false}, {"date>", date}}});
}

}  // namespace neska
