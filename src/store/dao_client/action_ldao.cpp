/*
 * Keeps the follow-up actions in the local store and drives those that track a document sent to
 * Peppol. Ordinary reads and writes go through ActionOps, the binding to the shared TableLDAO
 * code. For Peppol, savePeppolSend makes an action and updatePeppolStatus asks the access point
 * again; both end in _checkStatusAndSave, which derives the status, saves the action and only then
 * updates the document. Functions that return a string answer an empty one for success and a
 * message otherwise. Saving or deleting a Peppol action also calls the DBF bridge when one is set.
 */
#include "store/dao_client/action_ldao.h"

#include <type_traits>

#include "base/services/date_tools.h"
#include "base/services/folder_hooks.h"
#include "base/services/network_guard.h"
#include "base/services/toast.h"
#include "base/tools/numeric_tools.h"
#include "model/dictionary/tables/dic_action.h"
#include "model/services/maps.h"
#include "store/dao/action_dao.h"
#include "store/dao_client/access_point_hooks.h"
#include "store/dao_client/action_type_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_extend/doc_x_dao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/action_idao.h"

namespace neska {

namespace {

bool isPeppolAction(const Action& action) { return action.actionTypeId == Action::kPeppolActionType; }

// Up to this many actions named by the body's text index are read by id; a text more of them
// hold fills a page soon in the list's own order.
constexpr int64_t kActionFewMatches = 2000;

// The store with its text index in reach.
struct ActionSearchSDAO : ActionSDAO {
    using ActionSDAO::textIndexCondition;
    using ActionSDAO::textIndexMatches;
};

// One bridge for the whole process. Its functions are empty until setDbfBridge is called, so each
// use tests the function first.
ActionLDAO::DbfBridge& actionDbfBridge() {
    static ActionLDAO::DbfBridge bridge;
    return bridge;
}

// The template gets this struct as its own parameter, so a static function defined here can stand
// in for the common one of the same name.
struct ActionOps : TableLDAO<ActionOps, Action, ActionSDAO, ActionIDAO> {
    static constexpr const char* kClassName = "ActionLDAO";
    static constexpr const char* kCollection = "actions";

    // Reads at most one action, the first in the given order; no match is an empty optional, while
    // a failed read is an error.
    static Result<std::optional<Action>> firstOf(const char* operation, const SqlFilterMap& filters,
                                                 std::vector<SqlSortProperty> sort = {}) {
        return read(operation, [&](const auto& s) -> Result<std::optional<Action>> {
            Result<std::vector<Action>> found =
                s.getListFilterSync({.count = 1, .filters = filters, .sortProperties = std::move(sort)});
            if (!found.ok()) return failure(found.error());
            if (found->empty()) return std::nullopt;
            return std::move(found->front());
        });
    }

    static Result<std::optional<Action>> getLocalByKey(const Action& imported) {
        // Without this test an imported action that has no key could be matched to a local one
        // that has none either.
        if (imported.actionId.empty()) return std::optional<Action>();
        return read("getLocalObject", [&](const auto& s) { return s.getByKeySync(imported.actionId); });
    }
    static std::vector<SqlSortProperty> fixedSort() { return {BaseLDAO::sqlSortAsc("actionId")}; }
    static std::string canSave(const Action& action) {
        // The user's right is tested before the fields, so someone who may not save gets that
        // message first. After that the first missing field is the one reported.
        if (std::string m = RightService::canSaveObj(action); !m.empty()) return m;
        if (action.actionId.empty()) return "actionId is mandatory";
        if (action.actionTypeId.empty()) return TS::l("1124^type is mandatory");
        if (action.subject.empty()) return TS::l("1125^subject is mandatory");
        if (action.status.empty()) return TS::l("1126^status is mandatory");
        return "";
    }
    static std::string save(Action& action, bool callCanSave, bool isToSynchronize) {
        // The qualified name is needed: a plain save would call this function again without end.
        if (std::string m = TableLDAO::save(action, callCanSave, isToSynchronize); !m.empty()) return m;
        // Reached only once the common save has succeeded. The bridge's message then becomes the
        // result, so a non-empty answer does not prove that nothing was stored.
        if (isPeppolAction(action) && actionDbfBridge().queue) return actionDbfBridge().queue(action);
        return "";
    }
    static std::string sameKeyMessage(const Action& action) {
        return TS::lArgs("1130^Another Action with the same key '{0}' already exists", {action.actionId});
    }
    static std::optional<std::vector<Action>> serverGetList(const std::string& where) {
        return ActionDAO::getList(SessionService::apiParam(), where);
    }
    static std::string sameKeyLines(const std::string& text, const Action& local, const Action& server) {
        return AttachmentLDAO::_add(text, local.actionId, server.actionId, "actionId/histid");
    }
    static std::string serverName(const Action& server) { return server.actionId; }
    static std::string sameKeyOnServerMessage(const std::string& inner) {
        return TS::lArgs("1129^Another action with the same key already exists on the server.\n{0}", {inner});
    }
    static void serverDeleteOne(const Action& action) { ActionDAO::deleteOne(action); }

    // The same test as the common one, with this table's own inner text.
    static std::string canRecreateOnCloud(const Action& record) {
        NetworkGuard::enter("ActionLDAO", "canRecreateOnCloud");
        // An empty answer means the record may be recreated. With a local-only database there is
        // no server record to clash with.
        if (SessionService::isDbLocalOnly()) return "";
        if (SessionService::isDbDbf()) return TS::l("1118^Cannot undelete in DBF mode");
        // Any one shared identifier is enough to match, the local sqlid, the uuid or a key. The
        // text of serverWhereKeys follows after a bare space, so it has to bring its own joining
        // operator.
        const std::string where = "[sqlid] = " + std::to_string(record.externalIntId) +
                                  " OR [uuid] = " + serverTextLiteral(record.sysUId) + " " + serverWhereKeys(record);
        try {
            std::optional<std::vector<Action>> found = serverGetList(where);
            if (!found || found->empty()) return "";
            const Action& server = found->front();
            std::string list;
            list = AttachmentLDAO::_add(list, std::to_string(record.externalIntId),
                                        std::to_string(server.externalIntId), "externalIntId/sqlid");
            list = AttachmentLDAO::_add(list, record.sysUId, server.sysUId, "sysUID/uuid");
            list = sameKeyLines(list, record, server);
            // Two messages are nested: the inner one names the server's action and lists the
            // identifiers, the outer one says that the key is taken.
            const std::string inner =
                TS::lArgs("1128^{0} has the same unique identifier(s):\n{1}", {serverName(server), list});
            return sameKeyOnServerMessage(inner);
        } catch (const std::exception& e) {
            // A server request that throws counts as a refusal, with the exception's text as the
            // reason.
            return e.what();
        }
    }
};

void actionToast(const std::string& text) {
    // A worker running in the process shows no toast; the text is dropped there.
    if (!SessionService::isInProcessWorker()) Toast::show(text);
}

// The company setting of that name, for a booking company when it has one.
std::string actionCompanyKey(const std::string& name, const std::string& bookingCompany) {
    // With the name "X", a blank booking company gives "COMPANY_X" and " B1 " gives
    // "B1_COMPANY_X". Trimming first keeps a company of spaces only from producing a prefix.
    const std::string prefix = StringTools::trim(bookingCompany);
    return prefix.empty() ? "COMPANY_" + name : prefix + "_COMPANY_" + name;
}

std::string actionNowText() { return DateTools::ddMMyyHHmm(DateTime::now()); }

}  // namespace

void ActionLDAO::setDbfBridge(DbfBridge bridge) { actionDbfBridge() = std::move(bridge); }

Result<Action> ActionLDAO::create() {
    Result<Action> made = ActionOps::createBase();
    if (!made.ok()) return made;
    Action action = std::move(made).value();
    Result<std::string> id = ActionOps::drawId();
    if (!id.ok()) return failure(id.error());
    action.actionId = std::move(id).value();
    // Runs last, so the drawn key goes through the dictionary as well.
    if (std::string e = resize(action); !e.empty()) return failure(e);
    return action;
}

std::string ActionLDAO::resize(Action& action) { return DicAction().resize(action, {}); }

Result<std::optional<Action>> ActionLDAO::getSync(int64_t id) { return ActionOps::getSync(id); }
Result<std::optional<Action>> ActionLDAO::get(int64_t id) {
    Result<std::optional<Action>> found = ActionOps::getSync(id);
    // An error and "not found" both go back unchanged; only a real action is resized.
    if (!found.ok() || !found.value()) return found;
    // Works on the action held inside found, so the same object is returned below. This is what
    // get adds to getSync.
    if (std::string e = resize(*found.value()); !e.empty()) return failure(e);
    return found;
}
Result<std::optional<Action>> ActionLDAO::getByExternalIdSync(int64_t externalIntId) {
    return ActionOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<Action>> ActionLDAO::getLocalObject(const Action& imported) {
    return ActionOps::getLocalObject(imported);
}

std::string ActionLDAO::justSaveSync(Action& action) { return ActionOps::justSaveSync(action); }
std::string ActionLDAO::justSaveAllSync(std::vector<Action>& actions) { return ActionOps::justSaveAllSync(actions); }
std::string ActionLDAO::canSave(const Action& action) { return ActionOps::canSave(action); }
std::string ActionLDAO::save(Action& action, bool callCanSave, bool isToSynchronize) {
    return ActionOps::save(action, callCanSave, isToSynchronize);
}

Result<std::optional<Action>> ActionLDAO::getSameKeyObject(const Action& action) {
    return ActionOps::getSameKeyObject(action);
}

std::string ActionLDAO::delete_(Action& action) {
    // Noted before the common delete, which receives the action by reference and may set the flag.
    const bool wasDeleted = action.deleted;
    if (std::string m = ActionOps::delete_(action); !m.empty()) return m;
    // An action that was deleted already had its follow-up done, so repeating the call does not
    // touch the bridge or the document again.
    if (wasDeleted || !isPeppolAction(action)) return "";
    if (actionDbfBridge().writeAll) {
        if (std::string m = actionDbfBridge().writeAll(); !m.empty()) return m;
    }
    // An action tied to no document has no status to bring up to date.
    if (action.docJournalId.empty() || action.docNumber <= 0) return "";
    Result<std::optional<Doc>> doc = DocLDAO::getByJournalIdNumberSync(action.docJournalId, action.docNumber);
    if (!doc.ok()) return doc.error();
    if (!doc.value()) {
        // The action is deleted by now, so a missing document is only logged and the call still
        // succeeds.
        LogService::warning("ActionLDAO.delete - document " + action.docJournalId + "-" +
                            std::to_string(action.docNumber) + " not found");
        return "";
    }
    // No action is passed along, unlike in _checkStatusAndSave, which hands over the one it has
    // just saved.
    return DocXDAO::updatePeppolStatusFromAction(*doc.value(), std::nullopt, true);
}

std::string ActionLDAO::cloudDelete(const Action& action) { return ActionOps::cloudDelete(action); }
std::string ActionLDAO::undelete(Action& action) { return ActionOps::undelete(action); }
std::string ActionLDAO::canRecreateOnCloud(const Action& action) { return ActionOps::canRecreateOnCloud(action); }

Result<int64_t> ActionLDAO::countAll() { return ActionOps::countAll(); }
Result<int64_t> ActionLDAO::countToSynchronize() { return ActionOps::countToSynchronize(); }
Result<std::vector<Action>> ActionLDAO::getToSynchronize() { return ActionOps::getToSynchronize(); }
Result<int64_t> ActionLDAO::getLastExternalIntId() { return ActionOps::getLastExternalIntId(); }

Result<std::vector<Action>> ActionLDAO::getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset) {
    return ActionOps::list("getListFilter", [&](const auto& s) {
        return s.getListFilterSync({.count = count,
                                    .filters = filters,
                                    .listSearchProperties = {"body", "subject", "status"},
                                    .offset = offset,
                                    .search = "",
                                    .sortProperties = ActionOps::fixedSort()});
    });
}
Result<int64_t> ActionLDAO::getCountFilter(const SqlFilterMap& filters) { return ActionOps::getCountFilter(filters); }

Result<std::vector<Action>> ActionLDAO::getList(int64_t count, const std::string& filter, bool isDeleted,
                                                int64_t offset, const std::optional<ListCursor>& after) {
    SqlFilterMap filters{{"deleted", isDeleted}};
    if (!filter.empty()) {
        const std::string upper = StringTools::toUpper(filter);
        // The form of the text decides what is searched: "2024" looks for document number 2024,
        // "ok" for the status OK in either case, and "okay" for that text in the body.
        if (StringTools::isOnlyDigits(filter)) {
            // Digits that parseInt cannot turn into a number search for document number 0.
            filters.set("docNumber", NumericTools::parseInt(filter).value_or(0));
        } else if (upper == "TODO" || upper == "WAIT" || upper == "OK" || upper == "KO") {
            filters.set("status", upper);
        } else {
            filters.set("body?", filter);
            // A text few bodies hold: only the actions the text index names are read (the test
            // on the body still decides on them).
            Result<std::optional<std::vector<int64_t>>> few =
                ActionOps::guarded<std::optional<std::vector<int64_t>>>(
                    "getList", [&](const auto& store) -> Result<std::optional<std::vector<int64_t>>> {
                    // The object store keeps no text index: its body test reads every action.
                    if constexpr (!std::is_same_v<std::decay_t<decltype(store)>, ActionSDAO>) {
                        // Here nullopt means "do not narrow by id", not "nothing found"; the body
                        // filter then works alone.
                        return std::nullopt;
                    } else {
                        // A separate object is made because ActionSearchSDAO is the type that
                        // opens the two text index functions to this code.
                        const ActionSearchSDAO s;
                        if (!s.textIndexCondition(filter, {"body"})) return std::nullopt;
                        // Asking for one more than the limit tells a full answer from one that is
                        // too long: 2000 ids are used, 2001 mean that there are too many.
                        Result<std::vector<int64_t>> matches = s.textIndexMatches(filter, kActionFewMatches + 1);
                        // A failed index read is treated like too many matches, since the index
                        // only speeds things up and the list can be read without it.
                        if (!matches.ok() || static_cast<int64_t>(matches->size()) > kActionFewMatches)
                            return std::nullopt;
                        return std::move(matches).value();
                    }
                });
            if (!few.ok()) return failure(few.error());
            if (few.value()) {
                // The index answered and named no action, so no list needs to be read. This
                // differs from nullopt, after which the list is still read.
                if (few.value()->empty()) return std::vector<Action>{};
                // Added beside the body filter, not in its place: an action has to pass both.
                filters.set("id", std::vector<DynValue>(few.value()->begin(), few.value()->end()));
            }
        }
    }
    // The id orders the actions of one key (a key deleted twice), so that none is skipped.
    const std::vector<SqlSortProperty> sort{BaseLDAO::sqlSortAsc("actionId"), BaseLDAO::sqlSortAsc("id")};
    // The offset counts only here; with a cursor, the position comes from the cursor alone.
    if (!after) {
        return ActionOps::list("getList", [&](const auto& s) {
            return s.getListFilterSync({.count = count, .filters = filters, .offset = offset, .sortProperties = sort});
        });
    }
    // After the cursor: the rest of its key, then the keys above it, each on the key's index.
    SqlFilterMap sameKey = filters;
    // For a cursor at key "A5" and id 12, this read gives the actions of "A5" with an id above 12,
    // and the second one those with a key above "A5". Joined in that order they keep the sort by
    // key, then id.
    sameKey.set("actionId", after->actionId);
    sameKey.set("id>", after->id);
    Result<std::vector<Action>> page = ActionOps::list("getList", [&](const auto& s) {
        return s.getListFilterSync({.count = count, .filters = sameKey, .sortProperties = sort});
    });
    // A count of 0 asks for everything, so it never ends here and goes on to the higher keys.
    if (!page.ok() || (count > 0 && static_cast<int64_t>(page->size()) >= count)) return page;
    // Starts again from the common filters, because sameKey would still demand the cursor's own
    // key.
    SqlFilterMap above = filters;
    above.set("actionId>", after->actionId);
    // If 50 are wanted and 3 were found, 47 are left. It cannot fall to 0 for a limited page,
    // since a full one has returned above; that matters, as 0 would read all the rest.
    const int64_t left = count > 0 ? count - static_cast<int64_t>(page->size()) : 0;
    Result<std::vector<Action>> rest = ActionOps::list("getList", [&](const auto& s) {
        return s.getListFilterSync({.count = left, .filters = above, .sortProperties = sort});
    });
    if (!rest.ok()) return rest;
    for (Action& a : rest.value()) page->push_back(std::move(a));
    return page;
}

// --- Peppol follow-up ---

std::string ActionLDAO::getStatuses(const std::string& technicalStatus, const std::string& businessStatus) {
    // Both the stored subject and the comparison in updatePeppolStatus come from here. If only one
    // of them were built differently, an unchanged status would look new.
    return Action::peppolSubject(technicalStatus, businessStatus);
}

Result<std::optional<Action>> ActionLDAO::getLastPeppolActionByDocSync(const Doc& doc) {
    return DocXDAO::lastPeppolAction(doc);
}

std::string ActionLDAO::savePeppolSend(Doc& doc, const std::optional<ZaviviOutboundDocument>& outBoundDoc,
                                       const std::string& technicalStatus) {
    // The caller brings either the access point's document, which must have an id, or a technical
    // status when there is no such document.
    if (outBoundDoc && outBoundDoc->id.empty()) return TS::l("1131^Peppol id is empty");
    if (!outBoundDoc && technicalStatus.empty()) return TS::l("3049^Peppol technical status is empty");

    if (outBoundDoc) {
        // The document's id is stored as the action's sysUId, so this finds a live action that
        // already stands for the same sending. Either outcome below refuses a second one; only the
        // message and the log level differ.
        Result<std::optional<Action>> existing =
            ActionOps::firstOf("savePeppolSend", {{"sysUId", outBoundDoc->id}, {"deleted", false}});
        if (!existing.ok()) return existing.error();
        if (const std::optional<Action>& other = existing.value()) {
            if (other->docJournalId == doc.journalId && other->docNumber == doc.number) {
                const std::string m = TS::lArgs(
                    "1134^ActionLDAO.savePeppolSend({0}-{1}):\nan action already exists with the same sysUId '{2}' for "
                    "this document",
                    {doc.journalId, doc.number, outBoundDoc->id});
                LogService::warning(m);
                return m;
            }
            const std::string m = TS::lArgs(
                "1133^Sending {0}-{1} to Peppol error:\nthe action '{2}' is already linked to another document: {3}-{4}",
                {doc.journalId, doc.number, outBoundDoc->id, other->docJournalId, other->docNumber});
            LogService::error(m);
            return m;
        }
    }

    Result<Action> made = create();
    if (!made.ok()) return made.error();
    Action action = std::move(made).value();
    const std::optional<DateTime> createdAt =
        outBoundDoc && outBoundDoc->attributes ? outBoundDoc->attributes->createdAt : std::nullopt;
    action.startDate = createdAt ? *createdAt : DateTime::now();
    // Taken from startDate, so that has to be set first.
    action.startTime = DateTools::HHmmss(action.startDate);
    // This id is what updatePeppolStatus later sends to the access point to ask for the document.
    // Without an outbound document the action gets an id from the session instead.
    action.sysUId = outBoundDoc ? outBoundDoc->id : SessionService::sysUId();
    action.docJournalId = doc.journalId;
    action.docNumber = doc.number;
    Result<ActionType> type = ActionTypeLDAO::getPeppolActionType();
    // Returning here leaves nothing behind, because the new action has not been saved yet.
    if (!type.ok()) return type.error();
    action.actionTypeId = type->code;
    if (outBoundDoc) {
        action.body = TS::lArgs("1132^[{0}] sending {1}-{2} status: {3}\n  => id: '{4}'\n",
                                {actionNowText(), doc.journalId, doc.number,
                                 getStatuses(outBoundDoc->technicalStatus(), outBoundDoc->businessStatus()),
                                 outBoundDoc->id});
    }
    return _checkStatusAndSave(doc, action, outBoundDoc, technicalStatus);
}

std::string ActionLDAO::_checkStatusAndSave(Doc& doc, Action& action,
                                            const std::optional<ZaviviOutboundDocument>& outBoundDoc,
                                            const std::string& technicalStatus) {
    // The outbound document's statuses take precedence; the technicalStatus argument counts only
    // when there is no document.
    const std::string technical = outBoundDoc ? outBoundDoc->technicalStatus() : technicalStatus;
    const std::string business = outBoundDoc ? outBoundDoc->businessStatus() : std::string();
    action.subject = getStatuses(technical, business);
    std::string body = action.body.value_or("");
    if (outBoundDoc && outBoundDoc->attributes) {
        body += TS::lArgs("1143^  => transmission id: '{0}'\n", {outBoundDoc->attributes->transmissionId});
    }
    // The order matters: a status still to be checked gives WAIT and leaves closeDate alone, a
    // rejected one gives KO, and whatever remains gives OK. Both KO and OK set the close date.
    if (AccessPointHooks::isTechnicalStatusToCheck(technical)) {
        action.status = "WAIT";
    } else if (AccessPointHooks::isTechnicalStatusRejected(technical)) {
        action.status = "KO";
        action.closeDate = DateTime::now();
        std::string error;
        if (!outBoundDoc) {
            // The code itself is the fallback when the map has no explanation for it.
            error = technical;
            for (const auto& [code, explanation] : Maps::zaviviOutboundDocumentTechnicalStatus()) {
                if (code == technical) error = explanation;
            }
        } else if (outBoundDoc->attributes) {
            error = _getErrorMessage(outBoundDoc->attributes->errors);
        }
        if (!error.empty()) {
            // Holds the bare error text, while the body gets the same text behind a label, after
            // its earlier lines.
            action.bodyInRawText = error;
            body += TS::lArgs("1144^  => errors: {0}\n", {error});
        }
    } else {
        action.status = "OK";
        action.closeDate = DateTime::now();
    }
    // An action that had no body and gained no text keeps it unset instead of getting an empty
    // one.
    if (!body.empty() || action.body) action.body = body;

    const std::string saved = save(action);
    // The document shows what is stored: an action that was refused leaves it as it was.
    if (!saved.empty()) return saved;
    return DocXDAO::updatePeppolStatusFromAction(doc, action, true);
}

std::string ActionLDAO::_getErrorMessage(const std::optional<std::vector<ZaviviError>>& errors) {
    // No list and an empty list both give an empty text, for which the caller writes no error
    // line.
    if (!errors || errors->empty()) return "";
    std::string out;
    bool first = true;
    for (const ZaviviError& element : *errors) {
        std::string text;
        // The parts of one error are joined on a line: "E1" and "bad" become "E1 - bad".
        for (size_t i = 0; i < element.size(); ++i) {
            if (i > 0) text += " - ";
            text += element[i];
        }
        // Skipped before first is cleared, so an empty error at the start does not cause the next
        // one to be indented.
        if (text.empty()) continue;
        // Thirteen spaces are the width of "  => errors: ", so later errors line up under the
        // first one in the body.
        if (!first) out += std::string(13, ' ');
        out += text + "\n";
        first = false;
    }
    // Removes the last line break; the indents inside the text stay.
    return StringTools::trim(out);
}

std::string ActionLDAO::updatePeppolStatus(Doc& doc) {
    NetworkGuard::enter("ActionLDAO", "updatePeppolStatus");
    Result<std::optional<Action>> found = getLastPeppolActionByDocSync(doc);
    if (!found.ok()) return found.error();
    if (!found.value()) {
        return TS::lArgs(
            "1136^The document {0}-{1} was not yet sent to Peppol (no linked action).\nPlease send it before updating "
            "the status.",
            {doc.journalId, doc.number});
    }
    Action action = std::move(*found.value());
    if (action.docJournalId.empty() || action.docNumber == 0) return TS::l("1137^Missing journal or number in the action");
    // The access point is asked by the action's id but the result is written to doc, so the two
    // must agree or the wrong document would get the status.
    if (action.docJournalId != doc.journalId || action.docNumber != doc.number) {
        return TS::lArgs("1139^Document {0}-{1} does not match the document in the action {2}-{3}",
                         {doc.journalId, doc.number, action.docJournalId, action.docNumber});
    }
    std::string kind;
    // The journal type picks the kind named in the request: "CI" asks among "invoices", "CC" among
    // "credit-notes". Other types stop here, before any request is made.
    if (doc.journalType == "CI") {
        kind = "invoices";
    } else if (doc.journalType == "CC") {
        kind = "credit-notes";
    } else {
        return TS::lArgs("1140^Document {0}-{1} journal type '{2}' not supported by Peppol",
                         {doc.journalId, doc.number, doc.journalType});
    }
    Result<std::optional<Journal>> journal = JournalLDAO::getByJournalIdSync(doc.journalId);
    if (!journal.ok()) return journal.error();
    if (!journal.value()) {
        return "The journal '" + doc.journalId + "' of document " + doc.journalId + "-" + std::to_string(doc.number) +
               " does not exist";
    }
    const std::string bookingCompany = journal.value()->bookingCompany;
    const DynValue supplier = FolderHooks::setting(actionCompanyKey("ZAVIVI_UUID", bookingCompany), true);
    // A setting that is not a string counts as empty, and so does one of spaces only; both lead to
    // the registration call below.
    const std::string supplierId = supplier.isString() ? StringTools::trim(supplier.asString()) : std::string();
    if (supplierId.empty()) return AccessPointHooks::pleaseRegister(bookingCompany);

    AccessPointHooks::OutboundDocumentAnswer answer = AccessPointHooks::outboundDocument(supplierId, kind, action.sysUId);
    if (!answer.document) {
        // The subject still holds the last recorded status. If that says the receiver was not
        // registered, the advice to send again is more use than the access point's own error.
        if (StringTools::contains(action.subject, "not-registered")) {
            return TS::l(
                "3050^The document was not yet sent to Peppol because the customer was not registered or not UBL3 "
                "compatible.\nPlease click [Send to Peppol] to update the status of the customer and try again.");
        }
        return answer.errorMessage;
    }
    const ZaviviOutboundDocument& outbound = *answer.document;
    const std::string status = getStatuses(outbound.technicalStatus(), outbound.businessStatus());
    // Nothing is saved when the status has not changed, so repeated checks neither lengthen the
    // body nor touch the document.
    if (status == action.subject) {
        actionToast(TS::lArgs("1141^Status {0}-{1} already '{2}'", {doc.journalId, doc.number, status}));
        return "";
    }
    // Appended to the earlier text, so the body grows into a history of the checks. An action
    // without a body starts from an empty text.
    action.body = action.body.value_or("") + TS::lArgs("1142^[{0}] check {1}-{2} status: {3}\n",
                                                       {actionNowText(), doc.journalId, doc.number, action.subject});
    // The status argument can be empty because the outbound document supplies it.
    return _checkStatusAndSave(doc, action, outbound, "");
}

}  // namespace neska
