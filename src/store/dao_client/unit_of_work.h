#pragma once

#include <functional>
#include <string>

namespace neska {

// One unit of work of the local data access: a save that spans tables (a document with its
// rows, payments and stock) is one transaction on the folder's connections of this thread, and
// what the saves start outside the database (the export) starts only after its commit.
//
//   std::string error = UnitOfWork::run([&]() -> std::string {
//       if (auto e = DocLDAO::save(doc); !e.empty()) return e;
//       return DocRowLDAO::save(row);
//   });
//
// A save outside any unit is its own transaction and starts its export after it.
//
// Once the unit has committed, the tables and ids it wrote are announced once, as one set, to
// the subscribers of the ChangeFeed (store/services/change_feed.h; the window thread's through
// WindowChanges); nothing of a rolled-back unit, or of a run repeated after a lock, is.
class UnitOfWork {
public:
    // Runs work in one transaction on both connections of the open folder (the main database
    // and the local one; SqliteService::runInFolderTransaction) and answers "" when work
    // answered "" and both committed. A failure text
    // or an exception of work rolls both back and is the answer: nothing of the work stays, and
    // none of the exports it asked for starts. A run inside another one joins it: the outer run
    // decides. Like SqliteService::runInTransaction, work runs again when it met a lock, so it
    // must be safe to repeat. On the object-database engine (SessionService::isSqlite false) the
    // unit is one write transaction of the thread's object database, which the writes of the
    // thread join and its reads read through; a full map re-runs the work once it has grown.
    [[nodiscard]] static std::string run(const std::function<std::string()>& work);

    // Whether a transaction is open on this thread: a unit of work or a store's own.
    static bool isOpen();

    // The export run starting from the table with that server code: at once outside a
    // transaction, else once per table after the commit, in the order first asked; never after
    // a rollback.
    static void requestExport(const std::string& serverTable);

    // While one lives on this thread, the export runs asked (after their commits) wait and start
    // once each, in the order first asked, when the outermost one ends: a job that commits many
    // small units starts one export, not one per unit.
    class ExportsAtEnd {
    public:
        ExportsAtEnd();
        ~ExportsAtEnd();
        ExportsAtEnd(const ExportsAtEnd&) = delete;
        ExportsAtEnd& operator=(const ExportsAtEnd&) = delete;
    };

    // The export run itself belongs to the synchronisation, above this layer: it installs its
    // starter at start-up. Without one, a request is dropped. Answers the starter it replaces (a
    // caller that sets its own for a while puts that one back).
    static std::function<void(const std::string& serverTable)> setExportStarter(
        std::function<void(const std::string& serverTable)> starter);
};

}  // namespace neska
