/*
 * Holds the part of the table import that does not depend on the record type: the hook singletons,
 * the import settings, cancellation and the conflict texts. The templates in server_table_import.h
 * call these helpers while they store pages. A failed setting or a cancellation leaves as an
 * exception, so inPage rolls the page back and importInStore closes the table's entry with the
 * text. Conflicts do not throw: they gather in the entry's errorMessage, which importInStore reads
 * through entryConflicts once the table is done.
 */
#include "store/dao/server_table_engine.h"

#include "base/services/folder_hooks.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "model/om_api/base_om.h"
#include "store/dao/server_table_import.h"

namespace neska {

ImportKeyCheck& ImportKeyCheck::hooks() {
    // Built on the first call, so a hook can be installed during static initialisation whatever
    // the order of the source files.
    static ImportKeyCheck check;
    return check;
}

SyncProgress& SyncProgress::hooks() {
    static SyncProgress progress;
    return progress;
}

namespace server_import {
namespace {

DynValue readSetting(const std::string& key, const DynValue& defaultValue) {
    Result<DynValue> read = FolderHooks::readSettingIsolate(key, defaultValue);
    if (!read.ok()) failLocal("read setting " + key, read.error());
    return read.value();
}

void saveSetting(const std::string& key, const DynValue& value) {
    if (std::string e = FolderHooks::saveSettingIsolate(key, value); !e.empty()) failLocal("save setting " + key, e);
}

}  // namespace

std::string unidentifiedRecord(const ServerTable& table, const BaseOM& record, size_t place, size_t count) {
    if (record.deleted) return "";
    std::string missing;
    if (record.externalIntId <= 0) missing = "sqlid";
    // Both gaps are reported together: a server id of 0 and a hook answer of "itemId" give "sqlid,
    // itemId".
    if (const auto& keyCheck = ImportKeyCheck::hooks().missingKey)
        if (std::string key = keyCheck(record); !key.empty()) missing += (missing.empty() ? "" : ", ") + key;
    if (missing.empty()) return "";
    return TS::lArgs("3280^The server's page of {0} holds a record without the fields that identify it ({1}; record "
                     "{2} of {3}): nothing of the page is stored",
                     {DynValue(table.code), DynValue(missing), DynValue(static_cast<int64_t>(place + 1)),
                      DynValue(static_cast<int64_t>(count))});
}

bool readBool(const std::string& key, bool defaultValue) {
    const DynValue v = readSetting(key, DynValue(defaultValue));
    return v.isBool() ? v.asBool() : defaultValue;
}

std::optional<DateTime> readDate(const std::string& key) {
    const DynValue v = readSetting(key, DynValue());
    if (v.isDateTime()) return v.asDateTime();
    return std::nullopt;
}

// A double is cut to its whole part. Any other type counts as 0, which _importAllInStore takes as
// no saved window, so it starts after the highest local server id.
int64_t readInt(const std::string& key) {
    const DynValue v = readSetting(key, DynValue(int64_t{0}));
    if (v.isInt()) return v.asInt();
    if (v.isDouble()) return static_cast<int64_t>(v.asDouble());
    return 0;
}

void saveDate(const std::string& key, const std::optional<DateTime>& date) {
    saveSetting(key, date ? DynValue(date->toLocal()) : DynValue());
}

void saveBool(const std::string& key, bool value) { saveSetting(key, DynValue(value)); }

void saveInt(const std::string& key, int64_t value) { saveSetting(key, DynValue(value)); }

std::string dateText(const std::optional<DateTime>& date) { return date ? date->toIso8601() : "null"; }

// Without a flag the import runs to its end.
bool isCancelled(const ImportArgs& args) { return args.cancelled && args.cancelled->load(); }

void throwIfCancelled(const ImportArgs& args) {
    // importInStore compares the exception's text with this one to end the entry as cancelled, not
    // failed.
    if (isCancelled(args)) throw DaoException(kImportCancelled);
}

void failLocal(const std::string& what, const std::string& error) {
    throw std::runtime_error("import: " + what + ": " + error);
}

void noteConflict(Synchronization& sync, int64_t index, const std::string& text) {
    // An index outside the run's entries drops the text, log line included, and the import goes
    // on.
    if (index < 0 || index >= static_cast<int64_t>(sync.tables.size())) return;
    std::string& message = sync.tables[static_cast<size_t>(index)].errorMessage;
    // A page tried again after a lock meets the same record again.
    if (StringTools::contains(message, text)) return;
    LogService::warning("[STORE] " + text);
    message += message.empty() ? text : "\n" + text;
}

// The text names the record, so a retry of the page builds the same text and noteConflict adds it
// once.
void recordConflict(Synchronization& sync, int64_t index, const std::string& noun, const std::string& recordText) {
    noteConflict(sync, index,
                 TS::lArgs("3100^{0} '{1}' changed here and on the server: the change made here is kept and will be sent",
                           {DynValue(noun), DynValue(recordText)}));
}

std::string entryConflicts(const Synchronization& sync, int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(sync.tables.size())) return "";
    return sync.tables[static_cast<size_t>(index)].errorMessage;
}

}  // namespace server_import
}  // namespace neska
