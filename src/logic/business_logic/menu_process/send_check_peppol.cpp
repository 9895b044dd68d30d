/*
 * Sends documents to Peppol and checks their statuses, as a background job. The worker's entry
 * picks the phase from the action text and turns what a phase throws into the end of the process
 * record: status 2 for done, 3 for failed, 4 for aborted. A send goes through the documents,
 * waits, then runs the check phase over the same ids; a check goes straight to that phase. The
 * phases share the object's counters, from which the summary is written even after a failure.
 * Before each document and each second of the wait, the stored process record is read again for an
 * abort request.
 */
#include "logic/business_logic/menu_process/send_check_peppol.h"

#include <any>
#include <optional>
#include <stdexcept>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/pause.h"
#include "base/tools/stack_trace.h"
#include "logic/invoice/ubl/zavivi_tools.h"
#include "logic/services/settings_service.h"
#include "model/om_api/action.h"
#include "model/om_api/doc.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_extend/doc_x_dao.h"

namespace neska {

namespace {

// Also the number of sub-steps of the wait, one per second, each with its own abort test.
constexpr int64_t kWaitSeconds = 10;

// A missing or empty argument gives an empty text; one of another type throws. The type must be
// exactly std::string: a literal stored as const char* is refused.
std::string textArg(const IsolateArgs& args, const char* name) {
    auto it = args.find(name);
    if (it == args.end() || !it->second.has_value()) return "";
    const std::string* text = std::any_cast<std::string>(&it->second);
    if (!text) throw std::runtime_error(std::string("SendCheckPeppol: \"") + name + "\" is not a text");
    return *text;
}

// Follows the rules of textArg, again with an exact type: a vector of another integer type is
// refused. An absent list comes back empty, which the phases treat as no data.
std::vector<int64_t> idsArg(const IsolateArgs& args, const char* name) {
    auto it = args.find(name);
    if (it == args.end() || !it->second.has_value()) return {};
    const auto* ids = std::any_cast<std::vector<int64_t>>(&it->second);
    if (!ids) throw std::runtime_error(std::string("SendCheckPeppol: \"") + name + "\" is not a list of integers");
    return *ids;
}

// Names a document in the progress shown. Number 0 means not numbered yet, so the local id stands
// in: journal V1 gives "V1 #57" for id 57, and "V1 120" once numbered.
std::string docLabel(const Doc& doc) {
    if (doc.number == 0) return doc.journalId + " #" + std::to_string(doc.id);
    return doc.journalId + " " + std::to_string(doc.number);
}

// The name used in the log; unlike docLabel it keeps a number of 0, as in "V1-0".
std::string docName(const Doc& doc) { return doc.journalId + "-" + std::to_string(doc.number); }

// Saves the progress without losing an abort request the window stored since the last read.
void saveProgress(ProcessBL& process) {
    Result<std::optional<ProcessBL>> stored = ProcessLDAO::getSync(process.id);
    // The flag is only raised here, never lowered: when the read fails or finds no record, the one
    // in memory stays as it was.
    if (stored.ok() && stored.value() && stored.value()->isToAbort) process.isToAbort = true;
    // The store logs its own failure; the run goes on with its record in memory.
    (void)ProcessLDAO::saveSync(process);
}

// Takes a step counted from 1, whereas process.step counts from 0.
void title(int64_t step, size_t count, const std::string& label) {
    LogService::infoTitle("SendCheckPeppol: step " + std::to_string(step) + "/" + std::to_string(count) + " - " +
                          label);
}

// The DBF files get what the phase queued, also when the phase failed.
void writeBack(const char* after) {
    // A failed write is logged, not thrown. Called from a catch block, it thus lets the phase's
    // own error go on as the reason of the run.
    if (std::string e = DbfTools::writeAllInDbf(); !e.empty())
        LogService::info(std::string("Error writing in DBF after ") + after + ":\n" + e);
}

// An empty result means the document has no Peppol action: the send phase reads that as still to
// send, the check phase as nothing to check.
std::optional<Action> lastPeppolAction(const Doc& doc) {
    Result<std::optional<Action>> last = ActionLDAO::getLastPeppolActionByDocSync(doc);
    if (!last.ok()) throw std::runtime_error(last.error());
    return last.value();
}

// The technical and business statuses as one text, taken before and after an update so that the
// log shows the change.
std::string statusText(const Doc& doc) {
    Result<DocLDAO::PeppolStatusView> view = DocLDAO::getPeppolStatus(doc);
    if (!view.ok()) throw std::runtime_error(view.error());
    return view.value().technicalText + "/" + view.value().businessText;
}

}  // namespace

BaseBL SendCheckPeppol::definition() {
    BaseBL bl;
    bl.isolate = &SendCheckPeppol::_isolate;
    bl.processType = 0;
    bl.taskCode = kTaskCode;
    bl.taskLabel = [] { return TS::l("1459^Send to Peppol and check Status"); };
    // Only the list the job starts with: each phase puts its own steps in the process record.
    bl.steps = [] { return std::vector<std::string>{TS::l("1459^Send to Peppol and check Status")}; };
    return bl;
}

void SendCheckPeppol::_isolate(IsolateArgs& args) {
    ProcessBL process = BaseBL::getProcessAndRestoreEnvironment(args);
    SendCheckPeppol run;
    std::string action;
    // Captures the run by reference, so the numbers are those at the moment of the call, after the
    // phases.
    auto counts = [&run] {
        return std::to_string(run.sentCount) + " documents sent to Peppol, " + std::to_string(run.notOnPeppolCount) +
               " customers not on Peppol, " + std::to_string(run.updatedCount) + " documents status updated";
    };
    try {
        action = textArg(args, "action");
        const std::vector<int64_t> docIds = idsArg(args, "docIds");
        if (action == "send") {
            run.sendToPeppol(process, docIds);
        } else if (action == "check") {
            run.checkPeppol(process, docIds, 0);
        }
        process.resultSummary = run._procSummary(action);
        ProcessLDAO::endSync(process, 2);
        LogService::info("SendCheckPeppol: " + action + " OK " + counts());
    } catch (const std::exception& e) {
        const std::string trace = currentStackTrace();
        process.errorMessage = std::string(e.what()) + "\n" + trace;
        // The counters still hold what was done before the throw: when the fourth document fails
        // after three were sent, the summary says 3, followed by the error.
        process.resultSummary = run._procSummary(action) + "\n" + e.what();
        // The exception alone does not tell an abort from a failure, both being runtime errors;
        // the flag set by abortTest does.
        const int64_t status = run.aborted ? 4 : 3;
        ProcessLDAO::endSync(process, status);
        // An abort was asked for, so it is not logged as an exception.
        if (!run.aborted)
            LogService::exception("SendCheckPeppol: " + action + " " + std::to_string(status) + " " + counts(), trace);
    }
    // Placed after the handlers so that a run that failed halfway also sets it for the documents
    // already handled. A customer not on Peppol counts too, since that is recorded on the
    // document.
    if (run.sentCount + run.notOnPeppolCount + run.updatedCount > 0) {
        // The process record is final by now, so a failure here is only logged.
        if (std::string e = SettingsService::saveSettingIsolateSync("no_cache_doc_updated", DynValue(true)); !e.empty())
            LogService::error("SendCheckPeppol: " + e);
    }
}

// Any other action gets the last text. That includes the empty one, which is also what remains
// when reading the action argument throws.
std::string SendCheckPeppol::_procSummary(const std::string& action) const {
    if (action == "send")
        return TS::lArgs("3052^{0} documents sent to Peppol\n", {sentCount}) +
               TS::lArgs("3635^{0} documents not sent, their customer is not on Peppol\n", {notOnPeppolCount});
    if (action == "check") return TS::lArgs("3053^{0} document statuses updated", {updatedCount});
    return TS::lArgs("3054^Action {0} not recognized", {action});
}

void SendCheckPeppol::abortTest(ProcessBL& process) {
    Result<std::optional<ProcessBL>> stored = ProcessLDAO::getSync(process.id);
    // The stored record decides when it can be read; otherwise the flag in memory does, so a
    // failed read does not by itself end the run.
    const bool toAbort = stored.ok() && stored.value() ? stored.value()->isToAbort : process.isToAbort;
    if (!toAbort) return;
    process.isToAbort = true;
    // Must be set before the throw: _isolate reads it to choose status 4.
    aborted = true;
    throw std::runtime_error(TS::l("2725^Aborted"));
}

// Throws for a document that cannot be used, which ends the whole run rather than skipping that
// id.
Doc SendCheckPeppol::loadDoc(int64_t id) {
    Result<std::optional<Doc>> doc = DocLDAO::getSync(id);
    if (!doc.ok()) throw std::runtime_error(doc.error());
    // A deleted document is sent or checked no more than a missing one.
    if (!doc.value() || doc.value()->deleted)
        throw std::runtime_error(TS::lArgs("3057^Send/check Peppol: Document id {0} not found", {id}));
    return std::move(*doc.value());
}

// Called before the document is handled, so subStep tells which one is in hand: the third has its
// label saved with subStep 2, then 3.
void SendCheckPeppol::showDoc(ProcessBL& process, const Doc& doc) {
    process.subStepText = docLabel(doc);
    saveProgress(process);
    process.subStep += 1;
    saveProgress(process);
}

void SendCheckPeppol::sendToPeppol(ProcessBL& process, const std::vector<int64_t>& docIds) {
    process.steps = {TS::l("887^Send to Peppol"), TS::l("3055^Wait for processing by Peppol"),
                     TS::l("3056^Check Peppol Status")};
    saveProgress(process);
    process.subStepCount = static_cast<int64_t>(docIds.size());
    LogService::info("ProcessSendCheckPeppol (send to Peppol):\n" + process.parameters);
    ProcessLDAO::startSync(process);
    if (docIds.empty()) {
        BaseBL::noData(process);
        return;
    }

    // The rows are held per thread: this worker reads its own before the first document.
    DbfTools::readDocAttachmentsToSend();

    process.step = 0;
    title(1, process.steps.size(), process.steps[0]);
    process.subStep = 0;
    saveProgress(process);
    try {
        for (int64_t id : docIds) {
            abortTest(process);
            Doc doc = loadDoc(id);
            showDoc(process, doc);
            std::optional<Action> last;
            // Sends an eligible document that has no Peppol action yet, or whose last one was
            // technically rejected. The order of the operands matters: last is filled by the left
            // side of the "or" and read by the right side only when it holds an action.
            const bool toSend = DocXDAO::isToSendToPeppolWithoutDate(doc) &&
                                (!(last = lastPeppolAction(doc)) ||
                                 ZaviviTools::isTechnicalStatusRejected(last->peppolTechnicalStatus()));
            if (toSend) {
                LogService::infoTitle("SendCheckPeppol: sending " + docName(doc) + " ...");
                const Peppol::SendOutcome outcome = Peppol::sendWithOutcome(doc, true);
                // An error ends the run at this document and the following ones are not tried,
                // whereas a customer not on Peppol is counted and the loop goes on.
                if (!outcome.error.empty()) {
                    const std::string e = TS::lArgs("1462^Error sending document {0}-{1} to Peppol:\n{2}",
                                                    {doc.journalId, doc.number, outcome.error});
                    LogService::info(e);
                    throw std::runtime_error(e);
                }
                if (outcome.notOnPeppol) {
                    ++notOnPeppolCount;
                    LogService::info("Document " + docName(doc) + " not sent: its customer is not on Peppol");
                } else {
                    ++sentCount;
                    LogService::info(TS::lArgs("1463^Document {0}-{1} sent to Peppol", {doc.journalId, doc.number}));
                }
            } else {
                LogService::info(TS::lArgs("3058^Document {0}-{1} cannot be sent to Peppol due to date, customer or status",
                                           {doc.journalId, doc.number}));
            }
            LogService::info("SendCheckPeppol: " + docName(doc) + " done");
        }
    } catch (...) {
        // An abort or a missing document passes here as well. The bare throw hands on the same
        // exception, so _isolate sees the original text.
        writeBack("sending to Peppol");
        throw;
    }
    writeBack("sending to Peppol");

    title(2, process.steps.size(), process.steps[1]);
    process.step = 1;
    process.subStepCount = kWaitSeconds;
    process.subStep = 0;
    saveProgress(process);
    for (int64_t i = 1; i <= process.subStepCount; ++i) {
        abortTest(process);
        // Counts down: with 10 sub-steps, i = 1 shows 10 and i = 10 shows 1. The pause comes after
        // the save, so the text is stored for the second it describes.
        process.subStepText = TS::lArgs("3059^Waiting {0} seconds ...", {process.subStepCount - i + 1});
        saveProgress(process);
        process.subStep += 1;
        saveProgress(process);
        Pause::forMs(1000);
    }

    // Gets every id, also those not sent: the check phase loads each document anew and makes its
    // own choice.
    checkPeppol(process, docIds, 2);
}

// Sets its own steps, counts and start, so that it can run alone or after a send.
void SendCheckPeppol::checkPeppol(ProcessBL& process, const std::vector<int64_t>& docIds, int64_t stepsBefore) {
    process.steps = {TS::l("3056^Check Peppol Status")};
    process.subStepCount = static_cast<int64_t>(docIds.size());
    process.subStep = 0;
    saveProgress(process);
    LogService::info("ProcessSendCheckPeppol (check status):\n" + process.parameters);
    ProcessLDAO::startSync(process);
    if (docIds.empty()) {
        BaseBL::noData(process);
        return;
    }

    process.step = static_cast<int64_t>(process.steps.size()) - 1;
    title(stepsBefore + 1, process.steps.size(), process.steps[0]);
    saveProgress(process);
    try {
        for (int64_t id : docIds) {
            abortTest(process);
            Doc doc = loadDoc(id);
            showDoc(process, doc);
            std::optional<Action> last;
            // Unlike sending, this needs an existing action: a document without one is passed
            // over. The assignment in the middle must come before the status test that reads last.
            const bool toCheck = DocXDAO::isToSendToPeppolWithoutDate(doc) && (last = lastPeppolAction(doc)) &&
                                 ZaviviTools::isTechnicalStatusToCheck(last->peppolTechnicalStatus());
            if (toCheck) {
                LogService::infoTitle("SendCheckPeppol: checking status " + docName(doc) + " ...");
                // Has to be read before the update, which would otherwise leave nothing to compare
                // with.
                const std::string before = statusText(doc);
                if (std::string answer = ActionLDAO::updatePeppolStatus(doc); !answer.empty()) {
                    const std::string e = TS::lArgs("1465^Error checking Peppol status for document {0}-{1}:\n{2}",
                                                    {doc.journalId, doc.number, answer});
                    LogService::info(e);
                    throw std::runtime_error(e);
                }
                const std::string after = statusText(doc);
                LogService::info(TS::lArgs("1466^Status for document {0}-{1}: {2} -> {3}",
                                           {doc.journalId, doc.number, before, after}));
                // Counts the checks that succeeded, including those where the status came back the
                // same.
                ++updatedCount;
            }
            LogService::info("SendCheckPeppol: " + docName(doc) + " done");
        }
    } catch (...) {
        // As when sending, what was queued for the documents already checked is written before the
        // error goes on.
        writeBack("checking Peppol status");
        throw;
    }
    writeBack("checking Peppol status");
}

}  // namespace neska
