/*
 * Synchronises attachment files with the cloud file share, one file at a time, uploads before
 * downloads. The definition supplies the labels and the entry point, and _isolate is the run
 * itself: for each marked attachment it transfers the file, writes a result row, lets _stopProcess
 * judge the outcome, clears the marks where the outcome allows it and advances the sub-step.
 * Counts and failure texts gather in one per-thread record, which _isolate resets before the
 * transfers use it. The small store helpers turn an error text into an exception, so that one
 * catch block can end the run.
 */
#include "logic/business_logic/menu_tools/sync_attachment.h"

#include <exception>
#include <stdexcept>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/file_sync/azure_sync.h"
#include "model/sheet/neska_sheet.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/process_ldao.h"

namespace neska {

namespace {

// The state of one run; a worker starts with its own.
struct SyncRun {
    std::string companyDir;
    std::string dbDir;
    int64_t toUpload = 0;
    int64_t toDownload = 0;
    int64_t uploaded = 0;
    int64_t downloaded = 0;
    int errorCount = 0;
    std::string errorText;
};

// Thread-local, so that the static methods share the counts without passing them along while a run
// on another thread keeps its own.
thread_local SyncRun syncRun;

// The three cells follow the column order of the sheet made in _isolate; detail is empty for a
// file that went through.
void syncRow(ProcessBL& p, const std::string& file, const std::string& action, const std::string& detail) {
    if (std::string e = p.addRow({file, action, detail}); !e.empty()) throw std::runtime_error(e);
}

// Callers pass the number of files the new step will handle, or 0 when it does not work file by
// file.
void syncStep(ProcessBL& p, int64_t subSteps) {
    if (std::string e = ProcessLDAO::nextStepSync(p, subSteps); !e.empty()) throw std::runtime_error(e);
}

void syncSubStep(ProcessBL& p) {
    ++p.subStep;
    if (std::string e = ProcessLDAO::saveSync(p); !e.empty()) throw std::runtime_error(e);
}

// The flag is the name of the mark to filter on. Deleted attachments are left out, so a mark on
// one of them starts no transfer.
std::vector<Attachment> syncMarked(const char* flag) {
    Result<std::vector<Attachment>> found = AttachmentLDAO::getListFilter({{flag, true}, {"deleted", false}});
    if (!found.ok()) throw std::runtime_error(found.error());
    return std::move(found).value();
}

// Both marks cleared and stamped; the record reaches the server with the next synchronisation
// only after an upload.
void syncClearMarks(Attachment& a, bool toSynchronize) {
    a.isToDownload = false;
    a.isToUpload = false;
    SessionService::updateTimeStamp(a, toSynchronize && !a.deleted);
    if (std::string e = AttachmentLDAO::save(a, true, false, false); !e.empty()) throw std::runtime_error(e);
}

}  // namespace

BaseBL SyncAttachment::definition() {
    BaseBL bl;
    bl.isolate = &SyncAttachment::_isolate;
    bl.processType = 2;
    bl.taskCode = kTaskCode;
    bl.taskLabel = [] { return TS::l("1555^Synchronize files with the cloud"); };
    // The order of the labels is the order of the phases in _isolate, where the three syncStep
    // calls separate the four of them.
    bl.steps = [] {
        return std::vector<std::string>{TS::l("1556^check directory"), TS::l("1557^selection"),
                                        TS::l("1558^upload files"), TS::l("1559^download files")};
    };
    return bl;
}

std::string SyncAttachment::_upload(ProcessBL& process, const Attachment& a) {
    (void)process;
    const std::string path = a.path.value_or("");
    const std::optional<std::string> local = AttachmentLDAO::localFileOf(path);
    // The refusal comes back as an ordinary failure text: it is counted and listed like a failed
    // transfer, and the cloud is not called.
    if (!local) return TS::lArgs("3330^The path '{0}' leaves the attachment folder: refused.", {path});
    std::string r = AzureSync::uploadFile(syncRun.companyDir, path, *local, syncRun.dbDir);
    if (r.empty()) ++syncRun.uploaded;
    return r;
}

std::string SyncAttachment::_download(ProcessBL& process, const Attachment& a) {
    (void)process;
    const std::string path = a.path.value_or("");
    const std::optional<std::string> local = AttachmentLDAO::localFileOf(path);
    if (!local) return TS::lArgs("3330^The path '{0}' leaves the attachment folder: refused.", {path});
    std::string r = AzureSync::downloadFile(syncRun.companyDir, path, *local, syncRun.dbDir);
    if (r.empty()) ++syncRun.downloaded;
    return r;
}

// Records the failure before testing the limit. With kMaxErrors at 4, failures one to four return
// false; the fifth raises the count to 5 and ends the process here. After true the caller has to
// return at once, because endSync has already run.
bool SyncAttachment::_stopProcess(ProcessBL& process, const std::string& failure, const std::string& label) {
    if (failure.empty()) return false;
    ++syncRun.errorCount;
    syncRun.errorText += TS::lArgs("1562^{0}: {1}\n", {label, failure});
    if (syncRun.errorCount <= kMaxErrors) return false;
    process.resultSummary =
        TS::lArgs("1563^{0} errors, process stopped\n", {static_cast<int64_t>(syncRun.errorCount)}) + _summary();
    ProcessLDAO::endSync(process, 3);
    return true;
}

// Downloads are listed first although uploads run first. With 5 files to upload, 2 of them
// failing, and none to download, the lines read 0/0 downloaded, 3/5 uploaded, 2 errors, then the
// two failure texts.
std::string SyncAttachment::_summary() {
    std::string s = TS::lArgs("1564^{0}/{1} files downloaded\n", {syncRun.downloaded, syncRun.toDownload}) +
                    TS::lArgs("1565^{0}/{1} files uploaded\n", {syncRun.uploaded, syncRun.toUpload});
    if (syncRun.errorCount >= 1)
        s += TS::lArgs("1566^{0} errors\n", {static_cast<int64_t>(syncRun.errorCount)}) + syncRun.errorText;
    return s;
}

void SyncAttachment::_isolate(IsolateArgs& args) {
    // The environment comes first, since the session read further down depends on it.
    ProcessBL p = BaseBL::getProcessAndRestoreEnvironment(args);
    // A thread that has already made a run would otherwise add to the old counts and reach the
    // error limit early.
    syncRun = SyncRun{};
    Result<NeskaSheet> sheet = NeskaSheet::create(
        {.titles = {"file", "action", "detail"},
         .types = {SheetColumnType::String, SheetColumnType::String, SheetColumnType::String}});
    if (!sheet.ok()) throw std::runtime_error(sheet.error());
    p.sheet = std::move(sheet).value();
    const ApiParam& api = SessionService::apiParam();
    syncRun.companyDir = api.cloudDbAccess ? api.cloudDbAccess->companyCode : std::string();
    // Without cloud access, or with a blank company code, the files go under this fixed directory
    // name.
    if (StringTools::trim(syncRun.companyDir).empty()) syncRun.companyDir = "NESKA_01";
    syncRun.dbDir = api.cloudDbAccess ? api.cloudDbAccess->dbName : std::string();
    ProcessLDAO::startSync(p);
    try {
        if (std::string r = AzureSync::createDirectoryTreeOnCloud(syncRun.companyDir, syncRun.dbDir); !r.empty())
            throw std::runtime_error(r);
        syncStep(p, 0);
        std::vector<Attachment> up = syncMarked("isToUpload");
        std::vector<Attachment> down = syncMarked("isToDownload");
        // Both totals are set before the first transfer, so a summary written after an early stop
        // still shows how much was planned.
        syncRun.toUpload = static_cast<int64_t>(up.size());
        syncRun.toDownload = static_cast<int64_t>(down.size());

        syncStep(p, syncRun.toUpload);
        for (Attachment& a : up) {
            const std::string path = a.path.value_or("");
            const std::string r = _upload(p, a);
            // The row is written before the stop check, so the file that ends the run is also in
            // the sheet.
            syncRow(p, path, "upload", r);
            // Returning here leaves this attachment and the later ones marked, and a later run
            // selects them again.
            if (_stopProcess(p, r, TS::lArgs("1560^uploading {0}", {path}))) return;
            if (r.empty()) syncClearMarks(a, true);
            // Failed files advance the sub-step too, so a full pass ends at the total given to
            // syncStep.
            syncSubStep(p);
        }

        syncStep(p, syncRun.toDownload);
        for (Attachment& a : down) {
            const std::string path = a.path.value_or("");
            const std::string r = _download(p, a);
            // A file the share does not hold is never coming: its mark goes, and its row says so.
            const bool missing = r.find("ResourceNotFound") != std::string::npos;
            syncRow(p, path, "download",
                    missing ? TS::l("3319^Not on the cloud file share: no longer asked for.") + "\n" + r : r);
            // A missing file has a non-empty text as well, so it counts towards the error limit
            // like any other failure.
            if (_stopProcess(p, r, TS::lArgs("1561^downloading {0}", {path}))) return;
            // A failed download stays asked for: the file was never fetched.
            if (r.empty() || missing) syncClearMarks(a, false);
            syncSubStep(p);
        }

        p.resultSummary = _summary();
        if (p.sheet && !p.sheet->data().empty()) {
            // With nothing marked the sheet has no rows and is not saved. Saving comes before
            // endSync, so a failed save still reaches the catch block and the process ends with 3
            // instead of 2.
            if (std::string e = ProcessLDAO::sheetSave(p); !e.empty()) throw std::runtime_error(e);
        }
        ProcessLDAO::endSync(p, 2);
    } catch (const std::exception& e) {
        const std::string text = AzureSync::cleanErrorMessage(e.what());
        LogService::error("SyncAttachment: " + text);
        p.errorMessage = text;
        syncRun.errorText += text;
        // An exception ends the run whatever the count; it is added here so that the summary shows
        // its text beside the files already transferred.
        ++syncRun.errorCount;
        p.resultSummary = _summary();
        ProcessLDAO::endSync(p, 3);
    }
}

}  // namespace neska
