/*
 * Selects documents for reading by id, for taking up open tickets, and for tracing an invoice back
 * to the numbers its rows came from. The filters do the coarse selection in the store; what
 * depends on rows is then checked document by document. An error on a single document or row fails
 * the whole answer, so a caller never mistakes a partial list for a full one.
 */
#include <algorithm>

#include "base/tools/date_time.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/doc_sdao.h"
#include "store/objectdb_dao/doc_idao.h"

namespace neska {

namespace {

struct DocQueryOps : TableLDAO<DocQueryOps, Doc, DocSDAO, DocIDAO> {
    static constexpr const char* kClassName = "DocLDAO";
};

// A ticket left open longer than this is no longer offered to take up again.
constexpr int64_t kSuspendedDays = 31;

}  // namespace

// The first id is included and the order is ascending, so a caller can go on from the last id plus
// one. No journals means all journals, and deleted documents are not filtered out. Each document
// is resized before it is handed over.
Result<std::vector<Doc>> DocLDAO::getListFromIdSync(int64_t firstId, int64_t count,
                                                    const std::vector<std::string>& journals) {
    SqlFilterMap filters{{"id>=", firstId}};
    if (!journals.empty()) filters.set("journalId", journals);
    Result<std::vector<Doc>> docs = DocQueryOps::list("getListFromIdSync", [&](const auto& s) {
        return s.getListFilterSync({.count = count, .filters = filters, .sortProperties = {SqlSortProperty::asc("id")}});
    });
    if (!docs.ok()) return docs;
    for (Doc& doc : docs.value())
        if (std::string e = resize(doc); !e.empty()) return failure(e);
    return docs;
}

Result<std::vector<Doc>> DocLDAO::getColumnsFromIdSync(int64_t firstId, int64_t count,
                                                       const std::vector<std::string>& journals,
                                                       const std::vector<std::string>& columns) {
    // Without columns this is the full read, resizing included. With columns the documents are
    // returned as read, without resizing, since the lists it works on may not have been asked for.
    if (columns.empty()) return getListFromIdSync(firstId, count, journals);
    SqlFilterMap filters{{"id>=", firstId}};
    if (!journals.empty()) filters.set("journalId", journals);
    return DocQueryOps::list("getColumnsFromIdSync", [&](const auto& s) {
        return s.getListFilterSync(
            {.count = count, .filters = filters, .sortProperties = {SqlSortProperty::asc("id")}, .columns = columns});
    });
}

// Answers the open tickets oldest first. On 31 May at 10:00 the bound is 30 April at 10:00, and a
// ticket dated exactly then is already left out.
Result<std::vector<Doc>> DocLDAO::getSuspended() {
    // Calendar days on the local clock: the bound keeps its time of day across a clock change.
    const DateTime oldest = DateTime::now().addCalendarDays(-kSuspendedDays);
    Result<std::vector<Doc>> docs = DocQueryOps::list("getSuspended", [&](const auto& s) {
        return s.getListFilterSync({.filters = {{"deleted", false},
                                                {"isNew", true},
                                                {"posOperation", ""},
                                                {"journalType", {"CO", "CD", "KT"}},
                                                {"date>", oldest},
                                                {"amountToPay>", 0}},
                                    .sortProperties = {SqlSortProperty::asc("date")}});
    });
    if (!docs.ok()) return docs;
    std::vector<Doc> kept;
    kept.reserve(docs->size());
    for (Doc& d : docs.value()) {
        // The store filter cannot tell whether a ticket has content, so its rows are asked for
        // here; a failed check is an error rather than a silently missing ticket.
        Result<bool> empty = DocRowLDAO::isEmptySync(d);
        if (!empty.ok()) return failure(empty.error());
        if (!empty.value()) kept.push_back(std::move(d));
    }
    return kept;
}

// Follows two links: documents whose journalId2 and number2 name the invoice, then the row that
// each of their rows names in docRowId2. If those rows lead to numbers 5, 5 and 7, the answer is
// 5, 7.
Result<std::vector<int64_t>> DocLDAO::getOrderNumbersOfInvoice(const Doc& invoice) {
    Result<std::vector<Doc>> sources = DocQueryOps::list("getOrderNumbersOfInvoice", [&](const auto& s) {
        return s.getListFilterSync(
            {.filters = {{"deleted", false}, {"journalId2", invoice.journalId}, {"number2", invoice.number}}});
    });
    if (!sources.ok()) return failure(sources.error());
    std::vector<int64_t> numbers;
    for (const Doc& source : sources.value()) {
        Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDocSync(source);
        if (!rows.ok()) return failure(rows.error());
        for (const DocRow& row : rows.value()) {
            // A row without this link was not taken over from another row and adds nothing.
            if (row.docRowId2.empty()) continue;
            Result<std::optional<DocRow>> from = DocRowLDAO::getByDocRowIdSync(row.docRowId2);
            if (!from.ok()) return failure(from.error());
            // A link to a row that is gone is skipped.
            if (!from.value()) continue;
            // Keeps the numbers in the order they are first met. Only the number is compared, so
            // equal numbers from different journals give one entry.
            if (std::find(numbers.begin(), numbers.end(), from.value()->number) == numbers.end())
                numbers.push_back(from.value()->number);
        }
    }
    return numbers;
}

}  // namespace neska
