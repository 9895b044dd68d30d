/*
 * Puts a run record through its life around a report body: run() rebuilds the record from the
 * arguments, starts it, lets the body fill its sheet, then closes it with status 2 (finished), 3
 * (failed) or 4 (aborted). Errors come back from the store and the sheet as texts or Results; the
 * methods turn them into exceptions, and run() is the place where they are caught. A stop request
 * is looked for in the stored record by checkAbort(), which the stepping methods and finish()
 * call. The free functions at the end help bodies choose columns and read typed parameters.
 */
#include "logic/business_logic/menu_report/report_run.h"

#include <algorithm>
#include <any>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/result.h"
#include "base/tools/stack_trace.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/dic_field.h"
#include "model/dictionary/dic_table.h"
#include "model/dictionary/expression_solver.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_sqlite/sqlite_record_map.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

// Thrown at a sub-step save when the user asked the run to stop.
struct ReportAborted : std::runtime_error {
    ReportAborted() : std::runtime_error(TS::l("2725^Aborted")) {}
};

// An empty text from the store means success; any other text becomes an exception, so a failed
// save ends the run instead of letting it count on.
void mustSave(ProcessBL& process) {
    if (std::string e = ProcessLDAO::saveSync(process); !e.empty()) throw std::runtime_error(e);
}

}  // namespace

void ReportRun::run(IsolateArgs& args, const Body& body, Options options) {
    ProcessBL process = BaseBL::getProcessAndRestoreEnvironment(args);
    ReportRun report(process);
    // The list counts of the folder are asked once for the run's many reads, not once a record,
    // and the reads share read transactions (each ended by the run's saves and by its bound).
    RecordReadBatch counts;
    SqliteService::ReadScope reads;
    // ReportAborted is itself a runtime_error, so its handler has to stand before the one for
    // std::exception; in the other order a stop would be recorded as a failure with status 3.
    try {
        if (!options.bodyStarts) report.start();
        body(report, args);
        // After noData() the record already has its end status; finish() would replace it with 2.
        if (!report.ended_) report.finish();
    } catch (const ReportAborted& e) {
        // What was summed so far is not a result: no sheet is stored.
        process.sheet.reset();
        process.rowCount = 0;
        report.addSummaryLine(e.what());
        ProcessLDAO::endSync(process, 4);
        LogService::info(process.taskCode + ": aborted");
    } catch (const std::exception& e) {
        // Rows added before the failure are no result either; the sheet is stored last, in one
        // transaction, so nothing of it is in the store.
        process.sheet.reset();
        process.rowCount = 0;
        const std::string trace = currentStackTrace();
        process.errorMessage = std::string(e.what()) + "\n" + trace;
        process.resultSummary += "\n" + std::string(e.what());
        if (options.traceInSummary) process.resultSummary += "\n" + trace;
        ProcessLDAO::endSync(process, 3);
        LogService::exception(process.taskCode + ": " + e.what(), trace);
    }
}

void ReportRun::start() { ProcessLDAO::startSync(process_); }

void ReportRun::makeSheet(NeskaSheetArgs args) {
    Result<NeskaSheet> sheet = NeskaSheet::create(std::move(args));
    if (!sheet.ok()) throw std::runtime_error(sheet.error());
    process_.sheet = std::move(sheet).value();
}

void ReportRun::addRow(SheetRow row) {
    if (std::string e = process_.addRow(std::move(row)); !e.empty()) throw std::runtime_error(e);
}

const NeskaSheet& ReportRun::sheet() const {
    if (!process_.sheet) throw std::runtime_error("sheet is not initialized");
    return *process_.sheet;
}

// The old sheet is held by reference inside the run record, so all that is kept from it is copied
// into args before makeSheet() overwrites it; old must not be read after that call. If the new
// sheet is refused, the throw comes before the assignment.
void ReportRun::replaceRows(std::vector<SheetRow> rows, int keyColumnCount) {
    const NeskaSheet& old = sheet();
    NeskaSheetArgs args;
    args.titles = old.titles();
    args.types = old.types();
    args.keyColumnCount = keyColumnCount;
    args.data = std::move(rows);
    args.formats = old.formats;
    args.uniqueId = old.uniqueId();
    makeSheet(std::move(args));
    // Counted from the new sheet, not carried over, because the former count belongs to rows that
    // are gone.
    process_.rowCount = static_cast<int64_t>(process_.sheet->rowCount());
}

void ReportRun::noData() {
    // A body may have made its sheet before learning that there is nothing to read, so the sheet
    // is dropped here.
    process_.sheet.reset();
    BaseBL::noData(process_);
    ended_ = true;
}

void ReportRun::nextStep(int64_t subStepCount) {
    // Asked before the step moves on, so a stopped run does not enter another step.
    checkAbort();
    if (std::string e = ProcessLDAO::nextStepSync(process_, subStepCount); !e.empty()) throw std::runtime_error(e);
}

void ReportRun::subStep() {
    ++process_.subStep;
    // With 250 records the record is saved at 100 and 200; the last 50 are counted in memory alone
    // until a later save.
    if (process_.subStep % kSaveEvery != 0) return;
    checkAbort();
    mustSave(process_);
}

void ReportRun::between() {
    if (++between_ % kCheckEvery == 0) checkAbort();
}

void ReportRun::checkAbort() {
    // Read before the next save, which would otherwise write the request away.
    Result<std::optional<ProcessBL>> stored = ProcessLDAO::getSync(process_.id);
    // A failed read ends the run as failed, whereas a record that is no longer stored is simply
    // taken as no request.
    if (!stored.ok()) throw std::runtime_error(stored.error());
    // The flag is only ever raised here, so a request already on the record in memory is not lost
    // when the stored one lacks it.
    if (stored.value() && stored.value()->isToAbort) process_.isToAbort = true;
    if (process_.isToAbort) throw ReportAborted();
}

void ReportRun::addSummaryLine(const std::string& line) {
    if (!process_.resultSummary.empty()) process_.resultSummary += "\n";
    process_.resultSummary += line;
}

void ReportRun::finish() {
    // The last look for a stop: one asked since the latest save still prevents the sheet from
    // being stored.
    checkAbort();
    // A sheet without rows is not stored, yet the run still ends with status 2.
    if (process_.sheet && process_.sheet->rowCount() > 0) {
        if (std::string e = ProcessLDAO::sheetSave(process_); !e.empty()) throw std::runtime_error(e);
    }
    ProcessLDAO::endSync(process_, 2);
}

std::vector<std::string> reportColumnsRead(const ExpressionSolver& solver, const std::string& alias,
                                           const std::string& firstColumn, std::vector<std::string> needed) {
    // As the solver reads an expression: "alias.field" or "alias.field.element" before any "#".
    const std::vector<std::string> parts =
        StringTools::split(StringTools::trim(firstColumn.substr(0, firstColumn.find('#'))), ".");
    // For alias "R", "R.amount#x" is cut to "R.amount" and gives the field "amount"; "R.a.b" gives
    // "a.b". A first column of another alias leaves the needed list as it is.
    if (parts.size() < 2 || parts[0] != alias) return needed;
    const auto entry = solver.context().find(alias);
    if (entry == solver.context().end() || !entry->second.table) return {};
    const std::string fieldName = parts.size() >= 3 ? parts[1] + "." + parts[2] : parts[1];
    const DicField* field = entry->second.table->field(fieldName);
    if (!field || field->isComputed()) return {};
    if (std::find(needed.begin(), needed.end(), field->name) == needed.end()) needed.push_back(field->name);
    return needed;
}

std::string reportTextArg(const IsolateArgs& args, const std::string& key, const std::string& def) {
    auto it = args.find(key);
    if (it == args.end() || !it->second.has_value()) return def;
    // The pointer form of any_cast answers null for another type instead of throwing, so the forms
    // can be tried in turn and the final error can name the key. A string literal put in the map
    // is held as a const char*, hence the second attempt.
    if (const auto* text = std::any_cast<std::string>(&it->second)) return *text;
    if (const auto* text = std::any_cast<const char*>(&it->second)) return *text;
    throw std::runtime_error("\"" + key + "\" is not a text");
}

DateTime reportDateArg(const IsolateArgs& args, const std::string& key, const DateTime& def) {
    auto it = args.find(key);
    if (it == args.end() || !it->second.has_value()) return def;
    if (const auto* d = std::any_cast<DateTime>(&it->second)) return *d;
    if (const auto* d = std::any_cast<std::optional<DateTime>>(&it->second)) return d->value_or(def);
    if (const auto* text = std::any_cast<std::string>(&it->second)) {
        // An empty text counts as not given, but a text that cannot be parsed falls through to the
        // throw below rather than silently becoming the default.
        if (text->empty()) return def;
        if (std::optional<DateTime> d = DateTime::parseIso8601(*text)) return *d;
    }
    throw std::runtime_error("\"" + key + "\" is not a date");
}

std::vector<std::string> reportListArg(const IsolateArgs& args, const std::string& key) {
    auto it = args.find(key);
    if (it == args.end() || !it->second.has_value()) return {};
    if (const auto* list = std::any_cast<std::vector<std::string>>(&it->second)) return *list;
    throw std::runtime_error("\"" + key + "\" is not a list of texts");
}

bool reportBoolArg(const IsolateArgs& args, const std::string& key, bool def) {
    auto it = args.find(key);
    if (it == args.end() || !it->second.has_value()) return def;
    // No conversion is made: the text "true" or the number 1 is refused like any other type.
    if (const auto* flag = std::any_cast<bool>(&it->second)) return *flag;
    throw std::runtime_error("\"" + key + "\" is not a yes/no");
}

}  // namespace neska
