// A helper program of the export tests: opens the folder "acme" of the sandbox it inherits from
// its parent test and posts what is marked for export of one table to the test server, which
// kills it once the server has stored the post.
//   post_export_child <base address> <folder token> <"jnl" | "docrowpay">
// Exit 0: the post was answered; 1: it failed; 2: bad arguments; 3: the folder did not open.

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/wiring/app_hooks.h"
#include "base/services/session_service.h"
#include "store/dao/doc_rows_payments_dao.h"
#include "store/dao/journal_dao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"

int main(int argc, char** argv) {
    using namespace neska;
    if (argc != 4) return 2;
    AppHooks::install();
    CloudDbAccess access;
    access.dbType = "logistics";
    access.dbName = "acme";
    access.prefixId = "AC";
    access.dbToken = argv[2];
    SessionService::setCloudDbAccess(access);
    SessionService::setDbReady(false);
    if (!SqliteService::open("acme")) return 3;
    // The engine of the parent test's run, as a worker of the folder opens it.
    if (const char* engine = std::getenv("NESKA_TEST_ENGINE"); engine && std::string(engine) == "objectdb") {
        SessionService::setSqlite(false);
        try {
            SyncAndStoreService::open("acme");
        } catch (const std::exception&) {
            return 3;
        }
    }
    SessionService::setBaseUrl(argv[1]);

    Synchronization run;
    run.type = 1;
    if (!SynchronizationLDAO::startSync(run).empty()) return 1;
    const std::string code = argv[3];
    bool answered = false;
    if (code == "jnl") {
        Result<std::vector<Journal>> marked = JournalLDAO::getToSynchronize();
        answered = marked.ok() && JournalDAO::postList(SessionService::apiParam(), false, marked.value(), run);
    } else if (code == "docrowpay") {
        Result<std::vector<Doc>> marked = DocLDAO::getToSynchronize();
        if (!marked.ok()) return 1;
        Result<std::vector<DocRowsPayments>> docs = DocRowsPaymentsDAO::withChildren(marked.value());
        answered = docs.ok() && DocRowsPaymentsDAO::postList(SessionService::apiParam(), false, false,
                                                             docs.value(), run);
    } else {
        return 2;
    }
    SqliteService::close();
    SyncAndStoreService::close();
    return answered ? 0 : 1;
}
