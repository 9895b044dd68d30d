#include "om_client/synchronization.h"

#include "om_api/plain_record_json.h"

namespace neska {

const PlainFields<SyncTable>& SyncTable::fields() {
    using C = SyncTable;
    static const PlainFields<C> f = {
        plainField<&C::tableName>("tableName", "tableName"),
        plainField<&C::countToSync>("countToSync", "countToSync"),
        plainField<&C::countSynced>("countSynced", "countSynced"),
        plainField<&C::done>("done", "done"),
        plainField<&C::start>("start", "start"),
        plainField<&C::end>("end", "end"),
        plainField<&C::elapsedMilliseconds>("elapsedMilliseconds", "elapsedMilliseconds"),
        plainField<&C::errorMessage>("errorMessage", "errorMessage"),
    };
    return f;
}

Json SyncTable::toJson() const {
    Json j = Json::object();
    plainFieldsToJson(*this, fields(), j);
    return j;
}

const PlainFields<Synchronization>& Synchronization::fields() {
    using C = Synchronization;
    static const PlainFields<C> f = {
        plainField<&C::id>("id", "id"),
        plainField<&C::type>("type", "type"),
        plainField<&C::start>("start", "start"),
        plainField<&C::end>("end", "end"),
        plainField<&C::elapsedMilliseconds>("elapsedMilliseconds", "elapsedMilliseconds"),
        plainField<&C::isStartedManually>("isStartedManually", "isStartedManually"),
        plainField<&C::status>("status", "status"),
        plainField<&C::countToSync>("countToSync", "countToSync"),
        plainField<&C::countSynced>("countSynced", "countSynced"),
        plainField<&C::lastUpdate>("lastUpdate", "lastUpdate"),
        plainField<&C::errorMessage>("errorMessage", "errorMessage"),
        plainField<&C::synchronizingTable>("synchronizingTable", "synchronizingTable"),
        plainField<&C::tablesJson>("tablesJson", "tablesJson", FieldFlag::NoWrite),
    };
    return f;
}

std::string Synchronization::tablesToJsonText() const {
    Json a = Json::array();
    for (const SyncTable& t : tables) a.push_back(t.toJson());
    return a.dump();
}

std::string Synchronization::tablesFromJsonText(std::string_view text) {
    if (text.empty()) {
        tables.clear();
        return "";
    }
    try {
        Json a = parsePlainJson(text, "Synchronization.tables");
        if (!a.is_array()) BaseConvert::typeError("tablesJson", "an array", a);
        std::vector<SyncTable> read;
        for (const Json& o : a) {
            SyncTable t;
            plainFieldsFromJson(t, SyncTable::fields(), o, "SyncTable");
            read.push_back(std::move(t));
        }
        tables = std::move(read);
        return "";
    } catch (const TypeError& e) {
        return e.what();
    }
}

Json Synchronization::toJson() const {
    Json j = Json::object();
    plainFieldsToJson(*this, fields(), j);
    j["tablesJson"] = tablesToJsonText();
    return j;
}

std::string Synchronization::toJsonText() const { return toJson().dump(); }

std::optional<FieldValue> Synchronization::getField(std::string_view property) const {
    return plainGetField(*this, fields(), property);
}

std::string Synchronization::setField(std::string_view property, FieldValue value) {
    return plainSetField(*this, fields(), "Synchronization", property, std::move(value));
}

}  // namespace neska
