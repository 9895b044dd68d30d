/*
 * Runs a job either on a background thread or directly on the caller's, and keeps its process
 * record up to date. A run creates the record, passes it to the job in the argument map and
 * surrounds the job with a heartbeat. The job fetches its record through
 * getProcessAndRestoreEnvironment, which also sets up a worker's environment. Afterwards settleRun
 * reads the stored record again and closes it if the job threw or left it unfinished.
 */
#include "logic/business_logic/base_bl.h"

#include <atomic>
#include <stdexcept>
#include <utility>

#include "store/dao_client/process_ldao.h"
#include "logic/services/heartbeat.h"
#include "base/services/background_worker.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"
#include "base/tools/stack_trace.h"

namespace neska {

namespace {

// Shared by the runs of the whole program and atomic, because job threads can read it while
// another thread sets it.
std::atomic<int64_t> heartbeatMs{BaseBL::kHeartbeatInterval.count()};

constexpr const char* kNoFinalStatus = "the job ended without a final status";

// Writes the outcome the job could not write itself: its exception, or a return that left the
// run looking unfinished. Runs on the job's thread, after the heartbeat has stopped.
void settleRun(const IsolateArgs& env, int64_t processId, const std::string& error, const std::string& trace) {
    const std::string who = "process " + std::to_string(processId);
    // The store has to be open on this thread before the record can be read.
    if (!SqliteService::isOpen()) {
        // The entry failed before it restored its environment: this thread has no folder yet.
        const std::string e = IsolateTools::restoreEnvironmentFromArgs(env);
        if (!e.empty()) {
            LogService::error("Cannot record the end of " + who + ":\n" + e + (error.empty() ? "" : "\n" + error));
            return;
        }
    }
    auto stored = ProcessLDAO::getSync(processId);
    if (!stored.ok() || !stored.value()) {
        LogService::error("Cannot record the end of " + who + ": " +
                          (stored.ok() ? std::string("the record is missing") : stored.error()) +
                          (error.empty() ? "" : "\n" + error));
        return;
    }
    // Works on the stored record, so the summary the job had saved is kept and the error is added
    // to it.
    ProcessBL process = *stored.value();
    if (!error.empty()) {
        // The trace goes only into errorMessage; the summary gets the error text alone.
        process.errorMessage = error + "\n" + trace;
        process.resultSummary += "\n" + error;
        LogService::exception("Job " + process.taskCode + " failed: " + error, trace);
    } else if (process.status == 0 || process.status == 1) {
        process.errorMessage = kNoFinalStatus;
        process.resultSummary += std::string("\n") + kNoFinalStatus;
        LogService::error("Job " + process.taskCode + ": " + kNoFinalStatus);
    } else {
        return;
    }
    ProcessLDAO::endSync(process, 3);
}

// The edge of every job: nothing the entry throws goes further, and the run always ends final.
void runJob(const std::function<void(IsolateArgs&)>& isolate, IsolateArgs& args, const IsolateArgs& env,
            int64_t processId) {
    std::string error;
    std::string trace;
    {
        // The inner block ends the heartbeat's life before settleRun, so no touch of the record
        // can run beside its final write.
        Heartbeat heartbeat(
            env, [] { return BaseBL::heartbeatInterval(); }, [processId] { return ProcessLDAO::touchSync(processId); },
            "process " + std::to_string(processId));
        try {
            isolate(args);
        } catch (const std::exception& e) {
            error = e.what();
            // An empty text would look like success to settleRun, so an exception without a
            // message gets one.
            if (error.empty()) error = "exception without a message";
            trace = currentStackTrace();
        } catch (...) {
            error = "unknown exception";
            trace = currentStackTrace();
        }
    }
    settleRun(env, processId, error, trace);
}

}  // namespace

// With inIsolate the job is started in the background and the record returned is the one just
// created, not the outcome. Without it the call lasts until the job has ended and returns the
// record as stored then.
ProcessBL BaseBL::run(IsolateArgs args, bool inIsolate) const {
    ProcessBL process = ProcessLDAO::create(processType, steps ? steps() : std::vector<std::string>{}, taskCode);
    LogService::infoSuperTitle("Start " + std::to_string(processType) + " " + taskCode + ": " +
                               (taskLabel ? taskLabel() : std::string()));

    // The record already exists at this point, so a job that lacks one of its functions still
    // leaves a failed run behind, with both messages if both are missing.
    std::string errorMessage;
    if (!isolate) errorMessage = "isolate is not defined as a function of the argument map\n";
    if (!taskLabel) errorMessage += "taskLabel is not defined\n";
    if (!errorMessage.empty()) {
        LogService::error(errorMessage);
        process.errorMessage = errorMessage;
        ProcessLDAO::endSync(process, 3);
        return process;
    }

    // What the run's own bookkeeping (heartbeat, settling) needs, free of the caller's keys.
    IsolateArgs env = IsolateTools::createArgsFromEnvironment();
    if (inIsolate) {
        IsolateTools::createArgsFromEnvironment(args);
        args["process"] = process;
        const int64_t processId = process.id;
        // The closure owns copies of the function, the arguments and the environment, because this
        // object and the caller's variables may be gone when the job runs.
        BackgroundWorker::start(taskCode, [isolate = isolate, args = std::move(args), env = std::move(env),
                                           processId]() mutable {
            runJob(isolate, args, env, processId);
            // Closed only after runJob, since settling the run still needs the store.
            SqliteService::close();
            SyncAndStoreService::close();
        });
        return process;
    }

    // Tells getProcessAndRestoreEnvironment to leave the environment alone, as the job runs in the
    // caller's own.
    args["inIsolate"] = false;
    args["process"] = process;
    runJob(isolate, args, env, process.id);
    // The job changes its own copy of the record, so the outcome has to be read from the store.
    auto stored = ProcessLDAO::getSync(process.id);
    if (stored.ok() && stored.value()) return *stored.value();
    LogService::error("Process " + std::to_string(process.id) + " cannot be read back: " +
                      (stored.ok() ? std::string("the record is missing") : stored.error()));
    return process;
}

ProcessBL BaseBL::getProcessAndRestoreEnvironment(const IsolateArgs& args) {
    // A map without the flag is treated as a worker's; only an explicit false skips the restoring.
    bool inIsolate = true;
    if (auto it = args.find("inIsolate"); it != args.end() && it->second.has_value()) {
        const bool* flag = std::any_cast<bool>(&it->second);
        if (!flag) throw std::runtime_error("type error in the worker's environment: \"inIsolate\" is not a bool");
        inIsolate = *flag;
    }
    if (inIsolate) {
        const std::string error = IsolateTools::restoreEnvironmentFromArgs(args);
        SessionService::setInProcessWorker(true);
        // A job without its folder would report nothing: stop it here, so its run ends failed.
        if (!error.empty()) throw std::runtime_error("Cannot restore the environment in the worker:\n" + error);
    }
    auto it = args.find("process");
    // The pointer form of any_cast gives null for a value of another type, so a missing and a
    // wrong entry end in the same error.
    const ProcessBL* process = it == args.end() ? nullptr : std::any_cast<ProcessBL>(&it->second);
    if (!process) throw std::runtime_error("the argument map holds no process record under \"process\"");
    return *process;
}

// Closes the run with 5 instead of the 3 used for failures, so the job must return afterwards
// without closing it again.
void BaseBL::noData(ProcessBL& process) {
    process.resultSummary = TS::l("1484^no data");
    ProcessLDAO::endSync(process, 5);
}

bool BaseBL::isInProcessWorker() { return SessionService::isInProcessWorker(); }

std::chrono::milliseconds BaseBL::heartbeatInterval() { return std::chrono::milliseconds(heartbeatMs.load()); }

void BaseBL::setHeartbeatIntervalForTest(std::chrono::milliseconds interval) { heartbeatMs = interval.count(); }

}  // namespace neska
