/*
 * Answers queries for document heads: journal pages, open orders and deliveries, Peppol work
 * lists, counts and sums of bases. A typical query first works out its conditions, then hands
 * DocListOps a generic lambda whose parameter s is a DAO, so the lambda body has to fit both
 * DocListSDAO and DocListIDAO. Rules that must not depend on the engine, such as the choice of
 * point-of-sale journals and the breaking values, are applied here before or after that call. No
 * state is kept between calls, and an error comes back as a failed Result.
 */
#include "store/dao_client/doc_list_ldao.h"

#include <algorithm>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_extend/doc_x_dao.h"
#include "store/dao_sqlite/doc_list_sdao.h"
#include "store/objectdb_dao/doc_list_idao.h"
#include "store/services/right_service.h"

namespace neska {

namespace {

// The struct hands itself to TableLDAO as a template argument, so the base can reach kClassName at
// compile time without a virtual call.
struct DocListOps : TableLDAO<DocListOps, Doc, DocListSDAO, DocListIDAO> {
    static constexpr const char* kClassName = "DocListLDAO";
};

// The journals a page of the journal list keeps to. One journal: its own. All journals: every
// journal, but in a point-of-sale session only those of customer orders, deliveries and stock
// transfers in which the user may add documents, and none when there is none of them (the same
// rule on both engines).
Result<DocJournalIds> docListJournals(const std::optional<Journal>& journal) {
    if (journal) return DocJournalIds(std::vector<std::string>{journal->journalId});
    // An unset value means no restriction, while a set but empty list means that no journal is
    // allowed. The callers test for the second case before they query, so the two must not be
    // mixed up.
    if (!SessionService::isPos()) return DocJournalIds();
    Result<std::vector<Journal>> journals = JournalLDAO::getJournalsOfTypesSync({"CD", "CO", "KT"});
    if (!journals.ok()) return failure(journals.error());
    std::vector<std::string> ids;
    // canAdd answers with a text, and an empty one counts as permission. The right is asked for
    // under "J." and the journal id, so journal "CO1" is checked as "J.CO1".
    for (const Journal& j : journals.value())
        if (RightService::canAdd("J." + j.journalId).empty()) ids.push_back(j.journalId);
    return DocJournalIds(std::move(ids));
}

// The name part of the breaking value: that many characters at most.
constexpr int64_t kBreakingNameLength = 20;

}  // namespace

Result<std::vector<Doc>> DocListLDAO::getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset,
                                                    const std::optional<std::vector<SqlSortProperty>>& sortProperties) {
    return DocListOps::list("getListFilter", [&](const auto& s) {
        return s.getListFilterSync({.count = count,
                                    .filters = filters,
                                    .offset = offset,
                                    // Newest first, ties by the later local id on both engines.
                                    .sortProperties = sortProperties.value_or(std::vector<SqlSortProperty>{
                                        BaseLDAO::sqlSortDesc("date"), BaseLDAO::sqlSortDesc("id")})});
    });
}

Result<int64_t> DocListLDAO::getCountFilter(const SqlFilterMap& filters) { return DocListOps::getCountFilter(filters); }

Result<std::vector<int64_t>> DocListLDAO::getExternalIds() { return DocListOps::getExternalIds(); }

Result<std::vector<Doc>> DocListLDAO::getListIds(int64_t count, const std::vector<int64_t>& ids, int64_t offset,
                                                 const std::string& search) {
    return DocListOps::list("getListIds",
                            [&](const auto& s) { return s.getListIdsSync(count, ids, offset, search); });
}

Result<std::vector<Doc>> DocListLDAO::getDocuments(int64_t count, int64_t offset, const std::optional<Journal>& journal,
                                                   const std::string& search) {
    LogService::info("DocListLDAO.getDocuments journal=" + (journal ? journal->journalId : std::string()) +
                     " search=" + search + " offset=" + std::to_string(offset) + " count=" + std::to_string(count));
    Result<DocJournalIds> journalIds = docListJournals(journal);
    if (!journalIds.ok()) return failure(journalIds.error());
    // A restriction to no journals at all gives an empty page here, so neither engine has to
    // interpret an empty list of ids.
    if (journalIds.value() && journalIds.value()->empty()) return std::vector<Doc>{};
    return DocListOps::list("getDocuments", [&](const auto& s) {
        return s.getDocumentsSync(count, offset, journalIds.value(), search);
    });
}

Result<std::vector<Doc>> DocListLDAO::getDocumentsAfter(int64_t count, const std::optional<DocListKey>& after,
                                                        const std::optional<Journal>& journal,
                                                        const std::string& search) {
    // The first page has no key to start from and is read by offset 0. The journals come from
    // docListJournals on both ways, so later pages keep to the same journals as the first as long
    // as the session and the rights stay the same.
    if (!after) return getDocuments(count, 0, journal, search);
    Result<DocJournalIds> journalIds = docListJournals(journal);
    if (!journalIds.ok()) return failure(journalIds.error());
    if (journalIds.value() && journalIds.value()->empty()) return std::vector<Doc>{};
    return DocListOps::list("getDocumentsAfter", [&](const auto& s) {
        // Date and id are both needed to find the place again. If a page ends at id 12 and id 11
        // has the same date, the date alone could not tell that 11 is still to come, and the next
        // page would skip it or repeat 12.
        return s.getDocumentsAfterSync(count, after->date, after->id, journalIds.value(), search);
    });
}

Result<std::string> DocListLDAO::getDocUsingJournal(const Journal& journal) {
    // A fourth document is read only to know that there are more than three.
    Result<std::vector<Doc>> docs = DocListOps::list("getDocUsingJournal", [&](const auto& s) {
        return s.getListFilterSync({.count = 4,
                                    .filters = {{"journalId", journal.journalId}, {"deleted", false}},
                                    .sortProperties = {BaseLDAO::sqlSortAsc("number")}});
    });
    if (!docs.ok()) return failure(docs.error());
    // Documents 5, 6, 7 and 9 of journal "CO1" give "CO1 - 5, CO1 - 6, CO1 - 7, ...": the fourth
    // one only adds the dots. Without documents the text stays empty.
    std::string text;
    for (size_t i = 0; i < docs->size() && i < 3; ++i) {
        if (i > 0) text += ", ";
        text += journal.journalId + " - " + std::to_string(docs.value()[i].number);
    }
    if (docs->size() > 3) text += ", ...";
    return text;
}

SqlFilterMap DocListLDAO::selectFilterMap(const std::optional<DocSelectFilter>& docFilter) {
    // A missing filter is replaced by a default one, so the map holds the same five keys either
    // way. The Peppol statuses of the filter are not carried over; docListPeppolConditions adds
    // them for its own lists.
    const DocSelectFilter f = docFilter.value_or(DocSelectFilter{});
    return {{"journalId", f.journalId},
            {"thirdPartyId", f.thirdPartyId},
            {"dateFrom", DynValue(f.dateFrom)},
            {"dateTo", DynValue(f.dateTo)},
            {"showSelectedOnly", f.showSelectedOnly}};
}

// Joins the parts with spaces in a fixed order, because the result is compared as plain text. A
// delivery of March 2024 for "Acme", contact "C1", term "30D", discount 2.5, no early payment
// discount and third party "T7" gives "202403 ACME C1 30D 2.50 0.00 T7 ". Without a date the value
// begins with the space before the name and so sorts ahead of the dated ones.
std::string DocListLDAO::getBreakingValue(const Doc& doc) {
    std::string value;
    if (doc.date) {
        // The month is taken in local time. At one hour ahead of UTC, 31 January 23:30 UTC belongs
        // to February, and without the conversion it would be grouped under January.
        const DateTime local = doc.date->isUtc() ? doc.date->toLocal() : *doc.date;
        // The leading zero keeps text order equal to time order: "202402" comes before "202410",
        // while "20242" would come after it.
        value = std::to_string(local.year()) + (local.month() < 10 ? "0" : "") + std::to_string(local.month());
    }
    // The name is put in capitals before it is measured and cut, so the limit holds for the text
    // that really goes into the value.
    std::string name = StringTools::toUpper(doc.thirdPartyName);
    if (StringTools::length(name) > kBreakingNameLength) name = StringTools::left(name, kBreakingNameLength);
    value += " " + name;
    value += " " + doc.invoiceContactId;
    value += " " + doc.paymentTerm;
    value += " " + NumericTools::formatFixed(doc.globalDiscountPc, 2);
    // A missing early payment discount counts as 0.00 and so falls into the same group as an
    // explicit zero.
    value += " " + NumericTools::formatFixed(doc.earlyPaymentDiscountPc.value_or(0.0), 2);
    value += " " + doc.thirdPartyId + " ";
    return value;
}

Result<std::vector<Doc>> DocListLDAO::getOpenDeliveries(const std::optional<DocSelectFilter>& docFilter) {
    const SqlFilterMap select = selectFilterMap(docFilter);
    Result<std::vector<Doc>> docs = DocListOps::list(
        "getOpenDeliveries", [&](const auto& s) { return s.getOpenDeliveriesSync(select); });
    if (!docs.ok()) return docs;
    // The values have to be filled in before the sort below, which compares nothing else. The
    // stable sort leaves deliveries with equal values in the order the engine returned them.
    for (Doc& d : docs.value()) d.breakingValue = getBreakingValue(d);
    std::stable_sort(docs->begin(), docs->end(),
                     [](const Doc& a, const Doc& b) { return a.breakingValue < b.breakingValue; });
    return docs;
}

Result<std::vector<Doc>> DocListLDAO::getOpenOrders(const std::optional<DocSelectFilter>& docFilter) {
    const SqlFilterMap select = selectFilterMap(docFilter);
    // Unlike the deliveries, the orders get no breaking value and are not sorted again, so the
    // engine's order is the final one.
    return DocListOps::list("getOpenOrders", [&](const auto& s) { return s.getOpenOrdersSync(select); });
}

Result<int64_t> DocListLDAO::forEachBaseSumFilter(const SqlFilterMap& filters, const std::function<void()>& restart,
                                                  const EachBaseSum& each) {
    // The caller's totals must be cleared by restart. If 40 documents were already handed out when
    // a lock interrupts the run, the repeat hands them out again, and totals that were not cleared
    // would count them twice.
    return DocListOps::number("forEachBaseSumFilter",
                              [&](const auto& s) { return s.forEachBaseSumSync(filters, restart, each); });
}

Result<int64_t> DocListLDAO::forEachOpenOrderBaseSum(const std::function<void()>& restart, const EachBaseSum& each) {
    // The conditions come from a static helper of DocListSDAO but are an ordinary filter map,
    // which is passed to whichever engine runs. The empty selection supplies its usual keys with
    // their unset values.
    const SqlFilterMap filters = DocListSDAO::openOrdersFilters(selectFilterMap(std::nullopt));
    return DocListOps::number("forEachOpenOrderBaseSum",
                              [&](const auto& s) { return s.forEachBaseSumSync(filters, restart, each); });
}

Result<int64_t> DocListLDAO::forEachOpenDeliveryBaseSum(const std::function<void()>& restart, const EachBaseSum& each) {
    // As for the orders, the map is built once outside the lambda, so a repeated run works with
    // the same conditions.
    const SqlFilterMap filters = DocListSDAO::openDeliveriesFilters(selectFilterMap(std::nullopt));
    return DocListOps::number("forEachOpenDeliveryBaseSum",
                              [&](const auto& s) { return s.forEachBaseSumSync(filters, restart, each); });
}

// --- Peppol work lists ---

namespace {

SqlFilterValue docListPeppolStatuses(const std::vector<int64_t>& statuses) {
    return SqlFilterValue(std::vector<DynValue>(statuses.begin(), statuses.end()));
}

// A whole number is taken as it is and a fractional one is cut, so 30.9 becomes 30. A setting of
// another kind, or none, gives 45 days.
int64_t docListPeppolCheckDays() {
    const DynValue days = FolderHooks::setting("COMPANY_PEPPOL_CHECK_DAYS");
    if (days.isInt()) return days.asInt();
    if (days.isDouble()) return static_cast<int64_t>(days.asDouble());
    return 45;
}

// The condition map of a Peppol work list: the types, the company-wide start date, the statuses,
// the check date when given, and the user's choices.
SqlFilterMap docListPeppolConditions(const std::vector<int64_t>& statuses, const std::optional<DateTime>& checkDate,
                                     const std::optional<DocSelectFilter>& docFilter) {
    SqlFilterMap c = {{"journalTypes", SqlFilterValue(std::vector<std::string>{"CI", "CC"})},
                      {"statuses", docListPeppolStatuses(statuses)}};
    // The key is added only when the setting really holds a date and time; otherwise the map has
    // no start date condition at all.
    if (const DynValue start = FolderHooks::setting("COMPANY_PEPPOL_START_DATE"); start.isDateTime())
        c.set("startDate", start);
    if (checkDate) c.set("checkDate", *checkDate);
    // Without a filter these keys are absent from the map, whereas selectFilterMap writes them
    // with unset values.
    if (docFilter) {
        c.set("journalId", docFilter->journalId);
        c.set("thirdPartyId", docFilter->thirdPartyId);
        c.set("dateFrom", DynValue(docFilter->dateFrom));
        c.set("dateTo", DynValue(docFilter->dateTo));
        c.set("showSelectedOnly", docFilter->showSelectedOnly);
        // An absent key means that no status was chosen. This keeps a chosen status 0 distinct
        // from no choice.
        if (docFilter->peppolTechnicalStatus) c.set("peppolTechnicalStatus", *docFilter->peppolTechnicalStatus);
        if (docFilter->peppolBusinessStatus) c.set("peppolBusinessStatus", *docFilter->peppolBusinessStatus);
    }
    return c;
}

// Counts back in elapsed seconds from this moment, not from midnight: 45 days are 3888000 seconds.
// The limit therefore moves with each call.
std::optional<DateTime> docListPeppolCheckDate(int64_t days) { return DateTime::now().addSeconds(-days * 86400); }

}  // namespace

Result<std::vector<Doc>> DocListLDAO::getDocToCheckPeppol(const std::optional<DocSelectFilter>& docFilter,
                                                          int64_t count, int64_t offset) {
    // The only Peppol list with a check date. The false passed below is the same value the
    // rejected list passes; true goes only with documents that are to be sent for the first time.
    const SqlFilterMap c =
        docListPeppolConditions(DocXDAO::getStatusesToCheck(), docListPeppolCheckDate(docListPeppolCheckDays()), docFilter);
    return DocListOps::list("getDocToCheckPeppol",
                            [&](const auto& s) { return s.getDocToSendOrCheckPeppolSync(c, false, count, offset); });
}

Result<std::vector<Doc>> DocListLDAO::getDocToSendOrRejectedByPeppol(const std::optional<DocSelectFilter>& docFilter,
                                                                     bool rejected, int64_t count, int64_t offset) {
    // No check date is given, so the age of the last action does not limit these lists. The
    // rejected flag decides twice: it picks the statuses here and is passed on negated below.
    const SqlFilterMap c = docListPeppolConditions(
        rejected ? DocXDAO::getStatusesToResend() : DocXDAO::getStatusesToSend(), std::nullopt, docFilter);
    return DocListOps::list("getDocToSendOrRejectedByPeppol",
                            [&](const auto& s) {
        return s.getDocToSendOrCheckPeppolSync(c, !rejected, count, offset);
    });
}

Result<int64_t> DocListLDAO::countDocToCheckPeppol() {
    const int64_t days = docListPeppolCheckDays();
    LogService::debugPrint("checkDays=" + std::to_string(days));
    // Built from the same statuses and day limit as getDocToCheckPeppol, so the count fits the
    // list shown without user choices. A change to the conditions of one has to be made in the
    // other as well.
    const SqlFilterMap c = docListPeppolConditions(DocXDAO::getStatusesToCheck(), docListPeppolCheckDate(days), std::nullopt);
    return DocListOps::number("countDocToCheckPeppol",
                            [&](const auto& s) { return s.countDocToSendOrCheckPeppolSync(c); });
}

Result<int64_t> DocListLDAO::countDocToSendOrRejectedByPeppol(bool rejected) {
    // The two std::nullopt arguments are the check date and the user's choices, in that order. The
    // statuses and the negated flag must stay the same as in getDocToSendOrRejectedByPeppol, or
    // count and list drift apart.
    const SqlFilterMap c = docListPeppolConditions(
        rejected ? DocXDAO::getStatusesToResend() : DocXDAO::getStatusesToSend(), std::nullopt, std::nullopt);
    return DocListOps::number("countDocToSendOrRejectedByPeppol",
                            [&](const auto& s) { return s.countDocToSendOrCheckPeppolSync(c, !rejected); });
}

}  // namespace neska
