#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"

namespace neska {

struct ApiParam;
struct ImportArgs;
struct RecordSchema;
struct ServerTable;
struct SyncTable;
struct Synchronization;
class BaseConvert;
class DicTable;

// One server table as the synchronisation sees it: everything a run needs of it, in one place.
// The code is the record's own (its field table names its server table).
struct SyncTableEntry {
    std::string code;        // "incodes"
    std::string recordName;  // "LookupCode"
    const RecordSchema* schema = nullptr;
    std::function<std::unique_ptr<DicTable>()> newDictionary;
    const ServerTable& (*serverTable)() = nullptr;  // none: the server is not reached for it
    bool serverDeletes = false;                     // else a deletion travels as a posted record

    // --- Import ---
    int importPlace = -1;        // place in the import list; -1: never imported
    bool importedFirst = false;  // with the first group: the codes, settings and journals
    bool frequent = false;       // asked at every run, else only when the rare tables are asked
    bool unfiltered = false;     // read without the run's filter
    const char* importCondition = nullptr;  // added to the run's filter
    const char* importOption = nullptr;     // the option without which it is not imported
    std::optional<DateTime> (*importInStore)(ImportArgs&) = nullptr;

    // --- Export ---
    int exportStep = -1;   // place among the steps of an export; -1: never sent
    int exportShown = -1;  // place of its entry in the run, which is not that of its step
    std::string exportCode;  // the run's entry, when it is not the table's code
    // Any of these options makes the table sent; none: always.
    std::vector<const char*> exportOptions;
    // The documents go with their rows and payments, when the run's options ask for them: the
    // export service sends them (no post here).
    bool exportsDocuments = false;
    std::function<Result<int64_t>()> countToSynchronize;
    // Sends the waiting records; "" or the table's error (its failed records keep their mark).
    // onFixable is called when a record failed a check that the fix option could repair.
    std::function<std::string(const ApiParam&, bool fix, Synchronization&, const std::function<void()>& onFixable)>
        post;

    // The business key the server is asked about besides sqlid and uuid: groups of record
    // fields, each group one condition (its fields together).
    std::vector<std::vector<const char*>> businessKey;

    const std::string& exportEntry() const { return exportCode.empty() ? code : exportCode; }
};

class SyncTables {
public:
    // Every table with a server code, in the order of the import list where it is imported.
    static const std::vector<SyncTableEntry>& entries();
    static const SyncTableEntry* find(const std::string& code);
    static const SyncTableEntry* ofRecord(const RecordSchema& schema);

    // The imported tables in the order of the import list, and the sent ones in the order of
    // their steps.
    static const std::vector<const SyncTableEntry*>& importList();
    static const std::vector<const SyncTableEntry*>& exportSteps();

    // The server's where text of the record's business key: "OR [k] = 'v' " per single field,
    // "OR ([a] = 'x' AND [b] = 1) " per group of fields; "" for a table without one.
    static std::string serverWhereKeys(const RecordSchema& schema, const BaseConvert& record);

    // The server code of a record class.
    template <typename R>
    static const std::string& codeOf() {
        return codeOfSchema(R::recordSchema());
    }
    static const std::string& codeOfSchema(const RecordSchema& schema);

    // The run's entry of that code, and the first error written on it (the entry added when
    // the run has none).
    static SyncTable* entryOf(Synchronization& run, const std::string& code);
    static void noteEntryError(Synchronization& run, const std::string& code, const std::string& error);
};

}  // namespace neska
