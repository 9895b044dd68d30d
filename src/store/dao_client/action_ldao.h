#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/action.h"
#include "model/om_api/doc.h"
#include "model/om_api/zavivi_outbound_document.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The follow-up actions, and the Peppol follow-up of sent documents: each document handed to
// the access point (or refused for a customer who cannot receive) gets an action of type
// "PEPPOL" whose subject is its status; the document's Peppol fields follow its last one.
//
// Reads answer a Result (a read that cannot run is its error, never "no action"); saves and
// deletes answer "" or the message, the store's error included.
class ActionLDAO {
public:
    // A new unsaved action with fresh ids, its lists sized.
    static Result<Action> create();
    [[nodiscard]] static std::string resize(Action& action);

    static Result<std::optional<Action>> getSync(int64_t id);
    // A found action comes sized.
    static Result<std::optional<Action>> get(int64_t id);
    static Result<std::optional<Action>> getByExternalIdSync(int64_t externalIntId);
    // The local action that an imported one must overwrite: by server id, then by key.
    static Result<std::optional<Action>> getLocalObject(const Action& imported);

    [[nodiscard]] static std::string justSaveSync(Action& action);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<Action>& actions);
    // The rights check, then key, type, subject and status.
    [[nodiscard]] static std::string canSave(const Action& action);
    // Checked, stamped, stored, in a cloud folder marked and exported ("hist"); a Peppol action
    // is also queued for the DBF bridge.
    [[nodiscard]] static std::string save(Action& action, bool callCanSave = true, bool isToSynchronize = true);

    // Another not-deleted action with the same key.
    static Result<std::optional<Action>> getSameKeyObject(const Action& action);
    // Soft delete (first on the server when it has the action); a deleted action is undeleted.
    // For a Peppol action the bridge's queue is then written and the document's Peppol fields
    // fall back to its previous Peppol action.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string delete_(Action& action);
    [[nodiscard]] static std::string cloudDelete(const Action& action);
    [[nodiscard]] static std::string undelete(Action& action);
    [[nodiscard]] static std::string canRecreateOnCloud(const Action& action);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<Action>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    // By actionId (count 0: all).
    static Result<std::vector<Action>> getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
    // Where a page of the list continues: after the action of that key and local id.
    struct ListCursor {
        std::string actionId;
        int64_t id = 0;
    };
    // The list screen: a filter of digits selects that document number, "TODO", "WAIT", "OK"
    // or "KO" (any case) that status, any other text the bodies containing it. By actionId, then
    // local id; with `after` the page starts after that action (offset then counts for nothing),
    // so that a page deep in the list costs no more than the first.
    static Result<std::vector<Action>> getList(int64_t count, const std::string& filter, bool isDeleted,
                                               int64_t offset = 0,
                                               const std::optional<ListCursor>& after = std::nullopt);

    // --- Peppol follow-up ---

    // Records a send: with the access point's answer (outBoundDoc), or with a technical status
    // of the system's own ("not-registered") when nothing was sent. "" or the message.
    [[nodiscard]] static std::string savePeppolSend(Doc& doc,
                                                    const std::optional<ZaviviOutboundDocument>& outBoundDoc = std::nullopt,
                                      const std::string& technicalStatus = "");
    // Asks the access point for the state of the document's last sending and records a change.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string updatePeppolStatus(Doc& doc);
    // The not-deleted Peppol action of the document with the highest local id; none when none.
    static Result<std::optional<Action>> getLastPeppolActionByDocSync(const Doc& doc);
    // "technical", or "technical/business" when business is not empty.
    static std::string getStatuses(const std::string& technicalStatus, const std::string& businessStatus);

    // The DBF bridge's queue of stored Peppol actions and its hand-over; the bridge installs
    // them when the library loads (it sits above this folder). Unset: nothing is queued.
    struct DbfBridge {
        std::function<std::string(const Action& action)> queue;
        std::function<std::string()> writeAll;
    };
    static void setDbfBridge(DbfBridge bridge);

private:
    [[nodiscard]] static std::string _checkStatusAndSave(Doc& doc, Action& action,
                                           const std::optional<ZaviviOutboundDocument>& outBoundDoc,
                                           const std::string& technicalStatus);
    static std::string _getErrorMessage(const std::optional<std::vector<ZaviviError>>& errors);
};

}  // namespace neska
