// The local side of the server tables: the server access layer sits below the local data
// access, so the local data access fills in what an import or export stores and reads here,
// when the library loads (before any worker starts).

#include <string>
#include <variant>
#include <vector>

#include "model/om_api/base_om.h"
#include "model/om_api/record_schema.h"
#include "store/dao/journal_dao.h"
#include "store/dao/server_table_engine.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/server_table_locals.h"
#include "store/dao_client/sync_tables.h"
#include "store/dao_client/synchronization_ldao.h"

namespace neska {
namespace {

[[maybe_unused]] const bool installed = [] {
    SyncProgress& progress = SyncProgress::hooks();
    progress.startTableSync = [](Synchronization& run, const std::string& table) {
        return SynchronizationLDAO::startTableSync(run, table);
    };
    progress.updateSync = [](Synchronization& run, int64_t index) { return SynchronizationLDAO::updateSync(run, index); };
    progress.endTableSync = [](Synchronization& run, int64_t index, int64_t ms, const std::string& error) {
        return SynchronizationLDAO::endTableSync(run, index, ms, error);
    };
    // The business key of an imported record, as the tables' entries name it: a record without
    // any of it (an empty object of the server's answer) is refused with its page.
    ImportKeyCheck::hooks().missingKey = [](const BaseOM& record) -> std::string {
        const RecordSchema& schema = record.schema();
        const SyncTableEntry* entry = SyncTables::ofRecord(schema);
        if (!entry || entry->businessKey.empty()) return "";
        // A group of the key is there when one of its texts is not empty (a colour, say, may be
        // empty beside an item code) or it holds no text: the record is then found by it.
        std::string firstMissing;
        for (const std::vector<const char*>& group : entry->businessKey) {
            std::string missing;
            bool texts = false;
            for (const char* property : group) {
                const FieldInfo* info = schema.find(property);
                if (!info || !info->get || (info->kind != FieldKind::Text && info->kind != FieldKind::OptText)) continue;
                texts = true;
                const FieldValue v = info->get(record);
                if (const auto* text = std::get_if<std::string>(&v); text && !text->empty()) return "";
                missing += (missing.empty() ? "" : ", ") + info->jsonKey;
            }
            if (!texts) return "";
            if (firstMissing.empty()) firstMissing = missing;
        }
        return firstMissing;
    };
    JournalDAO::descriptor().local = localOpsOf<Journal, JournalLDAO>();
    return true;
}();

}  // namespace
}  // namespace neska
