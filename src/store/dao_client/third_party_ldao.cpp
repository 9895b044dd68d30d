/*
 * Carries the general operations on third parties: reading, saving, deleting, undeleting, counting
 * and listing. The public methods are thin and hand their work to ThirdPartyOps, which fills the
 * shared TableLDAO template with the rules of this table. Where ThirdPartyOps defines a method of
 * its own, such as save or delete_, that one runs and calls the template's version when its own
 * part is done; the other operations come from the template unchanged. Writes answer "" for
 * success or a message, while reads answer a Result.
 */
#include "store/dao_client/third_party_ldao.h"

#include "model/dictionary/tables/dic_third_party.h"
#include "store/dao/third_party_dao.h"
#include "store/dao_client/reference_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/third_party_sdao.h"
#include "store/objectdb_dao/third_party_idao.h"

namespace neska {

namespace {

// The struct passes itself as the first template argument, which lets the template reach the
// static members below by name. They hide the template's members and do not override them
// virtually, so a changed name or signature can silently leave the template's version in use.
struct ThirdPartyOps : TableLDAO<ThirdPartyOps, ThirdParty, ThirdPartySDAO, ThirdPartyIDAO> {
    using Base = TableLDAO<ThirdPartyOps, ThirdParty, ThirdPartySDAO, ThirdPartyIDAO>;
    static constexpr const char* kClassName = "ThirdPartyLDAO";
    static constexpr const char* kCollection = "thirdParties";

    // An imported record is matched here on thirdPartyId alone; its code and name play no part.
    static Result<std::optional<ThirdParty>> getLocalByKey(const ThirdParty& imported) {
        return read("getLocalObject", [&](const auto& s) { return s.getByKeySync(imported.thirdPartyId); });
    }
    static std::string canSave(const ThirdParty& thirdParty) {
        // The first rule that fails gives the message, so a user without the right to save hears
        // of that before any missing field. An empty thirdPartyId gives a technical text with the
        // record in it, an empty code the dictionary's message for a required field.
        if (std::string m = RightService::canSaveObj(thirdParty); !m.empty()) return m;
        if (thirdParty.thirdPartyId.empty())
            return "ThirdPartyLDAO.save(" + thirdParty.toString() + "): thirdPartyId is empty";
        if (thirdParty.thirdPartyCode.empty()) return DicThirdParty().required("thirdPartyCode");
        return "";
    }
    static std::string save(ThirdParty& thirdParty, bool callCanSave, bool isToSynchronize) {
        Perf perf;
        // The qualified call is needed: a plain save here would call this same function without
        // end. The time is printed only for a save that succeeded.
        std::string result = Base::save(thirdParty, callCanSave, isToSynchronize);
        if (result.empty()) perf.print("ThirdPartyLDAO.save " + thirdParty.thirdPartyId + " - " + thirdParty.name);
        return result;
    }
    // A third party that documents or items still use stays.
    static std::string delete_(ThirdParty& thirdParty) {
        // Deleting works as a switch: a record already marked deleted is brought back. For the
        // others the reference check comes before the template's delete, so a third party still in
        // use is refused with nothing changed.
        if (thirdParty.deleted) return undelete(thirdParty);
        if (std::string m = ReferenceLDAO::refThirdParty(thirdParty); !m.empty()) return m;
        return Base::delete_(thirdParty);
    }
    static std::string undelete(ThirdParty& thirdParty) {
        // While this record was deleted, another may have taken its key, so that is looked at
        // first. Both this test and the cloud test run before the flag is touched, and a refusal
        // leaves the record as it was.
        Result<std::optional<ThirdParty>> other = getSameKeyObject(thirdParty);
        if (!other.ok()) return other.error();
        if (other.value()) {
            // The message names the key that clashes. If the other record has the same
            // thirdPartyId, that internal id is shown; otherwise the clash is put down to the
            // code, which is the key that users know.
            const std::string key = other.value()->thirdPartyId == thirdParty.thirdPartyId
                                        ? TS::lArgs("1373^internal id = {0}", {thirdParty.thirdPartyId})
                                        : thirdParty.thirdPartyCode;
            return TS::lArgs("1374^Another thirdParty with the same key '{0}' already exists", {key});
        }
        if (std::string m = canRecreateOnCloud(thirdParty); !m.empty()) return m;
        // The flag must be cleared before the save, since the save stores the record it is given,
        // and with all checks on. If it fails, the flag is set again so that the caller's object
        // does not look restored.
        thirdParty.deleted = false;
        std::string result = save(thirdParty, true, true);
        if (!result.empty()) thirdParty.deleted = true;
        return result;
    }
    static std::optional<std::vector<ThirdParty>> serverGetList(const std::string& where) {
        return ThirdPartyDAO::getList(SessionService::apiParam(), where);
    }
    static std::string sameKeyLines(const std::string& text, const ThirdParty& local, const ThirdParty& server) {
        // The text grows in two steps: the result of the id line is the input of the code line.
        // Local values come before the server's in both calls.
        std::string list = AttachmentLDAO::_add(text, local.thirdPartyId, server.thirdPartyId, "thirdPartyId/custid");
        return AttachmentLDAO::_add(list, local.thirdPartyCode, server.thirdPartyCode, "thirdPartyCode/groupid");
    }
    static std::string serverName(const ThirdParty& server) { return server.name; }
    static std::string sameKeyOnServerMessage(const std::string& inner) {
        return TS::lArgs("1372^Another thirdParty with the same key already exists on the server.\n{0}", {inner});
    }
    static void serverDeleteOne(const ThirdParty& thirdParty) { ThirdPartyDAO::deleteOne(thirdParty); }
};

}  // namespace

// --- The common operations ---

Result<ThirdParty> ThirdPartyLDAO::create() {
    // Both the base record and its key can fail to be drawn, and then no half-filled record is
    // handed out. Nothing is stored here; the caller must still set a code, because canSave
    // refuses an empty one.
    Result<ThirdParty> thirdParty = ThirdPartyOps::createBase();
    if (!thirdParty.ok()) return thirdParty;
    Result<std::string> id = ThirdPartyOps::drawId();
    if (!id.ok()) return failure(id.error());
    ThirdParty record = std::move(thirdParty).value();
    record.thirdPartyId = std::move(id).value();
    return record;
}

Result<std::optional<ThirdParty>> ThirdPartyLDAO::get(int64_t id) { return ThirdPartyOps::get(id); }
Result<std::optional<ThirdParty>> ThirdPartyLDAO::getSync(int64_t id) { return ThirdPartyOps::getSync(id); }

Result<std::optional<ThirdParty>> ThirdPartyLDAO::getByThirdPartyIdSync(const std::string& thirdPartyId) {
    // Documents without a third party have an empty id. Answering none here spares a query and
    // lets getEmailToSendDocument pass such an id on without a test of its own.
    if (thirdPartyId.empty()) return std::optional<ThirdParty>{};
    return ThirdPartyOps::read("getByThirdPartyIdSync",
                               [&](const auto& s) { return s.getByKeySync(thirdPartyId); });
}
Result<std::optional<ThirdParty>> ThirdPartyLDAO::getByThirdPartyId(const std::string& thirdPartyId) {
    return getByThirdPartyIdSync(thirdPartyId);
}
Result<int64_t> ThirdPartyLDAO::get_idFromThirdPartyIdSync(const std::string& thirdPartyId) {
    // Uses the helper for numbers where the record reads use read, and has no test for an empty id
    // before the query.
    return ThirdPartyOps::number("get_idFromThirdPartyIdSync",
                                 [&](const auto& s) { return s.get_idFromKeySync(thirdPartyId); });
}
Result<std::string> ThirdPartyLDAO::getThirdPartyIdFrom_idSync(int64_t id) {
    // The answer's type is written out as the template argument, as this read gives a plain string
    // and not a third party.
    return ThirdPartyOps::guarded<std::string>("getThirdPartyIdFrom_idSync",
                                               [&](const auto& s) { return s.getKeyFrom_idSync(id); });
}
Result<std::optional<ThirdParty>> ThirdPartyLDAO::getByExternalIdSync(int64_t externalIntId) {
    return ThirdPartyOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<ThirdParty>> ThirdPartyLDAO::getByExternalId(int64_t externalIntId) {
    return ThirdPartyOps::getByExternalId(externalIntId);
}
Result<std::optional<ThirdParty>> ThirdPartyLDAO::getLocalObject(const ThirdParty& imported) {
    return ThirdPartyOps::getLocalObject(imported);
}

std::string ThirdPartyLDAO::justSaveSync(ThirdParty& thirdParty) { return ThirdPartyOps::justSaveSync(thirdParty); }
std::string ThirdPartyLDAO::justSaveAllSync(std::vector<ThirdParty>& thirdParties) {
    return ThirdPartyOps::justSaveAllSync(thirdParties);
}
std::string ThirdPartyLDAO::canSave(const ThirdParty& thirdParty) { return ThirdPartyOps::canSave(thirdParty); }
// Goes through ThirdPartyOps::save, so callers from outside and undelete share the same timed
// path.
std::string ThirdPartyLDAO::save(ThirdParty& thirdParty, bool callCanSave, bool isToSynchronize) {
    return ThirdPartyOps::save(thirdParty, callCanSave, isToSynchronize);
}

Result<std::optional<ThirdParty>> ThirdPartyLDAO::getSameKeyObject(const ThirdParty& thirdParty) {
    return ThirdPartyOps::getSameKeyObject(thirdParty);
}
// This is the version with the reference check and the switch to undelete, so callers that want
// only a deletion must look at the deleted flag first.
std::string ThirdPartyLDAO::delete_(ThirdParty& thirdParty) { return ThirdPartyOps::delete_(thirdParty); }
// ThirdPartyOps defines no cloudDelete, so this is the template's, as are canRecreateOnCloud and
// the counts below.
std::string ThirdPartyLDAO::cloudDelete(const ThirdParty& thirdParty) { return ThirdPartyOps::cloudDelete(thirdParty); }
std::string ThirdPartyLDAO::undelete(ThirdParty& thirdParty) { return ThirdPartyOps::undelete(thirdParty); }
std::string ThirdPartyLDAO::canRecreateOnCloud(const ThirdParty& thirdParty) {
    return ThirdPartyOps::canRecreateOnCloud(thirdParty);
}

Result<int64_t> ThirdPartyLDAO::countAll() { return ThirdPartyOps::countAll(); }
Result<int64_t> ThirdPartyLDAO::countToSynchronize() { return ThirdPartyOps::countToSynchronize(); }
Result<int64_t> ThirdPartyLDAO::countUnsync() { return ThirdPartyOps::countUnsync(); }
Result<std::vector<ThirdParty>> ThirdPartyLDAO::getToSynchronize() { return ThirdPartyOps::getToSynchronize(); }
Result<int64_t> ThirdPartyLDAO::getLastExternalIntId() { return ThirdPartyOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> ThirdPartyLDAO::getExternalIds() { return ThirdPartyOps::getExternalIds(); }

Result<std::vector<ThirdParty>> ThirdPartyLDAO::getListFilter(
    int64_t count, const SqlFilterMap& filters, int64_t offset,
    const std::optional<std::vector<SqlSortProperty>>& sortProperties) {
    // value_or fills in the sort by name only when no list was given at all. An empty list is
    // passed on as it is, so the two cases must not be merged by a test for emptiness.
    return ThirdPartyOps::list("getListFilter", [&](const auto& s) {
        return s.getListFilterSync({.count = count,
                                    .filters = filters,
                                    .offset = offset,
                                    .sortProperties = sortProperties.value_or(
                                        std::vector<SqlSortProperty>{BaseLDAO::sqlSortAsc("name")})});
    });
}
Result<int64_t> ThirdPartyLDAO::getCountFilter(const SqlFilterMap& filters) {
    // Takes the same filter map as getListFilter but no page, so it can give the total for a paged
    // list.
    return ThirdPartyOps::getCountFilter(filters);
}
void ThirdPartyLDAO::deleteAllSync() { ThirdPartyOps::deleteAllSync(); }

// --- Lists ---

Result<std::vector<ThirdParty>> ThirdPartyLDAO::getList(ThirdPartyType type, const ListOptions& o) {
    // The named fields must stay in the order in which the parameter type declares them, or this
    // does not compile. With count 50, the third page is asked for with offset 100, or with after
    // set to the last row of the second page, and then the offset is not used.
    return ThirdPartyOps::list("getList", [&](const auto& s) {
        return s.getListPageSync({.type = type,
                                  .isDeleted = o.isDeleted,
                                  .isHidden = o.isHidden,
                                  .search = o.filter,
                                  .offset = o.offset,
                                  .count = o.count,
                                  .after = o.after});
    });
}

}  // namespace neska
