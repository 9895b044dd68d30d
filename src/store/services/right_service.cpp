/*
 * Answers what the signed-in user may do, with an empty string for yes or a refusal text.
 * loadAccessRights() gets the rows from the installed reader, combine() merges them per code, and
 * the result stays in a table of the calling thread, where the checks by code look it up. The add,
 * modify, delete and view checks allow what the table does not mention, while canViewGranted()
 * refuses it to everyone but the SYSTEM user. The checks on records do not use the table.
 */
#include "store/services/right_service.h"

#include <algorithm>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/record_id.h"
#include "model/om_api/base_om.h"
#include "model/om_api/user.h"

namespace neska {

namespace {

std::string granted(const char* check, const BaseOM& record) {
    LogService::info(std::string("RightService.") + check + ": " + record.toString() + " => true");
    return "";
}

// Per thread: a background worker has no table and allows everything.
std::optional<std::map<std::string, AccessRight>>& rightsTable() {
    thread_local std::optional<std::map<std::string, AccessRight>> table;
    return table;
}

// One reader serves all threads, unlike the table; it is empty until setRightsReader() is called.
RightService::RightsReader& rightsReader() {
    static RightService::RightsReader reader;
    return reader;
}

enum class Flag { view, add, modify, del };

// Only a row that was found can refuse. If J.CI1 has a row with canView alone, viewing is allowed
// and adding refused; J.CI2 without a row allows both.
bool allows(const std::string& code, Flag flag) {
    const auto& table = rightsTable();
    if (!table) return true;
    if (RightService::isUserSystem()) return true;
    auto it = table->find(code);
    if (it == table->end()) return true;
    switch (flag) {
        case Flag::view: return it->second.canView;
        case Flag::add: return it->second.canAdd;
        case Flag::modify: return it->second.canModify;
        case Flag::del: return it->second.canDelete;
    }
    return false;
}

std::string logged(const char* name, const std::string& code, bool ok) {
    LogService::info(std::string("RightService.") + name + ": " + code + (ok ? " => true" : " => false"));
    if (ok) return "";
    return TS::lArgs("3605^You have no right for {0}", {code});
}

std::string check(const char* name, const std::string& code, Flag flag) { return logged(name, code, allows(code, flag)); }

// The opposite default of allows(). The SYSTEM user is tested before the table, so it is granted
// even on a thread that has loaded none.
bool grantedByRow(const std::string& code) {
    if (RightService::isUserSystem()) return true;
    const auto& table = rightsTable();
    if (!table) return false;
    auto it = table->find(code);
    // combine() keeps a code of other groups' rows with every flag off.
    return it != table->end() && it->second.canView;
}

}  // namespace

std::string RightService::canSaveObj(const BaseOM& record) {
    if (record.sysUId.empty()) {
        const std::string text =
            TS::lArgs("2432^The unique identifier (sysUId) id not defined for the object {0}", {record.toString()});
        LogService::exception(text);
        return text;
    }
    // Tested before the deleted flag, so a record with a new id counts as a creation even when it
    // is marked deleted.
    if (isNewRecordId(record.id)) return canCreateObj(record);
    if (record.deleted) return canDeleteObj(record);
    return canUpdateObj(record);
}

std::string RightService::canCreateObj(const BaseOM& record) { return granted("canCreateObj", record); }
std::string RightService::canUpdateObj(const BaseOM& record) { return granted("canUpdateObj", record); }
std::string RightService::canDeleteObj(const BaseOM& record) { return granted("canDeleteObj", record); }

std::string RightService::canAdd(const std::string& code) { return check("canAdd", code, Flag::add); }
std::string RightService::canModify(const std::string& code) { return check("canModify", code, Flag::modify); }
std::string RightService::canDelete(const std::string& code) { return check("canDelete", code, Flag::del); }
std::string RightService::canView(const std::string& code) { return check("canView", code, Flag::view); }
std::string RightService::canViewGranted(const std::string& code) {
    return logged("canViewGranted", code, grantedByRow(code));
}

// The prefix makes the right code: journal CI1 is looked up as J.CI1.
bool RightService::journalCanModify(const std::string& journalId) { return canModify("J." + journalId).empty(); }
bool RightService::journalCanDelete(const std::string& journalId) { return canDelete("J." + journalId).empty(); }

bool RightService::isUserSystem() {
    const std::optional<User>& user = SessionService::user();
    return user && user->userId == "SYSTEM";
}

void RightService::setRightsReader(RightsReader reader) { rightsReader() = std::move(reader); }

std::map<std::string, AccessRight> RightService::combine(const std::vector<AccessRight>& rows,
                                                         const std::vector<std::string>& groups) {
    std::map<std::string, AccessRight> table;
    for (const AccessRight& row : rows) {
        if (row.accessRightId.empty()) continue;
        // The entry is made before the group test on purpose: without it, a code granted only to
        // other groups would have no row, and allows() would let it through.
        auto [it, added] = table.try_emplace(row.accessRightId);
        AccessRight& combined = it->second;
        if (added) combined.accessRightId = row.accessRightId;
        if (std::find(groups.begin(), groups.end(), row.userGroupId) == groups.end()) continue;
        // Flags only add up: if one of the user's groups sets canView and another canAdd, the
        // result has both, and a row with a flag off takes nothing away.
        combined.canView = combined.canView || row.canView;
        combined.canAdd = combined.canAdd || row.canAdd;
        combined.canModify = combined.canModify || row.canModify;
        combined.canDelete = combined.canDelete || row.canDelete;
        combined.canPrint = combined.canPrint || row.canPrint;
        combined.canExport = combined.canExport || row.canExport;
        combined.canImport = combined.canImport || row.canImport;
    }
    return table;
}

std::string RightService::loadAccessRights(const std::vector<std::string>& groups) {
    // The previous user's table goes first: a failed read must not leave it in force.
    rightsTable().reset();
    const RightsReader& reader = rightsReader();
    if (!reader) return "The access rights cannot be read: no reader is installed";
    Result<std::vector<AccessRight>> rows = reader();
    if (!rows.ok()) {
        LogService::error("RightService.loadAccessRights: " + rows.error());
        return rows.error();
    }
    // Even with no rows this sets a table, so isLoaded() is then true, while the ordinary checks
    // still allow every code.
    rightsTable() = combine(rows.value(), groups);
    return "";
}

// Gives the row as combined, without regard to the SYSTEM user, so its flags may be off where
// allows() answers true.
std::optional<AccessRight> RightService::combinedRight(const std::string& code) {
    const auto& table = rightsTable();
    if (!table) return std::nullopt;
    auto it = table->find(code);
    if (it == table->end()) return std::nullopt;
    return it->second;
}

bool RightService::isLoaded() { return rightsTable().has_value(); }

void RightService::clearAccessRights() { rightsTable().reset(); }

}  // namespace neska
