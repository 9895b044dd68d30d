#include "logic/business_logic/menu_report/report_turnover_per_year.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "logic/business_logic/menu_report/report_run.h"
#include "model/dictionary/expression_solver.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/sheet/neska_sheet.h"
#include "model/sheet/sheet_cell.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {

namespace {

// The journal types the launcher offers for this report.
const std::vector<std::string> kTurnoverOfferedTypes = {"CD", "CI", "CC", "SD", "SI", "SC"};

// Whether the journal of each code met is one of credit notes, read once.
class CreditNoteJournals {
public:
    bool isCreditNote(const std::string& journalId) {
        auto it = credit_.find(journalId);
        if (it == credit_.end()) {
            std::optional<Journal> j =
                journalId.empty() ? std::nullopt : reportValue(JournalLDAO::getByJournalIdSync(journalId));
            it = credit_.emplace(journalId, j && !j->type.empty() && j->type.back() == 'C').first;
        }
        return it->second;
    }

private:
    std::map<std::string, bool> credit_;
};

// The date and journal of the documents of the rows, read a few hundred at a time from those
// columns alone, for a key that does not lead through the document (the solver then reads none).
// The rows come by document, so a batch serves the rows of many documents in turn; a document
// that its batch does not hold (of another journal than its rows) is read alone.
class DocDatesAndJournals {
public:
    explicit DocDatesAndJournals(const std::vector<std::string>& journals)
        : journals_(journals.size() <= kDocsPerRead ? journals : std::vector<std::string>{}) {}

    // The document of that local id, or null when there is none.
    const Doc* get(int64_t id) {
        if (id <= 0) return nullptr;
        if (id < firstId_ || id > lastId_) {
            batch_ = reportValue(DocLDAO::getColumnsFromIdSync(id, static_cast<int64_t>(kDocsPerRead), journals_,
                                                               {"id", "date", "journalId"}));
            firstId_ = id;
            // A batch shorter than asked holds every later document of the journals.
            lastId_ = batch_.size() < kDocsPerRead ? std::numeric_limits<int64_t>::max() : batch_.back().id;
        }
        const auto it = std::lower_bound(batch_.begin(), batch_.end(), id,
                                         [](const Doc& d, int64_t wanted) { return d.id < wanted; });
        if (it != batch_.end() && it->id == id) return &*it;
        if (!alone_ || alone_->id != id) {
            std::optional<Doc> found = reportValue(DocLDAO::getSync(id));
            if (!found) return nullptr;
            alone_ = std::move(found);
        }
        return &*alone_;
    }

private:
    static constexpr size_t kDocsPerRead = 500;
    std::vector<std::string> journals_;
    std::vector<Doc> batch_;
    // The ids the batch answers for; none before the first read.
    int64_t firstId_ = 1;
    int64_t lastId_ = 0;
    std::optional<Doc> alone_;
};

// The journals read: those chosen, or, when none is, every journal the launcher offers.
std::vector<std::string> turnoverJournalsToRead(std::vector<std::string> chosen, ReportRun& run) {
    std::erase(chosen, std::string());
    if (!chosen.empty()) return chosen;
    for (const Journal& j : reportValue(JournalLDAO::getJournalsOfTypesSync(kTurnoverOfferedTypes)))
        chosen.push_back(j.journalId);
    run.addSummaryLine(TS::l("3686^No journal chosen: every journal of sales and purchases"));
    return chosen;
}

void turnoverBody(ReportRun& run, const IsolateArgs& args) {
    const std::string firstColumn = reportTextArg(args, "firstColumn");
    const std::string firstColumnLabel = reportTextArg(args, "firstColumnLabel", firstColumn);
    std::vector<std::string> chosen = reportListArg(args, "journals");

    // A folder without documents has nothing to compare: the run is not even marked as running.
    const std::optional<DateTime> lastDate = reportValue(DocLDAO::getLastDateOfDocuments());
    if (!lastDate) {
        run.noData();
        return;
    }
    run.start();
    const std::vector<std::string> journals = turnoverJournalsToRead(std::move(chosen), run);
    const int last = lastDate->year();
    const std::optional<DateTime> firstDate = reportValue(DocLDAO::getFirstDateOfDocuments());
    const int first = firstDate ? firstDate->year() : last;
    const int years = std::clamp(last - first + 1, 1, ReportTurnoverPerYear::kMaxYears);
    const int firstYear = last - years + 1;

    NeskaSheetArgs sheet;
    sheet.titles = {firstColumnLabel};
    sheet.types = {SheetColumnType::String};
    for (int y = firstYear; y <= last; ++y) {
        sheet.titles.push_back(std::to_string(y));
        sheet.types.push_back(SheetColumnType::Double);
    }
    sheet.keyColumnCount = 1;
    run.makeSheet(std::move(sheet));

    const DateTime from = DateTime::local(firstYear, 1, 1);
    const DateTime to = DateTime::local(last, 12, 31, 23, 59, 59);
    const int64_t count = reportValue(DocRowLDAO::countForJournals(journals, from, to));
    if (count == 0) {
        run.noData();
        return;
    }
    run.nextStep(count);

    ExpressionSolver solver(true);
    // A key of the document, its customer, journal or words has the solver read each document
    // whole; any other key needs only the documents' dates and journals, read apart.
    const std::vector<std::string> key = {firstColumn};
    const bool keyReadsDoc = ExpressionSolver::isAliasUsed("D", key) || ExpressionSolver::isAliasUsed("T", key) ||
                             ExpressionSolver::isAliasUsed("J", key) || ExpressionSolver::isAliasUsed("L", key);
    const std::vector<std::string> used = keyReadsDoc ? std::vector<std::string>{firstColumn, "D.date"} : key;
    DocDatesAndJournals docs(journals);
    CreditNoteJournals journalKinds;
    // A row is read from the columns the sums and the key need: its ids and amount, the item
    // code when the key leads through the item, and the row's field the key names (every column
    // for one the solver computes).
    std::vector<std::string> rowColumns = {"id", "doc_id", "amount"};
    if (ExpressionSolver::isAliasUsed("I", used) || ExpressionSolver::isAliasUsed("S", used))
        rowColumns.push_back("itemId");
    rowColumns = reportColumnsRead(solver, "R", firstColumn, std::move(rowColumns));
    // The rows come by document, so that each document is read once and only it is held.
    reportScan<DocRow>(
        [&](const auto& each) {
            return DocRowLDAO::scanColumnsForJournals(
                journals, from, to, rowColumns,
                [&run] {
                    run.replaceRows({}, 1);
                    run.process().subStep = 0;
                },
                each);
        },
        [&](const DocRow& row) {
            run.subStep();
            if (std::string e = solver.updateObjsFromRow(row, used); !e.empty()) throw std::runtime_error(e);
            const Doc* docObj = keyReadsDoc ? dynamic_cast<const Doc*>(solver.obj("D")) : docs.get(row.doc_id);
            if (!docObj || !docObj->date) return;
            const int year = docObj->date->year();
            if (year < firstYear || year > last) return;
            const std::string key = solver.eval(firstColumn);
            const double amount = journalKinds.isCreditNote(docObj->journalId) ? -row.amount : row.amount;
            SheetRow cells(static_cast<size_t>(years) + 1, SheetCell(0.0));
            cells[0] = key;
            cells[static_cast<size_t>(year - firstYear) + 1] = amount;
            run.addRow(std::move(cells));
        });
}

}  // namespace

BaseBL ReportTurnoverPerYear::definition() {
    BaseBL bl;
    bl.isolate = &ReportTurnoverPerYear::_isolate;
    bl.processType = 1;
    bl.taskCode = kTaskCode;
    bl.taskLabel = [] { return TS::l("1544^Compare the turnover per year"); };
    bl.steps = [] { return std::vector<std::string>{TS::l("1509^Selection"), TS::l("1510^Computing")}; };
    return bl;
}

void ReportTurnoverPerYear::_isolate(IsolateArgs& args) {
    ReportRun::run(args, turnoverBody, {.bodyStarts = true});
}

}  // namespace neska
