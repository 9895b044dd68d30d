/*
 * Finds, checks, saves and deletes batch and serial numbers by passing the public calls on to
 * BatchSerialOps. That struct gives the shared TableLDAO base what is special to this table: the
 * key lookup, the sort order, the save checks and the server calls. Lookups that want one record
 * run through firstOf, lists through the base's list. Control can also run backwards, since
 * matching an import inside BatchSerialOps calls a public lookup, which returns to firstOf. No
 * state is kept here.
 */
#include "store/dao_client/batch_serial_ldao.h"

#include "base/services/network_guard.h"
#include "store/dao/batch_serial_dao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/batch_serial_idao.h"

namespace neska {

namespace {

// The business key as the messages show it.
std::string batchSerialKeyText(const BatchSerial& r, const char* separator) {
    // An empty colour leaves its place visible when a separator is given: item A, no colour and
    // number L1 with "+" read "A++L1".
    return r.itemId + separator + r.colorId + separator + r.batchSerialNumber;
}

// The struct names itself as the base's first template argument, so the base can reach these
// statics at compile time. Nothing here is virtual, so a renamed or changed member is not caught
// by an override check.
struct BatchSerialOps : TableLDAO<BatchSerialOps, BatchSerial, BatchSerialSDAO, BatchSerialIDAO> {
    static constexpr const char* kClassName = "BatchSerialLDAO";
    static constexpr const char* kCollection = "batchSerials";

    // There are three outcomes: an error, no value when nothing matches, or the one record. The
    // callback borrows filters by reference, so it has to run before firstOf returns.
    static Result<std::optional<BatchSerial>> firstOf(const char* operation, const SqlFilterMap& filters) {
        return read(operation, [&](const auto& s) -> Result<std::optional<BatchSerial>> {
            // The oldest record first, so that the answer does not depend on the storage order.
            Result<std::vector<BatchSerial>> found =
                s.getListFilterSync({.count = 1, .filters = filters, .sortProperties = {SqlSortProperty::asc("id")}});
            // A failed query stays an error. Turned into "no value" it would look to the caller as
            // if the number did not exist.
            if (!found.ok()) return failure(found.error());
            // Finding nothing is a success without a value; the test must also come before
            // front(), which is undefined on an empty vector.
            if (found->empty()) return std::nullopt;
            return std::move(found->front());
        });
    }

    // Uses the public lookup, so only not-deleted local records can match, and the imported
    // record's own id plays no part.
    static Result<std::optional<BatchSerial>> getLocalByKey(const BatchSerial& imported) {
        return BatchSerialLDAO::getByItemIdColorIdBatchSerialNumberSync(imported.itemId, imported.colorId,
                                                                        imported.batchSerialNumber);
    }
    // Later columns only decide between equal earlier ones: (A, RED, 2) comes before (B, BLUE, 1).
    static std::vector<SqlSortProperty> fixedSort() {
        return {BaseLDAO::sqlSortAsc("itemId"), BaseLDAO::sqlSortAsc("colorId"),
                BaseLDAO::sqlSortAsc("batchSerialNumber")};
    }
    // The first check that fails gives the message, and "" means the record may be saved. An empty
    // colour passes, unlike an empty number or item. A duplicate key is not looked for here; that
    // is the work of getSameKeyObject.
    static std::string canSave(const BatchSerial& r) {
        if (std::string m = RightService::canSaveObj(r); !m.empty()) return m;
        if (r.batchSerialNumber.empty()) return TS::l("1295^Batch/Serial Number is required");
        if (r.itemId.empty()) return TS::l("1296^Item is required");
        return "";
    }
    // The "id!=" filter keeps the record from being reported as its own duplicate: for record 7
    // with key A, RED, L1 it passes over 7 and answers another record 9 with that key. Deleted
    // records are left out, so they do not hold a key.
    static Result<std::optional<BatchSerial>> getSameKeyObject(const BatchSerial& r) {
        return firstOf("getSameKeyObject", {{"itemId", r.itemId},
                                            {"colorId", r.colorId},
                                            {"batchSerialNumber", r.batchSerialNumber},
                                            {"deleted", false},
                                            {"id!=", r.id}});
    }
    static std::string sameKeyMessage(const BatchSerial& r) {
        return TS::lArgs("1298^Another BatchSerial with the same key '{0}' already exists",
                         {batchSerialKeyText(r, "+")});
    }
    // The answer may be no list at all or an empty list; canRecreateOnCloud treats both as nothing
    // found.
    static std::optional<std::vector<BatchSerial>> serverGetList(const std::string& where) {
        return BatchSerialDAO::getList(SessionService::apiParam(), where);
    }
    // Enters the three key fields as one entry, not three. The label gives the local field names
    // before the slash and the server's after it.
    static std::string sameKeyLines(const std::string& text, const BatchSerial& local, const BatchSerial& server) {
        return AttachmentLDAO::_add(text, batchSerialKeyText(local, ""), batchSerialKeyText(server, ""),
                                    "itemId+colorId+batchSerialNumber/artid+color+lotserid");
    }
    // The server record's three texts name it.
    static std::string canRecreateOnCloud(const BatchSerial& r) {
        // Stands before the early returns, so the guard is entered even when no request follows.
        NetworkGuard::enter("BatchSerialLDAO", "canRecreateOnCloud");
        // With a local database only there is no server to ask, and "" means no objection. The DBF
        // case below answers a message instead, as undeleting is refused there.
        if (SessionService::isDbLocalOnly()) return "";
        if (SessionService::isDbDbf()) return TS::l("1118^Cannot undelete in DBF mode");
        // One shared identifier is enough to match: the server id or the sysUId, with the part
        // from serverWhereKeys added after the blank. The text value goes through
        // serverTextLiteral, while the integer can be written as it is.
        const std::string where = "[sqlid] = " + std::to_string(r.externalIntId) +
                                  " OR [uuid] = " + serverTextLiteral(r.sysUId) + " " + serverWhereKeys(r);
        try {
            std::optional<std::vector<BatchSerial>> found = serverGetList(where);
            if (!found || found->empty()) return "";
            // Only the first match is reported, even if several come back. The reference points
            // into found, which must outlive the message building below.
            const BatchSerial& server = found->front();
            std::string list;
            // The text is passed along a chain: each call takes what was built so far and returns
            // the next version, so every result must be assigned back.
            list = AttachmentLDAO::_add(list, std::to_string(r.externalIntId), std::to_string(server.externalIntId),
                                        "externalIntId/sqlid");
            list = AttachmentLDAO::_add(list, r.sysUId, server.sysUId, "sysUID/uuid");
            list = sameKeyLines(list, r, server);
            // Two messages are nested: this one takes the server record's key and the list, and
            // its finished text then fills {0} of the outer one.
            const std::string inner =
                TS::lArgs("1128^{0} has the same unique identifier(s):\n{1}", {batchSerialKeyText(server, ""), list});
            return TS::lArgs("1297^Another batchSerials with the same key already exists on the server.\n{0}", {inner});
        } catch (const std::exception& e) {
            // An exception becomes the message, so a query that throws does not pass for "nothing
            // found", which would be "".
            return e.what();
        }
    }
    static void serverDeleteOne(const BatchSerial& r) { BatchSerialDAO::deleteOne(r); }
};

}  // namespace

Result<BatchSerial> BatchSerialLDAO::create() { return BatchSerialOps::createBase(); }

Result<std::optional<BatchSerial>> BatchSerialLDAO::get(int64_t id) { return BatchSerialOps::getSync(id); }
Result<std::optional<BatchSerial>> BatchSerialLDAO::getByExternalIdSync(int64_t externalIntId) {
    return BatchSerialOps::getByExternalIdSync(externalIntId);
}

// Import matching uses this lookup through getLocalByKey, so a change to these filters also
// changes which local record an import is matched with.
Result<std::optional<BatchSerial>> BatchSerialLDAO::getByItemIdColorIdBatchSerialNumberSync(
    const std::string& itemId, const std::string& colorId, const std::string& batchSerialNumber) {
    return BatchSerialOps::firstOf("getByItemIdColorIdBatchSerialNumberSync", {{"itemId", itemId},
                                                                               {"colorId", colorId},
                                                                               {"batchSerialNumber", batchSerialNumber},
                                                                               {"deleted", false}});
}

// If number L1 exists for item A with id 4 and for item B with id 9, the answer is record 4, and
// the caller is not told about the other.
Result<std::optional<BatchSerial>> BatchSerialLDAO::getByBatchSerialNumberSync(const std::string& batchSerialNumber) {
    return BatchSerialOps::firstOf("getByBatchSerialNumberSync",
                                   {{"batchSerialNumber", batchSerialNumber}, {"deleted", false}});
}

// Reads whole records and keeps only their numbers. The order is the query's, and nothing removes
// duplicates, so two matching records with the same number give it twice.
Result<std::vector<std::string>> BatchSerialLDAO::getByItemIdColorIdSearchOnBatchSerialNumber(
    const std::string& itemId, const std::string& colorId, const std::string& search) {
    Result<std::vector<BatchSerial>> found = BatchSerialOps::list(
        "getByItemIdColorIdSearchOnBatchSerialNumber", [&](const auto& s) {
            return s.getListFilterSync({.filters = {{"itemId", itemId}, {"colorId", colorId}, {"deleted", false}},
                                        .listSearchProperties = {"batchSerialNumber"},
                                        .search = search,
                                        .sortProperties = {SqlSortProperty::asc("batchSerialNumber")}});
        });
    if (!found.ok()) return failure(found.error());
    std::vector<std::string> numbers;
    numbers.reserve(found->size());
    // The strings are moved out, which leaves the records in found without their numbers; found
    // must not be read after this loop.
    for (BatchSerial& r : found.value()) numbers.push_back(std::move(r.batchSerialNumber));
    return numbers;
}

Result<std::optional<BatchSerial>> BatchSerialLDAO::getLocalObject(const BatchSerial& imported) {
    return BatchSerialOps::getLocalObject(imported);
}
std::string BatchSerialLDAO::justSaveSync(BatchSerial& record) { return BatchSerialOps::justSaveSync(record); }
std::string BatchSerialLDAO::justSaveAllSync(std::vector<BatchSerial>& records) {
    return BatchSerialOps::justSaveAllSync(records);
}
std::string BatchSerialLDAO::canSave(const BatchSerial& record) { return BatchSerialOps::canSave(record); }
std::string BatchSerialLDAO::save(BatchSerial& record, bool callCanSave, bool isToSynchronize) {
    return BatchSerialOps::save(record, callCanSave, isToSynchronize);
}

Result<std::optional<BatchSerial>> BatchSerialLDAO::getSameKeyObject(const BatchSerial& record) {
    return BatchSerialOps::getSameKeyObject(record);
}
std::string BatchSerialLDAO::delete_(BatchSerial& record) { return BatchSerialOps::delete_(record); }
std::string BatchSerialLDAO::cloudDelete(const BatchSerial& record) { return BatchSerialOps::cloudDelete(record); }
std::string BatchSerialLDAO::undelete(BatchSerial& record) { return BatchSerialOps::undelete(record); }
std::string BatchSerialLDAO::canRecreateOnCloud(const BatchSerial& record) {
    return BatchSerialOps::canRecreateOnCloud(record);
}

Result<int64_t> BatchSerialLDAO::countAll() { return BatchSerialOps::countAll(); }
Result<int64_t> BatchSerialLDAO::countToSynchronize() { return BatchSerialOps::countToSynchronize(); }
Result<std::vector<BatchSerial>> BatchSerialLDAO::getToSynchronize() { return BatchSerialOps::getToSynchronize(); }
Result<int64_t> BatchSerialLDAO::getLastExternalIntId() { return BatchSerialOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> BatchSerialLDAO::getExternalIds() { return BatchSerialOps::getExternalIds(); }
Result<std::vector<BatchSerial>> BatchSerialLDAO::getListFilter(int64_t count, const SqlFilterMap& filters,
                                                                int64_t offset) {
    return BatchSerialOps::getListFilter(count, filters, offset);
}
Result<int64_t> BatchSerialLDAO::getCountFilter(const SqlFilterMap& filters) {
    return BatchSerialOps::getCountFilter(filters);
}

// Sorts by number and then by id, so records with equal numbers keep a fixed order and pages taken
// with an offset fit together. With isDeleted set it lists the deleted records instead of the
// others, not both.
Result<std::vector<BatchSerial>> BatchSerialLDAO::getList(const std::string& itemId, const std::string& colorId,
                                                          const ListOptions& o) {
    return BatchSerialOps::list("getList", [&](const auto& s) {
        // Any count below 1 is brought to 0, the value for no limit: -5 becomes 0 and 20 stays 20.
        return s.getListFilterSync({.count = o.count < 1 ? 0 : o.count,
                                    .filters = {{"itemId", itemId}, {"colorId", colorId}, {"deleted", o.isDeleted}},
                                    .listSearchProperties = {"batchSerialNumber"},
                                    .offset = o.offset,
                                    .search = o.search,
                                    .sortProperties = {SqlSortProperty::asc("batchSerialNumber"), SqlSortProperty::asc("id")}});
    });
}

}  // namespace neska
