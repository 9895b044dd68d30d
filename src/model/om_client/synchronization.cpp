/*
 * Gives a synchronization run and its per-table progress their field lists and JSON forms. The
 * tables live in memory as a list of SyncTable and travel as one JSON text under the key
 * tablesJson: tablesToJsonText() makes that text and tablesFromJsonText() rebuilds the list from
 * it. The other fields go through RecordFields by way of the schema.
 */
#include "model/om_client/synchronization.h"

#include "model/om_api/record_fields.h"
#include "model/om_api/record_json.h"

namespace neska {

const RecordSchema& SyncTable::recordSchema() {
    using C = SyncTable;
    static const RecordSchema s("SyncTable", "",
                                {
                                    field<&C::tableName>("tableName", "tableName"),
                                    field<&C::countToSync>("countToSync", "countToSync"),
                                    field<&C::countSynced>("countSynced", "countSynced"),
                                    field<&C::done>("done", "done"),
                                    field<&C::start>("start", "start"),
                                    field<&C::end>("end", "end"),
                                    field<&C::elapsedMilliseconds>("elapsedMilliseconds", "elapsedMilliseconds"),
                                    field<&C::errorMessage>("errorMessage", "errorMessage"),
                                }, false);
    return s;
}

// Used for each entry of the list in tablesToJsonText(), so a change to the SyncTable fields also
// changes the tablesJson text.
Json SyncTable::toJson() const { return RecordFields::toJson(*this); }

const RecordSchema& Synchronization::recordSchema() {
    using C = Synchronization;
    static const RecordSchema s("Synchronization", "",
                                {
                                    field<&C::id>("id", "id"),
                                    field<&C::type>("type", "type"),
                                    field<&C::start>("start", "start"),
                                    field<&C::end>("end", "end"),
                                    field<&C::elapsedMilliseconds>("elapsedMilliseconds", "elapsedMilliseconds"),
                                    field<&C::isStartedManually>("isStartedManually", "isStartedManually"),
                                    field<&C::status>("status", "status"),
                                    field<&C::countToSync>("countToSync", "countToSync"),
                                    field<&C::countSynced>("countSynced", "countSynced"),
                                    field<&C::lastUpdate>("lastUpdate", "lastUpdate"),
                                    field<&C::errorMessage>("errorMessage", "errorMessage"),
                                    field<&C::synchronizingTable>("synchronizingTable", "synchronizingTable"),
                                    // Written from `tables` instead (see toJson).
                                    field<&C::tablesJson>("tablesJson", "tablesJson", FieldFlag::NoWrite),
                                }, false);
    return s;
}

// The order of the tables is kept, and an empty list gives "[]", which tablesFromJsonText() reads
// back as an empty list.
std::string Synchronization::tablesToJsonText() const {
    Json a = Json::array();
    for (const SyncTable& t : tables) a.push_back(t.toJson());
    return a.dump();
}

std::string Synchronization::tablesFromJsonText(std::string_view text) {
    // An empty text is not valid JSON, so it is handled before parsing and means that there are no
    // tables.
    if (text.empty()) {
        tables.clear();
        return "";
    }
    try {
        Json a = RecordFields::parse(text, "Synchronization.tables");
        // A text such as "{}" parses well but is no list, so the kind is checked before the loop.
        if (!a.is_array()) BaseConvert::typeError("tablesJson", "an array", a);
        // Collected apart and moved into place at the end: if the second of three entries cannot
        // be read, the earlier tables stay as they were.
        std::vector<SyncTable> read;
        for (const Json& o : a) {
            SyncTable t;
            RecordFields::fromJson(t, o);
            read.push_back(std::move(t));
        }
        tables = std::move(read);
        return "";
    } catch (const TypeError& e) {
        // Only a TypeError becomes a returned text; an exception of another type passes on to the
        // caller.
        return e.what();
    }
}

Json Synchronization::toJson() const {
    Json j = RecordFields::toJson(*this);
    // Added by hand because the schema marks the field NoWrite. The value is a string that holds
    // JSON, not a nested array, so a reader has to parse it a second time.
    j["tablesJson"] = tablesToJsonText();
    return j;
}

// Must go through this class's toJson(); calling RecordFields directly would miss the text made
// from the tables.
std::string Synchronization::toJsonText() const { return toJson().dump(); }

// Nothing here refreshes tablesJson from the list first; for the current tables use
// tablesToJsonText().
std::optional<FieldValue> Synchronization::getField(std::string_view property) const {
    return RecordFields::get(*this, property);
}

// Setting tablesJson by name does not run tablesFromJsonText() here, so a caller who wants the
// list rebuilt has to call it.
std::string Synchronization::setField(std::string_view property, FieldValue value) {
    return RecordFields::set(*this, property, std::move(value));
}

}  // namespace neska
