/*
 * Reads and describes a table's synchronisation bookmark, whose JSON holds its own keys and none
 * of the base record's. There are two ways in: fromJson reads the own fields directly, while a
 * generic reader working from the schema relies on afterFromJson to undo the base values. Both end
 * in readQuirks, which applies the stricter rule for the two required texts.
 */
#include "model/om_api/table_last_sync.h"

#include "model/om_api/record_fields.h"
#include "model/om_api/record_json.h"

namespace neska {

namespace {

// These nine keys are removed on writing, and afterFromJson resets nine base members on reading; a
// base key added to one side needs its counterpart on the other.
const char* const kBaseKeys[] = {"sqlid", "deleted", "options", "customs", "s_credate",
                                 "s_moddate", "s_creuid", "s_moduid", "uuid"};

std::string requiredText(const Json& object, const char* key) {
    // std::get throws if the converted value holds something other than a string.
    return std::get<std::string>(
        RecordFields::valueFromJson(FieldKind::Text, FieldFlag::Required, BaseConvert::member(object, key), key));
}

// Reads the two fields flagged NoRead in the schema. The cast requires record to be a
// TableLastSync.
void readQuirks(BaseOM& record, const Json& object) {
    auto& t = static_cast<TableLastSync&>(record);
    t.tableName = requiredText(object, "tableName");
    t.filter = requiredText(object, "filter");
}

void readOwn(TableLastSync& t, const Json& object) {
    BaseConvert::requireObject(object, "TableLastSync");
    // Base fields are not visited, so they keep their defaults from construction.
    for (const FieldInfo& f : TableLastSync::recordSchema().fields)
        if (f.readsJson()) f.set(t, fieldValueFromJson(f.kind, BaseConvert::member(object, f.jsonKey), f.jsonKey));
    readQuirks(t, object);
}

}  // namespace

const RecordSchema& TableLastSync::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("TableLastSync", "tablelastsync",
                       {
                           field<&TableLastSync::tableName>("tableName", "tableName", FieldFlag::NoRead),
                           field<&TableLastSync::isUpdatedOnly>("isUpdatedOnly", "isUpdatedOnly"),
                           field<&TableLastSync::changeTrackingVersion>("changeTrackingVersion",
                                                                        "changeTrackingVersion"),
                           field<&TableLastSync::lastUpdate>("lastUpdate", "lastUpdate"),
                           field<&TableLastSync::filter>("filter", "filter", FieldFlag::NoRead),
                           field<&TableLastSync::count>("count", "count"),
                           field<&TableLastSync::maxSqlId>("maxSqlId", "maxSqlId"),
                       });
        // Runs on the finished object; erasing a key that is absent does nothing.
        r.afterToJson = [](const BaseOM&, Json& j) {
            for (const char* key : kBaseKeys) j.erase(key);
        };
        // The generic reader has read the base keys first: a bookmark keeps none of them.
        r.afterFromJson = [](BaseOM& rec, const Json& object) {
            auto& t = static_cast<TableLastSync&>(rec);
            t.externalIntId = 0;
            t.deleted = false;
            t.options.clear();
            t.customs.clear();
            t.sysCreationDateTime.reset();
            t.sysModificationDateTime.reset();
            t.sysCreationUserId.clear();
            t.sysModificationUserId.clear();
            t.sysUId.clear();
            // The NoRead fields still have to be filled on this path too.
            readQuirks(rec, object);
        };
        return r;
    }();
    return s;
}

TableLastSync TableLastSync::fromJson(const Json& object) {
    TableLastSync t;
    readOwn(t, object);
    return t;
}

TableLastSync TableLastSync::fromJsonText(std::string_view text) {
    return fromJson(RecordFields::parse(text, "TableLastSync"));
}

}  // namespace neska
