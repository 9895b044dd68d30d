/*
 * Answers questions about the cash drawer from the document heads by walking the index on the
 * date. latestOf finds the newest document of the given operations and serves both the last
 * opening and the open test. The method after collects what follows a moment and serves the two
 * document lists, which differ only in whether new documents count. Deleted documents are filtered
 * out in both, and a failed read is passed on as a failure.
 */
#include "store/objectdb_dao/cash_drawer_idao.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/dictionary/tables/dic_doc.h"
#include "store/objectdb_dao/object_db.h"
#include "store/objectdb_dao/object_db_filter.h"

namespace neska {

namespace {

constexpr const char* kCashDrawerDateIndex = "date";

ObjectDbFilter cashDrawerEqual(const char* field, DynValue value) {
    return ObjectDbFilter::where({field, ObjectDbOp::equal, std::move(value), true});
}

}  // namespace

CashDrawerIDAO::CashDrawerIDAO() : BaseIDAO(std::make_shared<DicDoc>()) {}

Result<std::optional<Doc>> CashDrawerIDAO::latestOf(const std::vector<std::string>& posOperations) const {
    std::vector<ObjectDbFilter> anyOf;
    for (const std::string& op : posOperations) anyOf.push_back(cashDrawerEqual("posOperation", DynValue(op)));
    // Copied into both queries below, so the second walk accepts exactly the documents the first
    // one could.
    const ObjectDbFilter filter =
        ObjectDbFilter::andGroup({cashDrawerEqual("deleted", DynValue(false)), ObjectDbFilter::orGroup(std::move(anyOf))});
    // The newest dated match first; an undated document comes after every dated one.
    ObjectDbQuery newest = ObjectDbQuery::walk(IndexRange::equalTo(kCashDrawerDateIndex).downwards());
    newest.filter = filter;
    // One match is enough to learn the newest instant; it is not yet the answer.
    newest.limit = 1;
    Result<std::vector<Doc>> first = typed(findRecords("cashDrawerLatest", newest));
    if (!first.ok()) return failure(first.error());
    if (first->empty()) return std::nullopt;
    // The walk gives the documents of one instant by the later local id first; the last stored of
    // that instant wins, as on SQLite, whatever order they come in.
    const std::optional<DateTime> at = first->front().date;
    IndexRange sameInstant = IndexRange::equalTo(kCashDrawerDateIndex);
    // Equal bounds keep the walk to that one instant. Without a date both bounds are null, so the
    // undated documents are compared.
    sameInstant.lower(at ? DynValue(*at) : DynValue()).upper(at ? DynValue(*at) : DynValue()).downwards();
    ObjectDbQuery ties = ObjectDbQuery::walk(sameInstant);
    ties.filter = filter;
    Result<std::vector<Doc>> group = typed(findRecords("cashDrawerLatest", ties));
    if (!group.ok()) return failure(group.error());
    std::optional<Doc> latest = std::move(first->front());
    // If ids 7 and 9 share the instant, 9 is returned whichever was read first.
    for (Doc& d : group.value())
        if (d.id > latest->id) latest = std::move(d);
    return latest;
}

Result<std::optional<Doc>> CashDrawerIDAO::cashDrawerGetLastOpening() const { return latestOf({"FC"}); }

Result<bool> CashDrawerIDAO::cashDrawerIsOpen() const {
    Result<std::optional<Doc>> last = latestOf({"FC", "CL"});
    if (!last.ok()) return failure(last.error());
    // With no opening or closing stored, the drawer counts as closed.
    return last.value() && last.value()->posOperation == "FC";
}

Result<std::vector<Doc>> CashDrawerIDAO::after(const char* operation, const DateTime& date, bool withNew) const {
    // The false excludes the bound: a document dated exactly at the given moment is left out.
    ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo(kCashDrawerDateIndex).lower(DynValue(date), false));
    std::vector<ObjectDbFilter> all{cashDrawerEqual("deleted", DynValue(false))};
    if (!withNew) all.push_back(cashDrawerEqual("isNew", DynValue(false)));
    q.filter = ObjectDbFilter::andGroup(std::move(all));
    return typed(findRecords(operation, q));
}

Result<std::vector<Doc>> CashDrawerIDAO::getDocumentsForStats(const DateTime& date) const {
    return after("getDocumentsForStats", date, false);
}

Result<std::vector<Doc>> CashDrawerIDAO::getDocumentsAfterDate(const DateTime& date) const {
    return after("getDocumentsAfterDate", date, true);
}

}  // namespace neska
