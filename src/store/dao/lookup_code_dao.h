#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/lookup_code.h"
#include "store/dao/server_table_engine.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the lookup codes (server table "incodes"); the codes of lookup table 1 are
// the folder's settings, so this table also carries the settings between devices.
class LookupCodeDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();
    // What the engine knows of the table; its local side is installed by the local data access.
    static ServerTableDescriptor<LookupCode>& descriptor();

    // The server's codes that match the where text (by change-tracking version when ctVersion > 0);
    // deleted ones come back as empty codes with only the server id and `deleted` set.
    // Throws DaoException.
    static std::optional<std::vector<LookupCode>> getList(const ApiParam& apiParam, const std::string& where = "",
                                                          int64_t ctVersion = 0);
    // Deletes the code on the server with the session's parameters, before it is deleted locally.
    // Nothing is sent for a code without server id; a code the server no longer has counts as
    // deleted. Throws DaoException.
    static void deleteOne(const LookupCode& code);

    // Settings that say where the program connects or sends a credential (the mail server and
    // its account, the e-invoicing environment): another device may not change them here.
    static bool isDeviceOnlySetting(const std::string& key);
    // What an imported code keeps of the local one: a device-only setting keeps the local value
    // (logged); without a local one its value is left empty, so that the default applies.
    static void keepDeviceOnlySetting(LookupCode& imported, const std::optional<LookupCode>& local);
    // Imports the table's new and changed records (or all of them) into the local database.
    static std::optional<DateTime> importInStore(ImportArgs& args);
    // Posts the records marked for export and writes the server's answers back; none when the
    // table's export failed (recorded on the run).
    static std::optional<std::vector<LookupCode>> postList(const ApiParam& apiParam, bool fix,
                                                    std::vector<LookupCode> records, Synchronization& sync);
};

}  // namespace neska
