// The rows of the DBF files made into local records and stored: the mapping, the import, the
// "Not to send" action, one document again, and the company settings written back.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/date_tools.h"
#include "base/services/session_service.h"
#include "base/services/toast.h"
#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/string_tools.h"
#include "model/om_api/action.h"
#include "model/om_api/attachment.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/record_json.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_extend/doc_x_dao.h"
#include "store/dao_sqlite/doc_row_sdao.h"

namespace neska {

namespace {

using DbfLocal = Result<std::optional<std::shared_ptr<BaseOM>>>;

// What the import does with the records of one DBF table.
struct DbfTableOps {
    // May throw on a row that does not fit the record; getNewObjFromDbfObj turns that into a
    // failure.
    std::function<std::shared_ptr<BaseOM>(const Json&)> fromJson;
    // None: the table's records are never matched (always added).
    std::function<DbfLocal(const BaseOM&)> localObject;
    // Returns an empty text on success and updates the given records in place.
    std::function<std::string(DbfRecords&)> justSaveAll;
    std::function<void()> clear;
};

// The cast is unchecked: each record must really be an R. That holds because one entry of
// dbfImportTables uses the same type for its maker and its saving.
template <class R>
std::vector<R> dbfImportCopies(DbfRecords& records) {
    std::vector<R> list;
    list.reserve(records.size());
    for (const auto& r : records) list.push_back(static_cast<const R&>(*r));
    return list;
}

// Stores the copies and puts back what the store gave them (their local ids).
template <class R>
std::string dbfImportSaveAll(DbfRecords& records, std::string (*save)(std::vector<R>&)) {
    std::vector<R> list = dbfImportCopies<R>(records);
    if (std::string e = save(list); !e.empty()) return e;
    // Pairs copies and records by position, so the save function must keep the order and number of
    // the list. When it fails, the return above leaves the records as they were.
    for (size_t i = 0; i < list.size(); ++i) static_cast<R&>(*records[i]) = std::move(list[i]);
    return "";
}

// Binds the record type at compile time, so that the import can handle all tables through BaseOM
// pointers.
template <class R>
std::function<std::shared_ptr<BaseOM>(const Json&)> dbfImportMaker() {
    return [](const Json& row) -> std::shared_ptr<BaseOM> {
        auto r = std::make_shared<R>();
        recordFromJson(*r, row);
        return r;
    };
}

// Wraps a typed lookup for use on BaseOM. Three outcomes stay apart: a failure, a success holding
// nothing when there is no match, and a success holding the local record.
template <class R>
std::function<DbfLocal(const BaseOM&)> dbfImportLocal(Result<std::optional<R>> (*find)(const R&)) {
    return [find](const BaseOM& record) -> DbfLocal {
        Result<std::optional<R>> local = find(static_cast<const R&>(record));
        if (!local.ok()) return failure(local.error());
        if (!local.value()) return std::optional<std::shared_ptr<BaseOM>>();
        return std::optional<std::shared_ptr<BaseOM>>(std::make_shared<R>(std::move(*local.value())));
    };
}

// Keyed by DBF table name and built once, at the first call. A table without an entry is refused
// by getNewObjFromDbfObj and writeNewObjs, and ignored by clearTableSync. The type named in the
// maker, the lookup and the save must be the same within an entry, since the casts behind them are
// not checked.
const std::map<std::string, DbfTableOps>& dbfImportTables() {
    static const std::map<std::string, DbfTableOps> tables = {
        {"cust",
         {dbfImportMaker<ThirdParty>(), dbfImportLocal<ThirdParty>(&ThirdPartyLDAO::getLocalObject),
          [](DbfRecords& r) { return dbfImportSaveAll<ThirdParty>(r, &ThirdPartyLDAO::justSaveAllSync); },
          [] { ThirdPartyLDAO::deleteAllSync(); }}},
        {"dochead",
         {dbfImportMaker<Doc>(), dbfImportLocal<Doc>(&DocLDAO::getLocalObject),
          [](DbfRecords& r) { return dbfImportSaveAll<Doc>(r, &DocLDAO::justSaveAllSync); },
          [] { (void)DocLDAO::deleteAllSync(); }}},
        {"docdet",
         {dbfImportMaker<DocRow>(), nullptr,
          [](DbfRecords& r) { return dbfImportSaveAll<DocRow>(r, &DocRowLDAO::justSaveAllSync); },
          [] { DocRowLDAO::deleteAllSync(); }}},
        {"codes",
         {dbfImportMaker<LookupTable>(), dbfImportLocal<LookupTable>(&LookupTableLDAO::getLocalObject),
          [](DbfRecords& r) { return dbfImportSaveAll<LookupTable>(r, &LookupTableLDAO::justSaveAllSync); },
          [] { LookupTableLDAO::deleteAllSync(); }}},
        {"incodes",
         {dbfImportMaker<LookupCode>(), dbfImportLocal<LookupCode>(&LookupCodeLDAO::getLocalObjectByCode),
          [](DbfRecords& r) { return dbfImportSaveAll<LookupCode>(r, &LookupCodeLDAO::justSaveAllSync); },
          [] { LookupCodeLDAO::deleteAllSync(); }}},
        {"jnl",
         {dbfImportMaker<Journal>(), dbfImportLocal<Journal>(&JournalLDAO::getLocalObject),
          [](DbfRecords& r) { return dbfImportSaveAll<Journal>(r, &JournalLDAO::justSaveAllSync); },
          [] { JournalLDAO::deleteAllSync(); }}},
        {"attach",
         {dbfImportMaker<Attachment>(), dbfImportLocal<Attachment>(&AttachmentLDAO::getLocalObject),
          [](DbfRecords& r) { return dbfImportSaveAll<Attachment>(r, &AttachmentLDAO::justSaveAllSync); },
          [] { AttachmentLDAO::deleteAllSync(); }}},
    };
    return tables;
}

// Decides both the JSON type a cell must have and the vector type its values are added to: Text
// goes with std::string, Decimal with double, Integer with int64_t and Boolean with bool.
enum class DbfElement { Text, Decimal, Integer, Boolean };

// Ties one list property of a record to a series of numbered DBF columns, one column for each
// element.
struct DbfListField {
    const char* field;  // the record's property
    const char* base;   // the DBF base name: the numbered columns drop its final "s"
    DbfElement element;
};

// The element given must agree with the vector type of the record's property:
// fillListFieldsFromDbf takes the list out with std::get, which throws on another type. The base
// names keep a final letter that is cut off before the number is added, so "basiss" stands for the
// columns basis1, basis2 and so on.
const std::map<std::string, std::vector<DbfListField>>& dbfImportListFields() {
    using E = DbfElement;
    static const std::map<std::string, std::vector<DbfListField>> map = {
        {"cust", {{"analyticsIds", "anas", E::Text}}},
        {"dochead",
         {{"analyticsIds", "anas", E::Text},
          {"totalBaseAmounts", "basiss", E::Decimal},
          {"totalVatCodes", "vatids", E::Text},
          {"totalVatPcs", "vatpcs", E::Decimal},
          {"totalVatAmounts", "vatamts", E::Decimal}}},
        {"docdet",
         {{"unitPrices", "unitprics", E::Decimal},
          {"discountPcs", "discounts", E::Decimal},
          {"qtys", "qtys", E::Decimal},
          {"dlvs", "dlvs", E::Decimal},
          {"analyticsIds", "anas", E::Text}}},
        {"codes",
         {{"names", "prompts", E::Text},
          {"titleAlphas", "titleas", E::Text},
          {"lengthAlphas", "lenas", E::Integer},
          {"pictureAlphas", "picas", E::Text},
          {"titleNumerics", "titlens", E::Text},
          {"lengthNumerics", "lenns", E::Integer},
          {"pictureNumerics", "picns", E::Text},
          {"titleBooleans", "titlels", E::Text}}},
        {"incodes",
         {{"valueAlphas", "valas", E::Text}, {"valueNumerics", "valns", E::Decimal}, {"valueBooleans", "valls", E::Boolean}}},
        {"jnl",
         {{"names", "names", E::Text},
          {"layouts", "layouts", E::Text},
          {"layoutDescriptions", "laydescs", E::Text},
          {"layoutIfStatuss", "isstatuss", E::Text},
          {"layoutNewStatuss", "newstatuss", E::Text},
          {"layoutConditions", "layoutons", E::Text},
          {"layoutPostPrints", "postprints", E::Text},
          {"layoutCopys", "laycopys", E::Integer},
          {"layoutAttachments", "attachs", E::Text},
          {"layoutSendAttachments", "lattachs", E::Boolean}}},
    };
    return map;
}

// Gives, for example, "DBF: table docdet, column qty2: the value is not a number".
std::string dbfImportTypeError(const std::string& table, const std::string& column, const char* expected) {
    return "DBF: table " + table + ", column " + column + ": the value is not " + expected;
}

}  // namespace

// Gathers numbered columns into list properties and returns an empty text on success. A table
// without list fields, such as "attach", is a success with nothing done. The field is taken out of
// the record, extended and set back, so values it already holds stay in front of the new ones.
std::string DbfTools::fillListFieldsFromDbf(const std::string& table, BaseOM& record, const Json& row) {
    auto it = dbfImportListFields().find(table);
    if (it == dbfImportListFields().end()) return "";
    for (const DbfListField& lf : it->second) {
        std::string base = lf.base;
        // "qtys" becomes "qty", from which the loop makes qty1, qty2 and so on.
        base.pop_back();
        std::optional<FieldValue> current = record.getField(lf.field);
        if (!current) return "DBF: the record of table " + table + " has no field " + lf.field;
        FieldValue list = std::move(*current);
        // Reads at most 20 columns; a series with more needs a higher limit here.
        for (int n = 1; n <= 20; ++n) {
            const std::string column = base + std::to_string(n);
            auto cell = row.find(column);
            if (cell == row.end()) break;  // the first missing column ends the list
            // A null cell adds nothing but does not end the list, unlike a missing column: 100,
            // null, 50 gives a list of two values, 100 and 50.
            if (cell->is_null()) continue;
            switch (lf.element) {
                case DbfElement::Text:
                    if (!cell->is_string()) return dbfImportTypeError(table, column, "a text");
                    std::get<std::vector<std::string>>(list).push_back(cell->get<std::string>());
                    break;
                case DbfElement::Decimal:
                    // Whole numbers pass as well, and get converts them to double.
                    if (!cell->is_number()) return dbfImportTypeError(table, column, "a number");
                    std::get<std::vector<double>>(list).push_back(cell->get<double>());
                    break;
                case DbfElement::Integer:
                    // Stricter than the decimal case: a number that the JSON holds as floating
                    // point, even 3.0, is refused.
                    if (!cell->is_number_integer()) return dbfImportTypeError(table, column, "an integer");
                    std::get<std::vector<int64_t>>(list).push_back(cell->get<int64_t>());
                    break;
                case DbfElement::Boolean:
                    if (!cell->is_boolean()) return dbfImportTypeError(table, column, "a logical value");
                    std::get<std::vector<bool>>(list).push_back(cell->get<bool>());
                    break;
            }
        }
        if (std::string e = record.setField(lf.field, std::move(list)); !e.empty()) return "DBF: " + e;
    }
    return "";
}

// Makes one record from one row without saving it; writeNewObjs does that later. The steps build
// on each other: plain fields, list fields, fields derived from the lists, then the match with the
// local record, which may use the derived ones. The match does have one effect on the store, since
// a replaced document is withdrawn at once.
Result<std::shared_ptr<BaseOM>> DbfTools::getNewObjFromDbfObj(const DbfQuery& query, const Json& row) {
    auto ops = dbfImportTables().find(query.table);
    if (ops == dbfImportTables().end()) return failure("DBF: no record is made of the table '" + query.table + "'");
    if (!row.is_object()) return failure("DBF: a row of table " + query.table + " is not an object");
    std::shared_ptr<BaseOM> record;
    // An exception from the mapping becomes a failure that names the table, so callers have only
    // results to check.
    try {
        record = ops->second.fromJson(row);
    } catch (const std::exception& e) {
        return failure("DBF: table " + query.table + ": " + e.what());
    }
    if (std::string e = fillListFieldsFromDbf(query.table, *record, row); !e.empty()) return failure(e);

    // Special fields of the record alone.
    if (auto* doc = dynamic_cast<Doc*>(record.get())) {
        if (std::string e = DocXDAO::updatePeppolStatusFromAction(*doc, std::nullopt, false); !e.empty())
            return failure("DBF: document " + doc->journalId + " " + std::to_string(doc->number) + ": " + e);
    } else if (auto* code = dynamic_cast<LookupCode*>(record.get())) {
        // Must come before the local match, because "incodes" records are looked up by their code.
        // The code is the first filled vala column, or empty when there is none.
        code->code = code->valueAlphas.empty() ? std::string() : code->valueAlphas.front();
    }

    std::optional<std::shared_ptr<BaseOM>> local;
    // No match is sought when the table is about to be emptied, as writeNewObjs clears it before
    // storing. Tables without a lookup, such as "docdet", skip this too.
    if (!query.isClearTable && ops->second.localObject) {
        DbfLocal found = ops->second.localObject(*record);
        if (!found.ok()) return failure("DBF: table " + query.table + ": " + found.error());
        local = std::move(found.value());
        if (local) {
            // Taking over the local id and sysUId gives the new record the identity of the one it
            // replaces. The local sysUId wins over one from the row.
            record->id = (*local)->id;
            record->sysUId = (*local)->sysUId;
            // A replaced document is withdrawn: its stock reversed, its rows and payments gone.
            // A refusal does not stop the import.
            if (auto* old = dynamic_cast<Doc*>(local->get())) (void)DocLDAO::softDelete(*old);
        }
    }
    // Fills in the session's sysUId only when neither the row nor a local record has given one.
    if (record->sysUId.empty()) record->sysUId = SessionService::sysUId();

    // Special fields taken from the local record.
    if (local)
        if (auto* tp = dynamic_cast<ThirdParty*>(record.get()))
            tp->peppolStatus = static_cast<const ThirdParty&>(**local).peppolStatus;
    return record;
}

// A table unknown to dbfImportTables is left alone without an error.
void DbfTools::clearTableSync(const std::string& table) {
    auto ops = dbfImportTables().find(table);
    if (ops != dbfImportTables().end()) ops->second.clear();
}

// Links document rows to their documents by journal and number; other tables need nothing. The
// documents must already be stored, which is why getDbfQueriesDoc puts "dochead" before "docdet".
std::string DbfTools::manageLinkedObjects(const std::string& table, DbfRecords& records) {
    if (table != "docdet") return "";
    for (const auto& r : records) {
        auto& row = static_cast<DocRow&>(*r);
        Result<std::optional<Doc>> doc = DocLDAO::getByJournalIdNumberSync(row.journalId, row.number);
        if (!doc.ok()) return "DBF: document " + row.journalId + " " + std::to_string(row.number) + ": " + doc.error();
        // A row whose document is not found is kept, with 0 as its doc_id.
        row.doc_id = doc.value() ? doc.value()->id : 0;
    }
    // The rows of the documents replaced in this import, which the new rows take the place of.
    Result<std::vector<DocRow>> deleted = DocRowLDAO::getListFilter({{"deleted", true}});
    // Runs before the new rows are saved, so the list cannot include them. The filter looks at the
    // deleted flag alone.
    if (!deleted.ok()) return "DBF: deleted document rows: " + deleted.error();
    for (const DocRow& row : deleted.value()) DocRowLDAO::deleteSync(row.id);
    return "";
}

// Stores the records of one query and returns an empty text on success. The order matters:
// clearing comes first, links are set before the save so that they are stored with the rows, and
// caches and Peppol actions follow only once the save has succeeded.
std::string DbfTools::writeNewObjs(const DbfQuery& query, DbfRecords& records) {
    auto ops = dbfImportTables().find(query.table);
    if (ops == dbfImportTables().end()) return "DBF: no record is stored of the table '" + query.table + "'";
    // Placed before the test for no records, so that a DBF table without rows leaves the local one
    // empty too, instead of keeping its old content.
    if (query.isClearTable) clearTableSync(query.table);
    if (records.empty()) return "";
    if (std::string e = manageLinkedObjects(query.table, records); !e.empty()) return e;
    if (query.table == "cust") {
        for (const auto& r : records) {
            auto& tp = static_cast<ThirdParty&>(*r);
            // A VAT number made only of separators, such as "-" or "./.", counts as none and is
            // emptied. One with any other character stays exactly as it is, separators included.
            if (tp.vatNumber.find_first_not_of("/.-, ") == std::string::npos) tp.vatNumber.clear();
        }
    }
    if (std::string e = ops->second.justSaveAll(records); !e.empty()) return "DBF: table " + query.table + ": " + e;
    // What the thread knew of the lookup tables and settings gives way to what was stored.
    if (query.table == "codes")
        for (const auto& r : records) {
            const auto& t = static_cast<const LookupTable&>(*r);
            CacheService::putTableId(t.name, t.lookupTableId);
        }
    // Settings already read into the cache would otherwise hide the newly stored codes.
    if (query.table == "incodes") CacheService::clearSettings();
    if (query.table == "dochead") {
        for (const auto& r : records) {
            const auto& doc = static_cast<const Doc&>(*r);
            // Only documents marked as not to be sent get the closing action; for the others the
            // sending decides later.
            if (doc.isToSendToPeppol) continue;
            if (std::string e = addActionForDocNotToSend(doc); !e.empty()) return e;
        }
    }
    return "";
}

// Runs the queries in the order given, storing the records of one before those of the next are
// made, so later tables can refer to earlier ones. A failure returns at once and what earlier
// queries stored remains. On success the result holds the records of all queries, in query order.
Result<DbfRecords> DbfTools::importDbf(const std::vector<DbfQuery>& queries) {
    // All queries are read before the first record is made, so a failed read leaves the local
    // records untouched by this method.
    Result<DbfResults> read = readDbf(queries);
    if (!read.ok()) return failure(read.error());
    DbfRecords all;
    for (size_t i = 0; i < queries.size(); ++i) {
        // Results are keyed by the query's position, not its table, so two queries on one table
        // stay apart. A missing entry is an error, whereas an entry with no rows is a normal empty
        // result.
        auto rows = read.value().find(static_cast<int>(i));
        if (rows == read.value().end()) return failure("DBF: no rows for table '" + queries[i].table + "'");
        DbfRecords records;
        records.reserve(rows->second.size());
        for (const Json& row : rows->second) {
            Result<std::shared_ptr<BaseOM>> made = getNewObjFromDbfObj(queries[i], row);
            if (!made.ok()) return failure(made.error());
            records.push_back(std::move(made.value()));
        }
        if (std::string e = writeNewObjs(queries[i], records); !e.empty()) return failure(e);
        // Copies the pointers only: the caller gets the same records that the save has updated
        // with their local ids.
        all.insert(all.end(), records.begin(), records.end());
    }
    return all;
}

// Records that a document is deliberately kept from Peppol, as an action that is closed from the
// start. It finds the document through journal id and number, not through a local id.
std::string DbfTools::addActionForDocNotToSend(const Doc& doc) {
    Result<std::optional<Action>> last = ActionLDAO::getLastPeppolActionByDocSync(doc);
    if (!last.ok()) return "DBF: the Peppol action of " + doc.journalId + " " + std::to_string(doc.number) + ": " + last.error();
    // Any earlier Peppol action, whatever its status, is enough, so importing the same document
    // again does not add a second one.
    if (last.value()) return "";
    Result<Action> created = ActionLDAO::create();
    if (!created.ok()) return "DBF: " + created.error();
    Action& a = created.value();
    // One moment serves for start date, start time and close date, so they cannot disagree.
    const DateTime now = DateTime::now();
    a.startDate = now;
    a.startTime = DateTools::HHmmss(now);
    a.sysUId = SessionService::sysUId();
    a.docJournalId = doc.journalId;
    a.docNumber = doc.number;
    a.actionTypeId = "PEPPOL";
    a.subject = "Not to send";
    a.body = "This document is not to be sent to Peppol.";
    a.status = "OK";
    a.closeDate = now;
    if (std::string e = ActionLDAO::save(a); !e.empty())
        return "DBF: the Peppol action of " + doc.journalId + " " + std::to_string(doc.number) + ": " + e;
    return "";
}

// Shows the outcome as a toast and returns the error as well. An empty text means success, but
// also that there was nothing to import or that the program is not the DBF package, in which case
// no toast appears.
std::string DbfTools::importOneDoc(const std::string& journalId, int64_t number) {
    if (!isDbfPackage()) return "";
    const std::string title = TS::l("1457^import") + ": ";
    // Number 0 must not get through: getDbfQueriesDoc takes an upper limit of 0 as no limit, so a
    // range from 0 to 0 would ask for the whole journal from number 0 up.
    if (StringTools::trim(journalId).empty() || number == 0) {
        Toast::show(title + TS::l("1455^nothing"), ToastOptions{.backgroundColor = Toast::kBlue});
        return "";
    }
    // The journal goes between double quotes in the queries.
    if (!isJournalIdOk(journalId)) {
        const std::string e = "DBF: the journal id '" + journalId +
                              "' is not 1 to 8 characters without quotes, brackets or control characters";
        Toast::show(title + TS::l("1453^failed") + ": " + e, ToastOptions{.backgroundColor = Toast::kRed});
        return e;
    }
    // The same number as both ends limits the range to the one document, together with its
    // customer and rows.
    Result<DbfRecords> imported = importDbf(getDbfQueriesDoc(journalId, number, number));
    if (!imported.ok()) {
        Toast::show(title + TS::l("1453^failed") + ": " + imported.error(), ToastOptions{.backgroundColor = Toast::kRed});
        return imported.error();
    }
    Toast::show(title + TS::l("1452^succeeded"), ToastOptions{.backgroundColor = Toast::kGreen});
    return "";
}

// Both tables are replaced in full, so journals and lookup tables that are gone from the DBF files
// go locally too. They belong before getSettingsQueries, which needs the ids of the lookup tables.
std::vector<DbfQuery> DbfTools::getInitQueries() {
    return {DbfQuery{.table = "jnl", .isClearTable = true}, DbfQuery{.table = "codes", .isClearTable = true}};
}

// Fails when one of the three tables has no id to give, since the condition cannot be built
// without it.
Result<std::vector<DbfQuery>> DbfTools::getSettingsQueries() {
    std::vector<int64_t> ids;
    // The order counts: the condition below uses ids[0] for PARAM, ids[1] for CURRENCY and ids[2]
    // for VAT.
    for (const char* name : {"PARAM", "CURRENCY", "VAT"}) {
        Result<int64_t> id = LookupTableLDAO::getTableIdSync(name, false);
        if (!id.ok()) return failure("DbfTools.getSettingsQueries: lookup table " + std::string(name) + ": " + id.error());
        ids.push_back(id.value());
    }
    // With the ids 5, 7 and 9 this asks for the PARAM codes of table 5 that pass the COMPANY_ or
    // UBL_ test, and for all codes of tables 7 and 9. The inner parentheses keep the two tests
    // tied to PARAM; in xBase, $ tests whether the left text occurs in the right one.
    const std::string where = "(tableid=" + std::to_string(ids[0]) +
                              " AND (\"COMPANY_\" $ vala1 OR vala1 = \"UBL_\")) OR tableid=" + std::to_string(ids[1]) +
                              " OR tableid=" + std::to_string(ids[2]);
    // The table is not cleared, because the query fetches only part of "incodes" and clearing
    // would lose the other codes.
    return std::vector<DbfQuery>{DbfQuery{.table = "incodes", .where = where, .isClearTable = false}};
}

std::vector<DbfQuery> getDbfQueriesDoc(const std::string& journalId, int64_t from, int64_t to) {
    std::string d = "dh.jnl == PADR(\"" + journalId + "\",8) AND dh.number >= " + std::to_string(from);
    // An upper limit of 0 leaves the range open.
    if (to != 0) d += " AND dh.number <= " + std::to_string(to);
    // The quotes let a path contain spaces.
    const std::string pc = "\"" + getDbfPath("cust") + "\"";
    const std::string ph = "\"" + getDbfPath("dochead") + "\"";
    const std::string pd = "\"" + getDbfPath("docdet") + "\"";
    // The condition names the alias dh, so each query must give the "dochead" table that alias.
    // Customers come first, then the documents, then the rows that are linked to them.
    // STR(number,8) pads the number on the left to 8 places, so that journal and number join into
    // a key of fixed width on both sides.
    return {
        DbfQuery{.table = "cust",
                 .query = "SELECT cust.* FROM " + pc + " cust WHERE cust.custid IN (SELECT dh.thirdid FROM " + ph +
                          " dh WHERE " + d + ")"},
        DbfQuery{.table = "dochead", .query = "SELECT dh.* FROM " + ph + " dh WHERE " + d},
        DbfQuery{.table = "docdet",
                 .query = "SELECT dd.* FROM " + ph + " dh JOIN " + pd +
                          " dd ON dh.jnl+STR(dh.number,8) == dd.jnl+STR(dd.number,8) WHERE " + d},
    };
}

// Collects the same PARAM codes that getSettingsQueries imports, but from the local records, and
// leaves out the deleted ones.
Result<std::vector<LookupCode>> DbfTools::getCompanySettings() {
    Result<int64_t> param = LookupTableLDAO::getTableIdSync("PARAM", false);
    if (!param.ok()) return failure(param.error());
    std::vector<LookupCode> list;
    for (const char* key : {"code?", "code["}) {
        // A new filter for each pass, so that only one condition on the code applies at a time.
        SqlFilterMap filters{{"lookupTableId", param.value()}, {"deleted", false}};
        filters.set(key, std::string(std::string(key) == "code?" ? "COMPANY_" : "UBL_"));
        Result<std::vector<LookupCode>> part = LookupCodeLDAO::getListFilter(filters);
        if (!part.ok()) return failure(part.error());
        // A setting found by both passes is taken once, recognised by its id.
        for (LookupCode& c : part.value())
            if (std::none_of(list.begin(), list.end(), [&](const LookupCode& o) { return o.id == c.id; }))
                list.push_back(std::move(c));
    }
    // Makes the order depend on the code instead of on the pass that found it; settings with equal
    // codes keep the order in which they were found.
    std::stable_sort(list.begin(), list.end(), [](const LookupCode& a, const LookupCode& b) { return a.code < b.code; });
    return list;
}

// Does the reverse of the settings import, for the company settings alone, and returns an empty
// text outside the DBF package. A failure to read the local settings returns before anything is
// written.
std::string DbfTools::saveCompanySettingsToDbf() {
    if (!isDbfPackage()) return "";
    Result<std::vector<LookupCode>> settings = getCompanySettings();
    if (!settings.ok()) return "DBF: company settings: " + settings.error();
    // A value longer than vala2 holds lives in the memo, which goes along so that the DBF files
    // keep it whole.
    return writeInDbf(settings.value(), "tableid,vala1,vala2,memo");
}

}  // namespace neska
