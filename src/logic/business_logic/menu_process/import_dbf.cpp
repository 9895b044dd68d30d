/*
 * Runs one background import. The worker entry takes the queries out of the argument map, all
 * tables are read in one exchange, and each query's rows are then turned into records and written
 * before the next query is looked at. The process record travels by reference through these steps
 * and carries the progress, the summary and the final status. Within importDbf an error ends the
 * run with status 3, and displayResults ends it otherwise.
 */
#include "logic/business_logic/menu_process/import_dbf.h"

#include <nlohmann/json.hpp>

#include <any>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/ignore_error.h"
#include "base/tools/stack_trace.h"
#include "model/om_api/doc.h"
#include "store/dao_client/process_ldao.h"

namespace neska {

BaseBL ImportDbf::definition() {
    BaseBL bl;
    bl.isolate = [](IsolateArgs& args) { _isolate(args); };
    bl.processType = 0;
    bl.taskCode = "process.ImportDbf";
    bl.taskLabel = [] { return TS::l("979^Import new documents from Zuzuridur"); };
    bl.steps = [] {
        return std::vector<std::string>{TS::l("3060^Read documents from DBF"), TS::l("3061^Write documents to Neska")};
    };
    return bl;
}

void ImportDbf::_isolate(IsolateArgs& args) {
    ProcessBL process = BaseBL::getProcessAndRestoreEnvironment(args);
    std::vector<DbfQuery> queries;
    if (auto it = args.find("queries"); it != args.end()) {
        // The pointer form of any_cast gives null on another type instead of throwing, so a
        // "queries" entry of the wrong type leaves the list empty, just as a missing one does.
        if (const auto* list = std::any_cast<std::vector<DbfQuery>>(&it->second)) queries = *list;
    }
    importDbf(process, queries);
}

int64_t ImportDbf::countAllObjs(const DbfResults& results) {
    int64_t total = 0;
    for (const auto& [i, rows] : results) total += static_cast<int64_t>(rows.size());
    return total;
}

void ImportDbf::importDbf(ProcessBL& process, const std::vector<DbfQuery>& queries) {
    try {
        ProcessLDAO::startSync(process);
        Result<DbfResults> read = DbfTools::readDbf(queries);
        if (!read.ok()) {
            process.errorMessage = read.error();
            process.resultSummary += "\n" + read.error();
            ProcessLDAO::endSync(process, 3);
            return;
        }
        const DbfResults& results = read.value();
        // The total is one step per row plus one per query for its write: two queries with 3 and 5
        // rows give 10, which is what the two increments of subStep below add up to.
        ignoreError(ProcessLDAO::nextStepSync(process, countAllObjs(results) + static_cast<int64_t>(queries.size())));
        DbfRecords made;
        for (size_t i = 0; i < queries.size(); ++i) {
            // Results are keyed by the position of the query. A missing key is an error, while a
            // key with no rows is accepted and leads to a write of an empty list.
            auto rows = results.find(static_cast<int>(i));
            if (rows == results.end())
                throw std::runtime_error("DBF: no rows for table '" + queries[i].table + "'");
            DbfRecords records;
            for (const auto& row : rows->second) {
                Result<std::shared_ptr<BaseOM>> record = DbfTools::getNewObjFromDbfObj(queries[i], row);
                if (!record.ok()) throw std::runtime_error(record.error());
                records.push_back(std::move(record.value()));
                ++process.subStep;
                ignoreError(ProcessLDAO::saveSync(process));
            }
            if (std::string e = DbfTools::writeNewObjs(queries[i], records); !e.empty()) throw std::runtime_error(e);
            made.insert(made.end(), records.begin(), records.end());
            ++process.subStep;
            ignoreError(ProcessLDAO::saveSync(process));
        }
        DbfRecords docs;
        // Records of other types are stored but not counted, so an import that brought no Doc ends
        // with status 5.
        for (const auto& r : made)
            if (dynamic_cast<const Doc*>(r.get())) docs.push_back(r);
        displayResults(process, docs);
    } catch (const std::exception& e) {
        process.errorMessage = std::string(e.what()) + "\n" + currentStackTrace();
        process.resultSummary += "\n" + std::string(e.what());
        ProcessLDAO::endSync(process, 3);
    }
}

void ImportDbf::displayResults(ProcessBL& process, const DbfRecords& docs) {
    if (docs.empty()) {
        process.resultSummary += TS::l("905^No documents selected");
        ProcessLDAO::endSync(process, 5);
        return;
    }
    // Journals in the order of their first document.
    std::vector<std::string> order;
    std::map<std::string, int64_t> counts;
    for (const auto& r : docs) {
        const std::string& jnl = static_cast<const Doc&>(*r).journalId;
        // The count is 0 only at a journal's first document. Documents in journals B, A, B give
        // the order B, A with counts 2 and 1; walking the map alone would put A first.
        if (counts[jnl]++ == 0) order.push_back(jnl);
    }
    std::string lines;
    for (const std::string& jnl : order)
        lines += (lines.empty() ? "" : "\n") + jnl + ": " + std::to_string(counts[jnl]) + " " + TS::l("367^Documents");
    process.resultSummary += TS::l("979^Import new documents from Zuzuridur") + ":\n\n" + lines;
    ProcessLDAO::endSync(process, 2);
}

}  // namespace neska
