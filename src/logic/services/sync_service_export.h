#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/om_api/doc_rows_payments.h"
#include "model/om_client/synchronization.h"

namespace neska {

struct ApiParam;
struct TableToImport;

struct ExportAllOptions {
    bool isForce = false;           // also when automatic export is off; documents included
    bool isTransaction = false;     // documents posted in one server transaction
    std::vector<std::string> only;  // server codes of the tables to take; empty: all
    std::string startApiName;       // the server code of the table shown first in the run
};

// The export half of the synchronisation of a cloud folder: sends the records marked for export,
// table by table with the documents last, in a background worker per run that ends with an
// import of the frequent tables.
class SyncServiceExport {
public:
    // None outside a cloud folder or when refused (reason in the import's lastSyncMessage).
    // Otherwise the run as its worker starts it (status 0), or the answer of the import that
    // replaces a run with nothing to send.
    static std::optional<Synchronization> exportAll(const ExportAllOptions& options = {});
    // The common call: after a save of a record of the table with that server code.
    static std::optional<Synchronization> exportAll(const std::string& startApiName);
    static std::optional<Synchronization> exportAllForce();

    // Export requests made in a cloud folder on this thread, and the start table of the last one,
    // so that the callers' tests can see that an export was asked for.
    static int64_t requestCount();
    static std::string lastStartApiName();

private:
    // Refusals of a running export or import schedule a retry of the same request. The first
    // form reads whether automatic export is off; the second is told.
    static bool _isSyncAllowed(const ExportAllOptions& options, const std::vector<TableToImport>& list);
    static bool _isSyncAllowed(const ExportAllOptions& options, const std::vector<TableToImport>& list,
                               bool exportDisabled);
    // Adds the table's entry when its option is on, it has records and `only` takes it.
    static void _addToSync(Synchronization& run, const std::string& code, bool option, int64_t count,
                           const std::vector<std::string>& only);
    // The steps in their fixed order, each table's failure kept on its entry without stopping
    // the later ones, then the closing import. Never fails: the outcome is in the run records.
    static void _exportFromIsolate(const ApiParam& apiParam, bool isTransaction, std::vector<TableToImport>& list,
                                   Synchronization& run, const std::atomic<bool>* cancelled = nullptr);
public:
    // "" when every document went without error, else the first error.
    [[nodiscard]] static std::string _exportDocuments(const ApiParam& apiParam, Synchronization& run,
                                                      bool isTransaction, bool fix);

    // Failed and the first record error; none is failed with an empty text.
    template <typename R>
    static std::pair<bool, std::string> _getError(const std::optional<std::vector<R>>& list) {
        if (!list) return {true, ""};
        for (const R& record : *list) {
            const std::string& error = errorOf(record);
            if (!error.empty()) return {true, error};
        }
        return {false, ""};
    }

    // The export timer (over the installed TimerHost).
    static void initTimerExport();
    static void disableTimerExport();
    static void _timerExportAll();
    static bool hasTimerExport();
    // Whether a retry is waiting, and with what.
    static std::optional<ExportAllOptions> pendingRetry();

    // Cancels the pending retry, stops every running export worker and waits for their end.
    static void cancelRunning();

    static void resetForTest();

private:
    template <typename R>
    static const std::string& errorOf(const R& record) {
        return record.synchronizeError;
    }
    static const std::string& errorOf(const DocRowsPayments& d) { return d.doc.synchronizeError; }
};

}  // namespace neska
