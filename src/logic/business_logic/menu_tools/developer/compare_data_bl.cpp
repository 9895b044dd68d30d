/*
 * Compares the local tables with the server's and writes a sheet row for each difference. _isolate
 * walks the list of phases; a phase's method describes its table in a ComparePass, and
 * compareRunPass does the work: server records against their local twins through compare(), then
 * the local ids that the server list lacks. Records are paired by externalIntId, while the key
 * text just names them for the reader. The run record goes through every call, and its saves are
 * where a stop request surfaces, as an exception. Errors are thrown as well, and _isolate turns
 * either into an end status.
 */
#include "logic/business_logic/menu_tools/developer/compare_data_bl.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "logic/business_logic/menu_report/report_run.h"
#include "logic/services/use.h"
#include "model/dictionary/dic_table.h"
#include "model/dictionary/tables/dic_access_right.h"
#include "model/dictionary/tables/dic_agent_pos.h"
#include "model/dictionary/tables/dic_analytics.h"
#include "model/dictionary/tables/dic_analytics_structure.h"
#include "model/dictionary/tables/dic_attachment.h"
#include "model/dictionary/tables/dic_barcode.h"
#include "model/dictionary/tables/dic_batch_serial.h"
#include "model/dictionary/tables/dic_color.h"
#include "model/dictionary/tables/dic_color_grid.h"
#include "model/dictionary/tables/dic_custom_field.h"
#include "model/dictionary/tables/dic_discount.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/dictionary/tables/dic_doc_payment.h"
#include "model/dictionary/tables/dic_doc_row.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/dictionary/tables/dic_item_price.h"
#include "model/dictionary/tables/dic_journal.h"
#include "model/dictionary/tables/dic_lookup_code.h"
#include "model/dictionary/tables/dic_size_grid.h"
#include "model/dictionary/tables/dic_third_party.h"
#include "model/dictionary/tables/dic_user.h"
#include "model/dictionary/tables/dic_user_group.h"
#include "model/om_api/base_om.h"
#include "model/sheet/neska_sheet.h"
#include "model/sheet/sheet_cell.h"
#include "store/dao/access_right_dao.h"
#include "store/dao/agent_pos_dao.h"
#include "store/dao/analytics_dao.h"
#include "store/dao/analytics_structure_dao.h"
#include "store/dao/attachment_dao.h"
#include "store/dao/barcode_dao.h"
#include "store/dao/batch_serial_dao.h"
#include "store/dao/color_dao.h"
#include "store/dao/color_grid_dao.h"
#include "store/dao/custom_field_dao.h"
#include "store/dao/discount_dao.h"
#include "store/dao/doc_dao.h"
#include "store/dao/doc_payment_dao.h"
#include "store/dao/doc_row_dao.h"
#include "store/dao/item_dao.h"
#include "store/dao/item_price_dao.h"
#include "store/dao/journal_dao.h"
#include "store/dao/lookup_code_dao.h"
#include "store/dao/size_grid_dao.h"
#include "store/dao/third_party_dao.h"
#include "store/dao/user_dao.h"
#include "store/dao/user_group_dao.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/batch_serial_ldao.h"
#include "store/dao_client/color_grid_ldao.h"
#include "store/dao_client/color_ldao.h"
#include "store/dao_client/custom_field_ldao.h"
#include "store/dao_client/discount_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_client/user_group_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_sqlite/sqlite_record_map.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

// A stop asked by the user, met at a save of the progress.
struct CompareAborted : std::runtime_error {
    // Being a runtime_error, it would pass for a failure if _isolate caught std::exception first.
    // Its text ends up in the result summary.
    CompareAborted() : std::runtime_error(TS::l("2725^Aborted")) {}
};

// The two parameters of the run; a worker starts with its own.
struct CompareFlags {
    // Also compares the creation and modification times of the records, which are otherwise
    // ignored.
    bool withDateTime = false;
    // Leaves out the phases marked OnlyDoc, so that documents, their rows and their payments are
    // compared, and discounts too when their option is on.
    bool onlyDoc = false;
};
// The phases are plain function pointers that take just the run record, so the parameters reach
// them through this variable. It belongs to the thread, and _isolate resets it before reading the
// arguments of a new run.
thread_local CompareFlags compareFlags;

// Gives the value or throws the error text, which ends the whole run and not just the current
// table.
template <typename T>
T compareMust(Result<T> result) {
    if (!result.ok()) throw std::runtime_error(result.error());
    return std::move(result).value();
}

// Saves the record with the stop request that the window may have stored meanwhile: both in one
// unit, so that the save never writes the request away. A stop request ends the pass.
void compareSave(ProcessBL& p) {
    const std::function<std::string()> work = [&p]() -> std::string {
        // Errors are returned as text and not thrown inside the unit, since an empty text is how
        // the work reports success to whichever of the two runners executes it.
        Result<std::optional<ProcessBL>> stored = ProcessLDAO::getSync(p.id);
        if (!stored.ok()) return stored.error();
        // Raised but never cleared, so a stop already known in memory survives a stored record
        // that lacks it or is gone.
        if (stored.value() && stored.value()->isToAbort) p.isToAbort = true;
        return ProcessLDAO::saveSync(p);
    };
    // On SQLite the run records live in the folder's local database alone: one transaction there.
    const std::string error =
        SessionService::isSqlite() ? SqliteService::runInTransaction(work, true) : UnitOfWork::run(work);
    if (!error.empty()) throw std::runtime_error(error);
    // Tested after the save, so the stored record already carries the request when the exception
    // unwinds the pass.
    if (p.isToAbort) throw CompareAborted();
}

// Each change of the text is saved at once, which also makes it a point where a stop is seen: a
// pass over an empty table can be stopped too, although it has no sub-steps.
void compareText(ProcessBL& p, const std::string& text) {
    p.stepText = text;
    compareSave(p);
}

void compareSubStep(ProcessBL& p) {
    ++p.subStep;
    // Between two multiples of kSaveEvery the progress moves in memory alone; a lower value shows
    // progress and notices a stop sooner, at the price of more writes.
    if (p.subStep % CompareDataBL::kSaveEvery == 0) compareSave(p);
}

void compareNextStep(ProcessBL& p) {
    const auto count = static_cast<int64_t>(p.steps.size());
    // The step is held at the last index: with 22 steps, 20 becomes 21 and 21 stays 21. A record
    // without steps stays at 0 and keeps its text.
    p.step = count == 0 ? 0 : std::min(p.step + 1, count - 1);
    // Both counters restart, so that the progress of the previous table is not shown under the new
    // step.
    p.subStep = 0;
    p.subStepCount = 0;
    // The lower bound protects the index: a step still negative after the increment, say -1, reads
    // the text at 0.
    if (count > 0) p.stepText = p.steps[static_cast<size_t>(std::max<int64_t>(p.step, 0))];
    compareSave(p);
}

// The cells must stay in the order of the titles set in _isolate; the "sql" column holds the
// server's side. An empty field name marks a row about a whole record that one side lacks. A row
// refused by the sheet ends the run.
void compareRow(ProcessBL& p, const std::string& table, int64_t id, const std::string& key, const std::string& field,
                std::string sql, std::string local) {
    if (std::string e = p.addRow({table, std::to_string(id), key, field, std::move(sql), std::move(local)}); !e.empty())
        throw std::runtime_error(e);
}

// A value as the stored sheet writes it.
std::string compareValueText(const FieldValue& value) {
    // The branches are chosen at compile time because SheetCell is built only from the kinds of
    // value listed here. An unset value is written like an empty cell, and a value of a remaining
    // kind gives an empty text.
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) return ProcessLDAO::cellText(SheetCell());
            else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, int64_t> ||
                               std::is_same_v<V, double> || std::is_same_v<V, bool> || std::is_same_v<V, DateTime>)
                return ProcessLDAO::cellText(SheetCell(v));
            else return std::string();
        },
        value);
}

// A value that holds something other than a DateTime, or nothing, is treated as having no time.
std::optional<DateTime> compareTimeOf(const FieldValue& value) {
    if (const auto* t = std::get_if<DateTime>(&value)) return *t;
    return std::nullopt;
}

bool compareIsTime(const DicField& f) { return f.type == "D" || f.type == "T"; }

// The texts of one value of the two records, and whether they count as equal: booleans as
// "true"/"false", times as instants to the second, the rest in their text form with an empty
// format.
struct ComparedTexts {
    // The defaults mean "equal", so returning an empty ComparedTexts reports no difference and the
    // texts need not be filled.
    bool same = true;
    std::string server;
    std::string local;
};

// The index picks one element of a list field; without it the field is read as a single value.
ComparedTexts compareTexts(const DicField& f, const BaseOM& server, const BaseOM& local, std::optional<int64_t> index) {
    const FieldValue a = f.get(server, index);
    const FieldValue b = f.get(local, index);
    // Most of the formatting is spared here: identical values need no texts.
    if (a == b) return {};
    // The values are already known to differ, so the answer is false without looking at the texts.
    // A flag that is false on one side and unset on the other is therefore a difference.
    if (std::holds_alternative<bool>(a) || std::holds_alternative<bool>(b) || f.type == "L")
        return {false, compareValueText(a), compareValueText(b)};
    // Times get a second chance: 10:00:00.2 and 10:00:00.9 on the same day and of the same kind
    // differ as values but count as equal. When they do differ, an unset time is written as an
    // empty text.
    if (compareIsTime(f)) {
        const std::optional<DateTime> ta = compareTimeOf(a);
        const std::optional<DateTime> tb = compareTimeOf(b);
        if (CompareDataBL::sameInstantToSecond(ta, tb)) return {};
        return {false, ta ? ta->toIso8601() : std::string(), tb ? tb->toIso8601() : std::string()};
    }
    ComparedTexts t{true, f.toText(server, index, ""), f.toText(local, index, "")};
    // For the other types the text decides, so two values that differ as stored but are written
    // alike give no row.
    t.same = t.server == t.local;
    return t;
}

std::string compareIndexed(const std::string& name, int64_t index) {
    // The index counts from zero: the third element of "price" is written "price[2]".
    return name + "[" + std::to_string(index) + "]";
}

// One table's pass: the server list, the local lookups and the key text.
template <typename R>
struct ComparePass {
    // Answers nothing when there is no list to work with, which is not the same as an empty list:
    // with an empty one, the local records are reported missing on the server.
    std::function<std::optional<std::vector<R>>(const ApiParam&)> serverList;
    // Two levels of answer: an error in the Result ends the run, whereas an empty optional means
    // that no local record has this id and gives a "missing" row.
    std::function<Result<std::optional<R>>(int64_t externalIntId)> localById;
    // These are external ids, the same numbers as externalIntId, since they are looked up among
    // the server's ids and then passed to localById.
    std::function<Result<std::vector<int64_t>>()> localIds;
    // Called with server records in the first sweep and with local ones in the second, so it may
    // use nothing that one side lacks.
    std::function<std::string(const R&)> key;
    std::function<std::unique_ptr<DicTable>()> dictionary;
    // The expected list lengths of a matched record (none: the larger of the two).
    std::function<CountMap(const R& local)> counts;
    // A local record left out of the comparison (not reported missing on the server).
    std::function<bool(const R& local)> leftOut;
};

// Two sweeps, returning the number of rows added. With server ids 1, 2, 3 and local ids 2, 3, 4,
// the first sweep reports 1 as missing locally and compares 2 and 3 field by field; the second
// passes over 2 and 3 and reports 4 as missing on the server.
template <typename R>
int64_t compareRunPass(ProcessBL& p, const ComparePass<R>& pass) {
    // The list lengths that every local read asks of the folder are asked once for the pass.
    RecordReadBatch batch;
    compareText(p, TS::l("1546^importing data from server"));
    const std::optional<std::vector<R>> serverList = pass.serverList(SessionService::apiParam());
    // Without a server list there is nothing to compare with; going on would report the local
    // records as missing on the server one after another.
    if (!serverList) return 0;
    // The counters are set before compareText() because that call saves them along with the text.
    p.subStepCount = static_cast<int64_t>(serverList->size());
    p.subStep = 0;
    compareText(p, TS::l("1547^comparing data with local"));
    const std::unique_ptr<DicTable> dictionary = pass.dictionary();
    const std::string table = dictionary->apiName;

    int64_t count = 0;
    // Collects the server's ids during the first sweep so that the second can tell in constant
    // time which local records were already handled.
    std::unordered_set<int64_t> serverIds;
    serverIds.reserve(serverList->size());
    for (const R& server : *serverList) {
        serverIds.insert(server.externalIntId);
        compareSubStep(p);
        // One local read for each server record; the local table is not loaded whole.
        const std::optional<R> local = compareMust(pass.localById(server.externalIntId));
        // The server's key is used even when a local twin exists, so the rows of one record share
        // the same key although the two sides may disagree on it.
        const std::string key = pass.key(server);
        if (local) {
            const CountMap counts = pass.counts ? pass.counts(*local) : CountMap{};
            count += CompareDataBL::compare(p, *dictionary, key, server, *local, counts, compareFlags.withDateTime);
        } else {
            // "missing" stands in the local column here and in the server column in the second
            // sweep: the word marks the side that lacks the record.
            compareRow(p, table, server.externalIntId, key, "", "", "missing");
            ++count;
        }
    }

    compareText(p, TS::l("1548^checking missing data on server (1/2)"));
    const std::vector<int64_t> localIds = compareMust(pass.localIds());
    // The second sweep counts local ids, so the progress starts again with another total within
    // the same step.
    p.subStepCount = static_cast<int64_t>(localIds.size());
    p.subStep = 0;
    compareText(p, TS::l("1549^checking missing data on server (2/2)"));
    for (int64_t id : localIds) {
        compareSubStep(p);
        if (serverIds.count(id)) continue;
        // The record is read just for ids unknown to the server, to get its key and to ask whether
        // it is left out. If it cannot be found any more, the row is still written, with an empty
        // key.
        const std::optional<R> local = compareMust(pass.localById(id));
        if (local && pass.leftOut && pass.leftOut(*local)) continue;
        compareRow(p, table, id, local ? pass.key(*local) : std::string(), "", "missing", "");
        ++count;
    }
    compareText(p, TS::l("1550^done"));
    return count;
}

// The server list of a table read in one request without filter.
template <typename DAO, typename R>
std::function<std::optional<std::vector<R>>(const ApiParam&)> compareServerList(std::string where = "") {
    // The filter is captured by copy because the returned function is called after this one has
    // ended.
    return [where](const ApiParam& api) { return DAO::getList(api, std::nullopt, std::optional<std::string>(where)); };
}

template <typename D>
std::function<std::unique_ptr<DicTable>()> compareDictionary() {
    // A new dictionary is built on each call and is owned by the pass that asked for it.
    return [] { return std::unique_ptr<DicTable>(new D()); };
}

// The name of the lookup table of the codes of a pass, fetched again only for another table.
struct LookupTableNames {
    // The starting pair is consistent: table 0 gets the name "0", the same text as the fallback
    // below would give, without a read.
    int64_t id = 0;
    std::string name = "0";

    // The reference points at the member that the next call for another table overwrites, so the
    // caller has to use or copy it at once.
    const std::string& of(int64_t lookupTableId) {
        // Just the latest table is remembered, which pays off when codes of one table follow each
        // other; alternating tables are read each time.
        if (lookupTableId == id) return name;
        id = lookupTableId;
        const std::optional<std::string> found = compareMust(LookupTableLDAO::getNameByLookupTableId(lookupTableId));
        // A table without a name is shown by its number, so the key never lacks its first part.
        name = found ? *found : std::to_string(lookupTableId);
        return name;
    }
};

struct ComparePhase {
    // Serves as the step's name in the run record, through definition().
    const char* step;
    int64_t (*run)(ProcessBL&);
    const char* summaryLabel;
    // OnlyDoc skips the phase when the run is limited to documents; DiscountOff depends on the
    // discount option alone, whatever onlyDoc says.
    enum class Skip { OnlyDoc, DiscountOff, Never } skip;
};

const std::vector<ComparePhase>& comparePhases() {
    using S = ComparePhase::Skip;
    // Built once, on first use, and only read afterwards. The order is the order of the run and
    // also of the step names, which compareNextStep() follows by index, so a phase added here
    // appears in both.
    static const std::vector<ComparePhase> phases = {
        {"AccessRight", &CompareDataBL::compareAccessRight, "AccessRights: ", S::OnlyDoc},
        {"AgentPos", &CompareDataBL::compareAgentPos, "AgentPos: ", S::OnlyDoc},
        {"AnalyticsStructure", &CompareDataBL::compareAnalyticsStructure, "AnalyticsStructures: ", S::OnlyDoc},
        {"Analytics", &CompareDataBL::compareAnalytics, "Analytics: ", S::OnlyDoc},
        {"Barcode", &CompareDataBL::compareBarcode, "Barcodes: ", S::OnlyDoc},
        {"BatchSerial", &CompareDataBL::compareBatchSerial, "BatchSerials: ", S::OnlyDoc},
        {"ColorGrid", &CompareDataBL::compareColorGrid, "ColorGrids: ", S::OnlyDoc},
        {"Color", &CompareDataBL::compareColor, "Colors: ", S::OnlyDoc},
        {"CustomField", &CompareDataBL::compareCustomField, "CustomFields: ", S::OnlyDoc},
        {"Discount", &CompareDataBL::compareDiscount, "Discounts: ", S::DiscountOff},
        {"Document", &CompareDataBL::compareDocument, "Documents: ", S::Never},
        {"Row", &CompareDataBL::compareDocumentRow, "Rows: ", S::Never},
        {"DocPayment", &CompareDataBL::compareDocPayment, "DocPayments: ", S::Never},
        {"Item", &CompareDataBL::compareItem, "Items: ", S::OnlyDoc},
        {"ItemPrice", &CompareDataBL::compareItemPrice, "ItemPrices: ", S::OnlyDoc},
        {"Journal", &CompareDataBL::compareJournal, "Journals: ", S::OnlyDoc},
        {"LookupCode", &CompareDataBL::compareLookupCode, "LookupCodes: ", S::OnlyDoc},
        {"SizeGrid", &CompareDataBL::compareSizeGrid, "SizeGrids: ", S::OnlyDoc},
        {"ThirdParty", &CompareDataBL::compareThirdParty, "ThirdParty: ", S::OnlyDoc},
        {"User", &CompareDataBL::compareUser, "User: ", S::OnlyDoc},
        {"UserGroup", &CompareDataBL::compareUserGroup, "UserGroup: ", S::OnlyDoc},
        {"Attachment", &CompareDataBL::compareAttachment, "Attachment: ", S::OnlyDoc},
    };
    return phases;
}

bool compareSkips(const ComparePhase& phase) {
    switch (phase.skip) {
        case ComparePhase::Skip::OnlyDoc: return compareFlags.onlyDoc;
        // Discounts are compared when their option is on, even in a run limited to documents.
        case ComparePhase::Skip::DiscountOff: return !Use::get("DISCOUNT_CRIT");
        case ComparePhase::Skip::Never: return false;
    }
    // Reached by none of the three listed cases; it gives the function a result after the switch.
    return false;
}

// The end of a run that failed or was stopped: the rows found so far are kept.
void compareEndEarly(ProcessBL& p, const std::string& text, int64_t status) {
    // The reason goes into the summary before the record is ended, after the difference counts of
    // the phases already completed.
    p.resultSummary += "\n" + text;
    // A run that stops before its first difference has no rows, and no sheet is stored for it.
    if (p.sheet && !p.sheet->data().empty()) {
        // A failed store is logged and noted but not thrown: this runs inside the exception
        // handlers of _isolate, and the record must still receive its end status below.
        if (std::string e = ProcessLDAO::sheetSave(p); !e.empty()) {
            LogService::error("CompareDataBL: the sheet was not stored: " + e);
            p.resultSummary += "\n" + e;
        }
    }
    ProcessLDAO::endSync(p, status);
}

}  // namespace

BaseBL CompareDataBL::definition() {
    BaseBL bl;
    bl.isolate = &CompareDataBL::_isolate;
    bl.processType = 2;
    bl.taskCode = kTaskCode;
    // Given as a function, so the text is looked up when the label is asked for and not when the
    // definition is built.
    bl.taskLabel = [] { return TS::l("1545^Compare local data with cloud data"); };
    bl.steps = [] {
        std::vector<std::string> steps;
        // One step for each phase, the skipped ones included, so the step index and the phase
        // index stay the same during a run.
        for (const ComparePhase& phase : comparePhases()) steps.emplace_back(phase.step);
        return steps;
    };
    return bl;
}

// Two unset times are equal; one unset time differs from any set one.
bool CompareDataBL::sameInstantToSecond(const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
    if (!a && !b) return true;
    if (!a || !b) return false;
    // Rounds down, where plain division rounds toward zero: -1500000 gives -1 with a negative
    // remainder, hence -2, while 1500000 gives 1. Without the correction, half a second before and
    // half a second after zero would both fall in second 0.
    auto seconds = [](int64_t micros) { return micros / 1000000 - (micros % 1000000 < 0 ? 1 : 0); };
    // Two times of one kind are the same instant when their clocks show the same second; only a
    // local and a UTC time need the (slower) conversion of the local one.
    if (a->isUtc() == b->isUtc()) return seconds(a->wallMicros()) == seconds(b->wallMicros());
    return seconds(a->epochMicros()) == seconds(b->epochMicros());
}

// Goes through the fields of the dictionary, then the members that all records share through
// BaseOM, and returns the number of rows added. The server record supplies the id written in the
// rows.
int64_t CompareDataBL::compare(ProcessBL& p, const DicTable& dictionary, const std::string& key,
                               const BaseOM& server, const BaseOM& local, const CountMap& mapCount,
                               bool withDateTime) {
    const std::string& table = dictionary.apiName;
    const int64_t id = server.externalIntId;
    int64_t count = 0;
    // Writing and counting are kept together, so the returned number matches the rows in the
    // sheet.
    auto row = [&](const std::string& field, std::string sql, std::string loc) {
        compareRow(p, table, id, key, field, std::move(sql), std::move(loc));
        ++count;
    };

    for (const DicField& f : dictionary.fields()) {
        // A field marked local, or without an API name, is not compared.
        if (f.apiName.empty() || f.isLocal) continue;
        if (!f.isList()) {
            ComparedTexts t = compareTexts(f, server, local, std::nullopt);
            if (!t.same) row(f.name, std::move(t.server), std::move(t.local));
            continue;
        }
        const int64_t serverLength = f.count(server);
        const int64_t localLength = f.count(local);
        // Lists are compared up to the shorter length, then the tails are examined up to the
        // expected length. With 5 server and 3 local elements and no given count, 0 to 2 are
        // compared and 3 and 4 are looked at on the server's side alone. A given count of 4 would
        // leave element 4 out, and a count of 2 would leave out both tails but still compare 0 to
        // 2.
        int64_t expected = std::max(serverLength, localLength);
        if (auto it = mapCount.find(f.repeatCountKey); it != mapCount.end()) expected = it->second;
        for (int64_t i = 0; i < std::min(serverLength, localLength); ++i) {
            ComparedTexts t = compareTexts(f, server, local, i);
            if (!t.same) row(compareIndexed(f.name, i), std::move(t.server), std::move(t.local));
        }
        for (int64_t i = localLength; i < expected; ++i) {
            const FieldValue v = f.get(server, i);
            // An empty element beyond the other list's end is no difference, so lists that differ
            // just by empty elements at the end give no row. "out []" marks the side whose list is
            // too short.
            if (!DicField::isEmptyValue(v)) row(compareIndexed(f.name, i), compareValueText(v), "out []");
        }
        // The mirror case, a longer local list. When the expected length is simply the larger of
        // the two, at most one of these two loops has anything to do.
        for (int64_t i = serverLength; i < expected; ++i) {
            const FieldValue v = f.get(local, i);
            if (!DicField::isEmptyValue(v)) row(compareIndexed(f.name, i), "out []", compareValueText(v));
        }
    }

    // From here on the shared members are compared directly, without the dictionary and its
    // conversion to text: a difference in the value itself is enough.
    if (server.customs != local.customs) row("customs", server.customs, local.customs);
    if (server.externalIntId != local.externalIntId)
        row("externalIntId", std::to_string(server.externalIntId), std::to_string(local.externalIntId));
    if (server.sysUId != local.sysUId) row("sysUId", server.sysUId, local.sysUId);
    if (server.deleted != local.deleted)
        row("deleted", server.deleted ? "true" : "false", local.deleted ? "true" : "false");
    // Optional because copies that agree in their data may still carry different times; compared
    // to the second like the other times.
    if (withDateTime) {
        // An unset time becomes an empty value, so it is written in the sheet like any other empty
        // cell.
        auto time = [](const std::optional<DateTime>& t) { return compareValueText(t ? FieldValue(*t) : FieldValue()); };
        if (!sameInstantToSecond(server.sysCreationDateTime, local.sysCreationDateTime))
            row("sysCreationDateTime", time(server.sysCreationDateTime), time(local.sysCreationDateTime));
        if (!sameInstantToSecond(server.sysModificationDateTime, local.sysModificationDateTime))
            row("sysModificationDateTime", time(server.sysModificationDateTime), time(local.sysModificationDateTime));
    }
    if (server.sysCreationUserId != local.sysCreationUserId)
        row("sysCreationUserId", server.sysCreationUserId, local.sysCreationUserId);
    if (server.sysModificationUserId != local.sysModificationUserId)
        row("sysModificationUserId", server.sysModificationUserId, local.sysModificationUserId);
    return count;
}

// --- The passes ---

int64_t CompareDataBL::compareAccessRight(ProcessBL& p) {
    // The pattern of the passes that follow: the method says where the records come from and how
    // to name them, and compareRunPass() does the comparison. The template argument ties the
    // server list, the local reads and the key to one record type.
    ComparePass<AccessRight> pass;
    pass.serverList = compareServerList<AccessRightDAO, AccessRight>();
    pass.localById = &AccessRightLDAO::getByExternalIdSync;
    pass.localIds = &AccessRightLDAO::getExternalIds;
    // The two codes are joined without a separator, so different pairs may give the same text;
    // this affects the reader alone, since the id column tells the records apart.
    pass.key = [](const AccessRight& r) { return r.accessRightId + r.userGroupId; };
    pass.dictionary = compareDictionary<DicAccessRight>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareAgentPos(ProcessBL& p) {
    ComparePass<AgentPos> pass;
    pass.serverList = compareServerList<AgentPosDAO, AgentPos>();
    pass.localById = &AgentPosLDAO::getByExternalId;
    pass.localIds = &AgentPosLDAO::getExternalIds;
    pass.key = [](const AgentPos& r) { return r.agentCode; };
    pass.dictionary = compareDictionary<DicAgentPos>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareAnalyticsStructure(ProcessBL& p) {
    ComparePass<AnalyticsStructure> pass;
    pass.serverList = compareServerList<AnalyticsStructureDAO, AnalyticsStructure>();
    pass.localById = &AnalyticsStructureLDAO::getByExternalId;
    pass.localIds = &AnalyticsStructureLDAO::getExternalIds;
    // The level follows the entity directly, the same beginning as in the keys of the analytics
    // pass, which helps to relate rows of the two tables.
    pass.key = [](const AnalyticsStructure& r) { return r.entity + r.level; };
    pass.dictionary = compareDictionary<DicAnalyticsStructure>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareAnalytics(ProcessBL& p) {
    ComparePass<Analytics> pass;
    pass.serverList = compareServerList<AnalyticsDAO, Analytics>();
    pass.localById = &AnalyticsLDAO::getByExternalId;
    pass.localIds = &AnalyticsLDAO::getExternalIds;
    // Entity "E", level "1", code "A" and parent "P" give "E1.A.P"; without a parent the key ends
    // at "E1.A", with no trailing point.
    pass.key = [](const Analytics& r) {
        std::string key = r.entity + r.level + "." + r.analyticsId;
        if (!r.parentId.empty()) key += "." + r.parentId;
        return key;
    };
    pass.dictionary = compareDictionary<DicAnalytics>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareBarcode(ProcessBL& p) {
    ComparePass<Barcode> pass;
    pass.serverList = compareServerList<BarcodeDAO, Barcode>();
    pass.localById = &BarcodeLDAO::getByExternalIdSync;
    pass.localIds = &BarcodeLDAO::getExternalIds;
    // Item, color and size run together; for an item without color and size the key is the item
    // code alone.
    pass.key = [](const Barcode& r) { return r.itemId + r.colorId + r.size; };
    pass.dictionary = compareDictionary<DicBarcode>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareBatchSerial(ProcessBL& p) {
    ComparePass<BatchSerial> pass;
    pass.serverList = compareServerList<BatchSerialDAO, BatchSerial>();
    pass.localById = &BatchSerialLDAO::getByExternalId;
    pass.localIds = &BatchSerialLDAO::getExternalIds;
    // Names just the item, so several records of one item share the key and are told apart by
    // their id.
    pass.key = [](const BatchSerial& r) { return r.itemId; };
    pass.dictionary = compareDictionary<DicBatchSerial>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareColorGrid(ProcessBL& p) {
    ComparePass<ColorGrid> pass;
    pass.serverList = compareServerList<ColorGridDAO, ColorGrid>();
    pass.localById = &ColorGridLDAO::getByExternalIdSync;
    pass.localIds = &ColorGridLDAO::getExternalIds;
    pass.key = [](const ColorGrid& r) { return r.colorGridId; };
    pass.dictionary = compareDictionary<DicColorGrid>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareColor(ProcessBL& p) {
    ComparePass<Color> pass;
    pass.serverList = compareServerList<ColorDAO, Color>();
    pass.localById = &ColorLDAO::getByExternalIdSync;
    pass.localIds = &ColorLDAO::getExternalIds;
    // The grid comes first, because the same color code may occur in more than one grid.
    pass.key = [](const Color& r) { return r.colorGridId + "." + r.colorId; };
    pass.dictionary = compareDictionary<DicColor>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareCustomField(ProcessBL& p) {
    ComparePass<CustomField> pass;
    pass.serverList = compareServerList<CustomFieldDAO, CustomField>();
    pass.localById = &CustomFieldLDAO::getByExternalIdSync;
    pass.localIds = &CustomFieldLDAO::getExternalIds;
    // Shows which field of which table the custom definition belongs to.
    pass.key = [](const CustomField& r) { return r.apiTableId + "." + r.apiFieldName; };
    pass.dictionary = compareDictionary<DicCustomField>();
    return compareRunPass(p, pass);
}

// Runs only while the discount option is on; compareSkips() decides this before the call, so it is
// not tested again here.
int64_t CompareDataBL::compareDiscount(ProcessBL& p) {
    ComparePass<Discount> pass;
    pass.serverList = compareServerList<DiscountDAO, Discount>();
    pass.localById = &DiscountLDAO::getByExternalIdSync;
    pass.localIds = &DiscountLDAO::getExternalIds;
    pass.key = [](const Discount& r) { return r.discountId; };
    pass.dictionary = compareDictionary<DicDiscount>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareDocument(ProcessBL& p) {
    ComparePass<Doc> pass;
    pass.serverList = compareServerList<DocDAO, Doc>();
    pass.localById = &DocLDAO::getByExternalIdSync;
    // The ids come from the list DAO, unlike the single reads above; both have to speak of the
    // same external ids for the second sweep to work.
    pass.localIds = &DocListLDAO::getExternalIds;
    // Journal "SI" and number 42 give "SI-42".
    pass.key = [](const Doc& r) { return r.journalId + "-" + std::to_string(r.number); };
    pass.dictionary = compareDictionary<DicDoc>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareDocumentRow(ProcessBL& p) {
    ComparePass<DocRow> pass;
    pass.serverList = compareServerList<DocRowDAO, DocRow>();
    pass.localById = &DocRowLDAO::getByExternalIdSync;
    pass.localIds = &DocRowLDAO::getExternalIds;
    // Extends the document's key with the row's position and item: row 3 of "SI-42" for item "A1"
    // is written "SI-42[3] A1".
    pass.key = [](const DocRow& r) {
        return r.journalId + "-" + std::to_string(r.number) + "[" + std::to_string(r.rowOrder) + "] " + r.itemId;
    };
    pass.dictionary = compareDictionary<DicDocRow>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareDocPayment(ProcessBL& p) {
    ComparePass<DocPayment> pass;
    pass.serverList = compareServerList<DocPaymentDAO, DocPayment>();
    pass.localById = &DocPaymentLDAO::getByExternalIdSync;
    pass.localIds = &DocPaymentLDAO::getExternalIds;
    // Two payments of one document in the same mode have the same key; the id column separates
    // them.
    pass.key = [](const DocPayment& r) {
        return r.journalId + "-" + std::to_string(r.number) + "-" + r.paymentModeCode;
    };
    pass.dictionary = compareDictionary<DicDocPayment>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareItem(ProcessBL& p) {
    ComparePass<Item> pass;
    pass.serverList = compareServerList<ItemDAO, Item>();
    pass.localById = &ItemLDAO::getByExternalIdSync;
    pass.localIds = &ItemLDAO::getExternalIds;
    pass.key = [](const Item& r) { return r.itemId; };
    pass.dictionary = compareDictionary<DicItem>();
    // The per-size lists are as long as the item's size grid names sizes (none with "SIZE" off).
    const bool sizes = Use::get("SIZE");
    // The option is read once and captured by value, not asked again for each item. The count
    // applies to the list fields whose repeatCountKey is "SIZE"; others keep the larger of the two
    // lengths. With a count of 0, elements present on both sides are still compared, but surplus
    // ones are not reported. A failed count throws and ends the run.
    pass.counts = [sizes](const Item& local) {
        return CountMap{{"SIZE", sizes ? compareMust(ItemLDAO::countSize(&local)) : int64_t{0}}};
    };
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareItemPrice(ProcessBL& p) {
    ComparePass<ItemPrice> pass;
    pass.serverList = compareServerList<ItemPriceDAO, ItemPrice>();
    pass.localById = &ItemPriceLDAO::getByExternalIdSync;
    pass.localIds = &ItemPriceLDAO::getExternalIds;
    // The price record's own identifier is shown, not the item it belongs to.
    pass.key = [](const ItemPrice& r) { return r.itemPriceId; };
    pass.dictionary = compareDictionary<DicItemPrice>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareJournal(ProcessBL& p) {
    ComparePass<Journal> pass;
    pass.serverList = compareServerList<JournalDAO, Journal>();
    pass.localById = &JournalLDAO::getByExternalId;
    pass.localIds = &JournalLDAO::getExternalIds;
    pass.key = [](const Journal& r) { return r.journalId; };
    pass.dictionary = compareDictionary<DicJournal>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareLookupCode(ProcessBL& p) {
    ComparePass<LookupCode> pass;
    // Lookup table 9 is left out on both sides: the server is not asked for its codes, and the
    // local ones are not reported missing.
    pass.serverList = [](const ApiParam& api) {
        // The number is taken from the same constant as the test in leftOut, so the two sides
        // cannot drift apart.
        return LookupCodeDAO::getList(api, " tableid <> " + std::to_string(kSkippedLookupTable) + " ");
    };
    pass.localById = &LookupCodeLDAO::getByExternalId;
    pass.localIds = &LookupCodeLDAO::getExternalIds;
    // Shared ownership lets the key function be copied, as std::function requires, while the
    // copies go on using one remembered name. It also lets the lambda change that state although
    // its call operator is const.
    auto names = std::make_shared<LookupTableNames>();
    pass.key = [names](const LookupCode& r) { return names->of(r.lookupTableId) + "." + r.code; };
    // Needed because the list of local ids is not filtered: the codes of this table reach the
    // second sweep, are read, and are dropped here before a row is written.
    pass.leftOut = [](const LookupCode& local) { return local.lookupTableId == kSkippedLookupTable; };
    pass.dictionary = compareDictionary<DicLookupCode>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareSizeGrid(ProcessBL& p) {
    ComparePass<SizeGrid> pass;
    pass.serverList = compareServerList<SizeGridDAO, SizeGrid>();
    pass.localById = &SizeGridLDAO::getByExternalIdSync;
    pass.localIds = &SizeGridLDAO::getExternalIds;
    pass.key = [](const SizeGrid& r) { return r.sizeGridId; };
    pass.dictionary = compareDictionary<DicSizeGrid>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareThirdParty(ProcessBL& p) {
    ComparePass<ThirdParty> pass;
    pass.serverList = compareServerList<ThirdPartyDAO, ThirdParty>();
    pass.localById = &ThirdPartyLDAO::getByExternalId;
    pass.localIds = &ThirdPartyLDAO::getExternalIds;
    // A code changed on one side does not break the pairing, which goes by external id; the rows
    // then show the server's code.
    pass.key = [](const ThirdParty& r) { return r.thirdPartyCode; };
    pass.dictionary = compareDictionary<DicThirdParty>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareUser(ProcessBL& p) {
    ComparePass<User> pass;
    pass.serverList = compareServerList<UserDAO, User>();
    pass.localById = &UserLDAO::getByExternalId;
    pass.localIds = &UserLDAO::getExternalIds;
    // For a user known to one side alone, the key comes from that side's record.
    pass.key = [](const User& r) { return r.userId; };
    pass.dictionary = compareDictionary<DicUser>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareUserGroup(ProcessBL& p) {
    ComparePass<UserGroup> pass;
    pass.serverList = compareServerList<UserGroupDAO, UserGroup>();
    pass.localById = &UserGroupLDAO::getByExternalIdSync;
    pass.localIds = &UserGroupLDAO::getExternalIds;
    pass.key = [](const UserGroup& r) { return r.userGroupId; };
    pass.dictionary = compareDictionary<DicUserGroup>();
    return compareRunPass(p, pass);
}

int64_t CompareDataBL::compareAttachment(ProcessBL& p) {
    ComparePass<Attachment> pass;
    pass.serverList = compareServerList<AttachmentDAO, Attachment>();
    pass.localById = &AttachmentLDAO::getByExternalIdSync;
    pass.localIds = &AttachmentLDAO::getExternalIds;
    // The owner and the file name say which attachment it is.
    pass.key = [](const Attachment& r) { return r.table + "." + r.key + "." + r.name; };
    pass.dictionary = compareDictionary<DicAttachment>();
    return compareRunPass(p, pass);
}

// --- The run ---

void CompareDataBL::_isolate(IsolateArgs& args) {
    ProcessBL p = BaseBL::getProcessAndRestoreEnvironment(args);
    // Clears what an earlier run on the same thread may have left, before the arguments are read.
    compareFlags = CompareFlags{};
    const SheetColumnType text = SheetColumnType::String;
    // Six text columns, in the order in which compareRow() fills them; a change here has to be
    // made there too.
    Result<NeskaSheet> sheet = NeskaSheet::create({.titles = {"table", "id", "key", "field", "sql", "local"},
                                                   .types = {text, text, text, text, text, text}});
    if (!sheet.ok()) throw std::runtime_error(sheet.error());
    // Attached before the first phase, because compareRow() adds its rows through the run record.
    p.sheet = std::move(sheet).value();
    try {
        // Read inside the try, so that a parameter of the wrong type ends the run as failed, with
        // the parameter's name in the message.
        compareFlags.withDateTime = reportBoolArg(args, "withDateTime", false);
        compareFlags.onlyDoc = reportBoolArg(args, "onlyDoc", false);
        LogService::info(std::string("onlyDoc: ") + (compareFlags.onlyDoc ? "true" : "false"));
        ProcessLDAO::startSync(p);
        // A stop already on the record at this point ends the run before the first table is asked
        // of the server.
        if (p.isToAbort) throw CompareAborted();
        const std::vector<ComparePhase>& phases = comparePhases();
        for (size_t i = 0; i < phases.size(); ++i) {
            const ComparePhase& phase = phases[i];
            // A skipped phase counts as 0 differences and still takes its step below, which keeps
            // the displayed step in line with the phase being run.
            const int64_t count = compareSkips(phase) ? 0 : phase.run(p);
            // Phases without differences add no line, for example "Items: 3 difference(s)" but
            // nothing for 0, so the summary can tell afterwards whether anything was found.
            if (count > 0) p.resultSummary += phase.summaryLabel + std::to_string(count) + " difference(s)\n";
            // Not called after the last phase, as there is no step left to enter.
            if (i + 1 < phases.size()) compareNextStep(p);
        }
        if (!p.resultSummary.empty()) {
            // If the sheet cannot be stored, the throw leads to the handler for failures, which
            // tries once more and then ends the run with status 3 instead of 2.
            if (std::string e = ProcessLDAO::sheetSave(p); !e.empty()) throw std::runtime_error(e);
        } else {
            p.resultSummary = "No difference found";
        }
        ProcessLDAO::endSync(p, 2);
    } catch (const CompareAborted& e) {
        LogService::info("CompareDataBL: aborted");
        // A stop is no error: errorMessage stays untouched, and the differences found so far are
        // stored with status 4.
        compareEndEarly(p, e.what(), 4);
    } catch (const std::exception& e) {
        const std::string error = e.what();
        LogService::error("CompareDataBL: " + error);
        // Set before compareEndEarly(), because that call ends the record and nothing is written
        // after it.
        p.errorMessage = error;
        compareEndEarly(p, error, 3);
    }
}

}  // namespace neska
