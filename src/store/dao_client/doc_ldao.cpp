#include "store/dao_client/doc_ldao.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <map>
#include <string>
#include <string_view>

#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_extend/doc_x_dao.h"
#include "store/dao_sqlite/doc_sdao.h"
#include "store/objectdb_dao/doc_idao.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/third_party_ldao.h"
#include "base/services/folder_hooks.h"
#include "store/services/sqlite_service.h"
#include "base/tools/record_id.h"
#include "base/tools/string_tools.h"

namespace neska {

namespace {

struct DocOps : TableLDAO<DocOps, Doc, DocSDAO, DocIDAO> {
    static constexpr const char* kClassName = "DocLDAO";
    static constexpr const char* kCollection = "docs";

    static Result<std::optional<Doc>> getLocalByKey(const Doc& imported) {
        return DocLDAO::getByDocIdSync(imported.docId);
    }
};

constexpr const char* kDocUpdatedKey = "no_cache_doc_updated";
constexpr const char* kPaymentTermTable = "PAYDELAY";
constexpr int64_t kPhantomSeconds = 8 * 3600;

// Bumped after every write of the document table made here: a cached document of an older
// generation is never answered, whichever thread wrote.
std::atomic<uint64_t> docWriteGeneration{0};

struct DocJournalNumberCache {
    bool filled = false;
    uint64_t generation = 0;
    std::string journalId;
    int64_t number = 0;
    Doc doc;
};

DocJournalNumberCache& docJournalNumberCache() {
    thread_local DocJournalNumberCache cache;
    return cache;
}

void docWritten() {
    docWriteGeneration.fetch_add(1);
    docJournalNumberCache().filled = false;
}

struct DocDatesSeen {
    std::optional<DateTime> first;
    std::optional<DateTime> last;
};

DocDatesSeen& docDatesSeen() {
    thread_local DocDatesSeen seen;
    return seen;
}

std::string docLogText(const std::optional<Doc>& doc) { return doc ? doc->toString() : std::string("null"); }

// The log line of a lookup, "<call>(<arguments>) -> <head or null>", made in one string.
std::string docLookupLine(std::string_view call, std::string_view arguments, const std::optional<Doc>& doc) {
    const std::string found = docLogText(doc);
    std::string line;
    line.reserve(call.size() + arguments.size() + found.size() + 6);
    line.append(call).append("(").append(arguments).append(") -> ").append(found);
    return line;
}

std::string docCompanyCurrency(const std::string& bookingCompany) {
    const std::string company = StringTools::trim(bookingCompany);
    const std::string key = company.empty() ? "COMPANY_CURRID" : company + "_COMPANY_CURRID";
    const DynValue value = FolderHooks::setting(key, true);
    if (value.isString()) {
        std::string code = StringTools::trim(value.asString());
        if (!code.empty()) return code;
    }
    return "EUR";
}

// Whether the document has a payment line with an amount.
bool docHasPaymentWithAmount(const Doc& doc) {
    for (const DocPayment& payment : doc.docPayments()) {
        if (!payment.deleted && payment.amount != 0.0) return true;
    }
    return false;
}

// The first or last date of the documents, logged when it differs from the one seen before.
Result<std::optional<DateTime>> docDateLogged(const char* operation, Result<std::optional<DateTime>> date,
                                              std::optional<DateTime> DocDatesSeen::*remembered) {
    if (!date.ok()) return date;
    std::optional<DateTime>& seen = docDatesSeen().*remembered;
    if (date.value() != seen) {
        LogService::info(std::string("DocLDAO.") + operation + "() -> " +
                         (date.value() ? date.value()->toIso8601() : "null"));
        seen = date.value();
    }
    return date;
}

DateTime docEndOfMonth(const DateTime& date) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = date.year();
    const int month = date.month();
    int last = kDays[month - 1];
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) last = 29;
    const auto make = date.isUtc() ? &DateTime::utc : &DateTime::local;
    return make(year, month, last, date.hour(), date.minute(), date.second(), date.millisecond(),
                date.microsecond());
}

}  // namespace

// --- New documents ---

Result<Doc> DocLDAO::create() {
    Result<Doc> base = DocOps::createBase();
    if (!base.ok()) return base;
    Doc doc = std::move(base).value();
    Result<std::string> docId = DocOps::drawId();
    if (!docId.ok()) return failure(docId.error());
    doc.docId = std::move(docId).value();
    if (std::string e = resize(doc); !e.empty()) return failure(e);
    LogService::info("DocLDAO.create() -> sysUId=" + doc.sysUId + " docId=" + doc.docId);
    return doc;
}

Result<Doc> DocLDAO::createInJournal(const Journal& journal, const std::string& agentCode,
                                     const std::string& posOperation, const std::optional<DateTime>& dateTime) {
    Result<Doc> made = create();
    if (!made.ok()) return made;
    Doc doc = std::move(made).value();
    doc.journalId = journal.journalId;
    doc.status = journal.initialStatus;
    doc.journalType = journal.type;
    doc.agentCode = agentCode;
    doc.date = dateTime ? *dateTime : DateTime::now();
    doc.currencyCode = docCompanyCurrency(journal.bookingCompany);
    doc.currencyRate = 1.0;
    doc.posOperation = posOperation;
    SessionService::updateTimeStamp(doc);
    LogService::info("DocLDAO.createInJournal: " + doc.toString() + " (NOT SAVED)");
    return doc;
}

Result<Doc> DocLDAO::createSale(const Journal& journal, const std::string& agentCode,
                                const std::optional<DateTime>& dateTime, bool setCounterSale) {
    std::optional<ThirdParty> counter;
    if (setCounterSale) {
        Result<std::optional<ThirdParty>> found = ThirdPartyLDAO::getCounterCustomer(journal);
        if (!found.ok()) return failure(found.error());
        counter = std::move(found).value();
    }
    const std::string call = "*** createSale(" + journal.journalId + ", " + agentCode + ", " +
                             (dateTime ? dateTime->toIso8601() : std::string("null")) + ", " +
                             (setCounterSale ? "true" : "false") + ")";

    // A sale that was opened and left empty is taken back rather than piling up empty tickets.
    Result<std::vector<Doc>> candidates = DocOps::list("createSale", [&](const auto& s) {
        return s.getListFilterSync({.filters = {{"deleted", false},
                                                {"isNew", true},
                                                {"posOperation", ""},
                                                {"journalId", journal.journalId},
                                                {"date>", DateTime::now().addSeconds(-kPhantomSeconds)},
                                                {"amountPaid", 0.0},
                                                {"amountToPay", 0.0},
                                                {"thirdPartyId", counter ? counter->thirdPartyId : std::string()}}});
    });
    if (!candidates.ok()) return failure(candidates.error());
    for (Doc& candidate : candidates.value()) {
        Result<std::vector<DocRow>> rows =
            DocRowLDAO::getListFilter({{"doc_id", candidate.id}, {"deleted", false}}, 1);
        if (!rows.ok()) return failure(rows.error());
        if (!rows->empty()) continue;
        if (std::string e = startEditGotDoc(candidate); !e.empty()) return failure(e);
        candidate.agentCode = agentCode;
        candidate.date = dateTime ? *dateTime : DateTime::now();
        LogService::info("");
        LogService::info(call + ": take back a phantom doc " + candidate.toString());
        return std::move(candidate);
    }

    Result<Doc> made = createInJournal(journal, agentCode, "", dateTime);
    if (!made.ok()) return made;
    Doc doc = std::move(made).value();
    doc.isNew = true;
    doc.isEditing = true;
    if (setCounterSale) changeThirdPartySync(doc, counter);
    LogService::info("");
    LogService::info(call + ": create new " + doc.toString());
    return doc;
}

std::string DocLDAO::startEditGotDoc(Doc& doc) {
    LogService::info("startEditGotDocument: " + doc.toString() + " updateType = " + std::to_string(doc.updateType));
    return resize(doc);
}

void DocLDAO::changeThirdPartySync(Doc& doc, const std::optional<ThirdParty>& thirdParty) {
    doc.thirdPartyId = thirdParty ? thirdParty->thirdPartyId : std::string();
    doc.thirdPartyCode = thirdParty ? thirdParty->thirdPartyCode : std::string();
    doc.thirdPartyName = thirdParty ? thirdParty->name : std::string();
}

// --- Lookups ---

Result<std::optional<Doc>> DocLDAO::getSync(int64_t id) {
    Result<std::optional<Doc>> found = DocOps::getSync(id);
    if (found.ok() && found.value()) {
        if (std::string e = resize(*found.value()); !e.empty()) return failure(e);
    }
    LogService::info("DocLDAO.getSync(" + std::to_string(id) + ") -> " +
                     (found.ok() ? docLogText(found.value()) : found.error()));
    return found;
}

Result<std::optional<Doc>> DocLDAO::getByDocIdSync(const std::string& docId) {
    Result<std::optional<Doc>> found =
        DocOps::read("getByDocIdSync", [&](const auto& s) { return s.getByKeySync(docId); });
    if (found.ok()) LogService::info(docLookupLine("DocLDAO.getByDocIdSync", docId, found.value()));
    return found;
}

Result<std::optional<Doc>> DocLDAO::getByExternalIdSync(int64_t externalIntId) {
    Result<std::optional<Doc>> found = DocOps::getByExternalIdSync(externalIntId);
    if (found.ok()) {
        LogService::info(docLookupLine("DocLDAO.getByExternalIdSync", std::to_string(externalIntId), found.value()));
    }
    return found;
}

Result<std::optional<Doc>> DocLDAO::getByJournalIdNumberSync(const std::string& journalId, int64_t number) {
    DocJournalNumberCache& cache = docJournalNumberCache();
    const uint64_t generation = docWriteGeneration.load();
    if (cache.filled && cache.generation == generation && cache.number == number && cache.journalId == journalId) {
        return std::optional<Doc>(cache.doc);
    }
    Result<std::optional<Doc>> found = DocOps::read(
        "getByJournalIdNumberSync", [&](const auto& s) { return s.getByJournalIdNumberSync(journalId, number); });
    if (!found.ok()) return found;
    LogService::info(docLookupLine("DocLDAO.getByJournalIdNumberSync", journalId + ", " + std::to_string(number),
                                   found.value()));
    // A miss is not kept: the document may arrive with the next imported record.
    cache.filled = found.value().has_value();
    if (cache.filled) {
        cache.generation = generation;
        cache.journalId = journalId;
        cache.number = number;
        cache.doc = *found.value();
    }
    return found;
}

void DocLDAO::clearCache() {
    docJournalNumberCache() = DocJournalNumberCache{};
    docDatesSeen() = DocDatesSeen{};
}

Result<std::vector<Doc>> DocLDAO::getByJournalId2Number2(const std::string& journalId, int64_t number) {
    Result<std::vector<Doc>> docs = DocOps::list(
        "getByJournalId2Number2", [&](const auto& s) { return s.getListLinkedToSync(journalId, number); });
    if (!docs.ok()) return docs;
    for (Doc& doc : docs.value()) {
        if (std::string e = resize(doc); !e.empty()) return failure(e);
    }
    LogService::info("DocLDAO.getByJournalId2Number2(" + journalId + ", " + std::to_string(number) + ") -> " +
                     std::to_string(docs->size()) + " " + (docs->empty() ? "none" : docs->front().toString()));
    return docs;
}

Result<std::optional<Doc>> DocLDAO::getFirstInJournalId(const std::string& journalId) {
    Result<std::optional<Doc>> found =
        DocOps::read("getFirstInJournalId", [&](const auto& s) { return s.getFirstInJournalIdSync(journalId); });
    if (found.ok()) LogService::info("DocLDAO.getFirstInJournalId(" + journalId + ") -> " + docLogText(found.value()));
    return found;
}

Result<std::optional<DateTime>> DocLDAO::getFirstDateOfDocuments() {
    const DateTime after = DateTime::local(2000, 1, 1);
    return docDateLogged("getFirstDateOfDocuments",
                         DocOps::guarded<std::optional<DateTime>>(
                             "getFirstDateOfDocuments", [&](const auto& s) { return s.getFirstDateSync(after); }),
                         &DocDatesSeen::first);
}

Result<std::optional<DateTime>> DocLDAO::getLastDateOfDocuments() {
    return docDateLogged("getLastDateOfDocuments",
                         DocOps::guarded<std::optional<DateTime>>(
                             "getLastDateOfDocuments", [](const auto& s) { return s.getLastDateSync(); }),
                         &DocDatesSeen::last);
}

std::string DocLDAO::resize(Doc& doc) {
    // The VAT lines are the document's own, one per code and rate of its rows: a folder count
    // below their number must not cut a used line off, or base plus VAT no longer makes the
    // amount to pay. Only empty entries beyond the count go.
    size_t used = 0;
    for (size_t i = 0; i < doc.totalVatCodes.size(); ++i)
        if (!doc.totalVatCodes[i].empty()) used = i + 1;
    for (const std::vector<double>* list : {&doc.totalVatPcs, &doc.totalBaseAmounts, &doc.totalVatAmounts})
        for (size_t i = 0; i < list->size(); ++i)
            if ((*list)[i] != 0.0) used = std::max(used, i + 1);
    int64_t count = 0;
    try {
        count = FolderHooks::count("VAT");
    } catch (const std::exception& e) {
        return e.what();
    }
    return DicDoc().resize(doc, {{"VAT", std::max(count, static_cast<int64_t>(used))}});
}

// --- Storing ---

std::string DocLDAO::justSaveSync(Doc& doc, bool timeStamp) {
    if (timeStamp) updateTimeStamp(doc);
    doc.timeCreation = doc.date;
    std::string error = DocOps::justSaveSync(doc);
    docWritten();
    LogService::info("DocLDAO.justSaveSync: " + doc.toString() + " deleted = " + (doc.deleted ? "true" : "false"));
    return error;
}

std::string DocLDAO::justSaveAllSync(std::vector<Doc>& docs) {
    for (Doc& doc : docs) doc.timeCreation = doc.date;
    std::string error = DocOps::justSaveAllSync(docs);
    docWritten();
    LogService::info("DocLDAO.justSaveAllSync: " + std::to_string(docs.size()) + " records");
    return error;
}

std::string DocLDAO::setSelectedSync(int64_t id, bool selected) {
    std::string error = DocOps::onEngine([&](const auto& s) { return s.setSelectedSync(id, selected); });
    docWritten();
    if (!error.empty()) LogService::error("DocLDAO.setSelectedSync: " + std::to_string(id) + ": " + error);
    return error;
}

std::string DocLDAO::setSelectedAllSync(const std::vector<int64_t>& ids, bool selected) {
    std::string error = DocOps::onEngine([&](const auto& s) { return s.setSelectedAllSync(ids, selected); });
    docWritten();
    if (!error.empty()) LogService::error("DocLDAO.setSelectedAllSync: " + std::to_string(ids.size()) + ": " + error);
    return error;
}

void DocLDAO::updateTimeStamp(Doc& doc) { SessionService::updateTimeStamp(doc, false); }

std::string DocLDAO::justDeleteSync(const Doc& doc) {
    std::string error = DocOps::onEngine([&](const auto& s) { return s.deleteByIdSync(doc.id); });
    docWritten();
    if (!error.empty()) {
        LogService::error("DocLDAO.justDeleteSync: " + doc.toString() + ": " + error);
        return error;
    }
    LogService::info("DocLDAO.justDeleteSync: " + doc.toString());
    return "";
}

std::string DocLDAO::deleteAllSync() {
    std::string error = DocOps::onEngine([](const auto& s) { return s.deleteEverySync(); });
    docWritten();
    if (!error.empty()) LogService::error("DocLDAO.deleteAllSync: " + error);
    return error;
}

bool DocLDAO::updated() {
    const DynValue value = FolderHooks::settingIsolate(kDocUpdatedKey, DynValue(false));
    return value.isBool() && value.asBool();
}

std::string DocLDAO::setUpdated(bool value) { return FolderHooks::saveSettingIsolate(kDocUpdatedKey, DynValue(value)); }


// --- Import ---

Result<std::optional<Doc>> DocLDAO::getLocalObject(const Doc& imported) {
    Result<std::optional<Doc>> found = DocOps::getLocalObject(imported);
    if (!found.ok()) return found;
    if (imported.deleted && imported.externalIntId >= 1) {
        LogService::info("DocLDAO.getLocalObject: externalIntId " + std::to_string(imported.externalIntId) +
                         " is deleted -> " + docLogText(found.value()));
        return found;
    }
    LogService::info("DocLDAO.getLocalObject: docId " + imported.docId + " -> " + docLogText(found.value()));
    return found;
}

std::string DocLDAO::importBeforeSave(Doc& doc) {
    if (doc.deleted) {
        LogService::warning(TS::lArgs("1422^Document {0} is deleted", {doc.toString()}));
        return "";
    }
    doc.isNew = false;
    doc.isEditing = false;
    doc.updateType = 0;
    if (!doc.sysCreationDateTime) doc.sysCreationDateTime = DateTime::now();
    if (!doc.date) doc.date = doc.sysCreationDateTime;
    if (!doc.timeCreation) doc.timeCreation = doc.sysCreationDateTime;
    if (isTimeZero(doc.date) && sameDay(doc.date, doc.timeCreation)) doc.date = doc.timeCreation;
    if (doc.journalType != "CI" && doc.journalType != "CC") return "";
    // A document not stored yet is stored by the import right after; storing it here would
    // leave a row behind if that save is refused.
    std::string error = DocXDAO::updatePeppolStatusFromAction(doc, std::nullopt, !isNewRecordId(doc.id));
    docWritten();
    return error;
}

bool DocLDAO::sameDay(const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
    if (!a || !b) return false;
    return a->year() == b->year() && a->month() == b->month() && a->day() == b->day();
}

bool DocLDAO::isTimeZero(const std::optional<DateTime>& date) {
    return !date || (date->hour() == 0 && date->minute() == 0 && date->second() == 0);
}

// --- Export marks and counts ---

Result<int64_t> DocLDAO::countAll() { return DocOps::countAll(); }
Result<int64_t> DocLDAO::countToSynchronize() { return DocOps::countToSynchronize(); }
Result<std::vector<Doc>> DocLDAO::getToSynchronize() { return DocOps::getToSynchronize(); }

Result<int64_t> DocLDAO::countUnsync() {
    Result<int64_t> count = DocOps::countUnsync();
    if (count.ok()) LogService::info("DocLDAO.countUnsync() -> " + std::to_string(count.value()));
    return count;
}

Result<int64_t> DocLDAO::getLastExternalIntId() {
    Result<int64_t> last = DocOps::getLastExternalIntId();
    if (last.ok()) LogService::info("DocLDAO.getLastExternalIntId() -> " + std::to_string(last.value()));
    return last;
}

// --- Derived values ---

Result<std::optional<DateTime>> DocLDAO::computeDueDate(const std::optional<DateTime>& date,
                                                        const std::string& paymentTermCode) {
    if (!date) return std::optional<DateTime>{};
    std::optional<LookupCode> term;
    if (!paymentTermCode.empty()) {
        LookupCodeLDAO terms(kPaymentTermTable, false);
        if (terms.lookupTableId() > 0) {
            Result<std::optional<LookupCode>> found = terms.getByCode(paymentTermCode);
            if (!found.ok()) return failure(found.error());
            term = std::move(found).value();
        }
    }
    if (!term) {
        Result<std::optional<LookupCode>> fallback = getDefaultPaymentTerm();
        if (!fallback.ok()) return failure(fallback.error());
        term = std::move(fallback).value();
    }
    if (!term) return std::optional<DateTime>(date->addCalendarDays(7));
    const std::vector<double>& numbers = term->valueNumerics;
    const auto days = static_cast<int64_t>(std::trunc(numbers.empty() ? 0.0 : numbers[0]));
    DateTime due = date->addCalendarDays(days);
    if (numbers.size() > 1 && static_cast<int64_t>(numbers[1]) == 3) due = docEndOfMonth(due);
    return std::optional<DateTime>(due);
}

Result<std::optional<LookupCode>> DocLDAO::getDefaultPaymentTerm() {
    LookupCodeLDAO terms(kPaymentTermTable, false);
    if (terms.lookupTableId() <= 0) return std::optional<LookupCode>{};
    Result<std::vector<LookupCode>> codes = terms.getListSync();
    if (!codes.ok()) return failure(codes.error());
    for (LookupCode& code : codes.value()) {
        if (!code.valueBooleans.empty() && code.valueBooleans[0]) return std::optional<LookupCode>(std::move(code));
    }
    return std::optional<LookupCode>{};
}

Result<bool> DocLDAO::isPaymentRequired(const Doc& doc) {
    try {
        const std::shared_ptr<const Journal> journal = doc.journal();
        if (journal && journal->isInputPayment) return true;
        if (docHasPaymentWithAmount(doc)) return true;
        if (!journal || !journal->isVatIncluded) return false;
        return journal->type == "CO" || journal->type == "CD";
    } catch (const std::exception& e) {
        LogService::error("DocLDAO.isPaymentRequired: " + std::string(e.what()));
        return failure(e.what());
    }
}

// The quantity of each item of the document with whether its item is left out of the total, in
// one statement: a long ticket redrawn on every scan must not read its items one by one. A row
// without item, or whose item is unknown or deleted, counts.
constexpr const char* kDocTotalQtySql =
    "SELECT IFNULL(r.[itemId], '') AS [item_], TOTAL(r.[qty]) AS [qty_], "
    "CASE WHEN IFNULL(r.[itemId], '') = '' THEN 0 ELSE IFNULL((SELECT i.[isNotInTotalQty] FROM [Item] i "
    "WHERE i.[itemId] = r.[itemId] AND i.[deleted] = 0 LIMIT 1), 0) END AS [out_] "
    "FROM [DocRow] r WHERE r.[doc_id] = ? AND r.[deleted] = 0 AND r.[qty] <> 0 GROUP BY [item_] ORDER BY [item_]";

namespace {

// The same sum from the rows and items as the data access reads them (the object database has
// no statement joining them): by item code, in code order, the items kept out of the total left
// out; a row without item, or whose item is unknown or deleted, counts.
Result<double> docTotalQtyOfRows(const Doc& doc) {
    Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDocSync(doc);
    if (!rows.ok()) return failure(rows.error());
    std::map<std::string, double> byItem;
    for (const DocRow& row : rows.value())
        if (!row.deleted && row.qty != 0.0) byItem[row.itemId] += row.qty;
    double total = 0.0;
    for (const auto& [itemId, qty] : byItem) {
        if (!itemId.empty()) {
            Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(itemId);
            if (!item.ok()) return failure(item.error());
            if (item.value() && item.value()->isNotInTotalQty) continue;
        }
        total += qty;
    }
    return total;
}

}  // namespace

Result<double> DocLDAO::getTotalQtySync(const Doc& doc) {
    if (isNewRecordId(doc.id)) return 0.0;
    if (!SessionService::isSqlite()) return docTotalQtyOfRows(doc);
    return DocOps::guarded<double>("getTotalQtySync", [&](const auto&) -> Result<double> {
        Result<SqlRows> sums = SqliteService::trySelectSqlSync(kDocTotalQtySql, {doc.id});
        if (!sums.ok()) return failure(sums.error());
        // Summed by item in the item order, as the sums always were.
        double total = 0.0;
        for (const SqlRow& row : sums.value())
            if (row.integer("out_") == 0) total += row.real("qty_");
        return total;
    });
}

double DocLDAO::getTotalBaseAmount(const Doc& doc) {
    double total = 0.0;
    for (double amount : doc.totalBaseAmounts) total += amount;
    return total;
}

double DocLDAO::getTotalVatAmount(const Doc& doc) {
    double total = 0.0;
    for (double amount : doc.totalVatAmounts) total += amount;
    return total;
}

std::string DocLDAO::getJnlNumber(const Doc& doc) {
    if (doc.number != 0) return doc.journalId + " " + std::to_string(doc.number);
    return doc.journalId + " #" + std::to_string(doc.id);
}

}  // namespace neska
