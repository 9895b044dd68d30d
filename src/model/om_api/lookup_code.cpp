/*
 * Builds the two schemas through which the generic record code reads, writes and prints lookup
 * codes and the tables that define them. Each is made on the first call and handed out by
 * reference from then on. The text of a code has two JSON sources of truth to keep apart: reading
 * derives it from the list of text values, while writing sends it under a key of its own as well
 * as in the list.
 */
#include "model/om_api/lookup_code.h"

#include "model/om_api/record_json.h"

namespace neska {

const RecordSchema& LookupCode::recordSchema() {
    // The lambda fills the schema before it becomes the static const object, since nothing can be
    // added afterwards. It runs once, and threads that arrive meanwhile wait for it.
    static const RecordSchema s = [] {
        RecordSchema r("LookupCode", "incodes",
                       {
                           field<&LookupCode::lookupCodeId>("lookupCodeId", "incodesid"),
                           field<&LookupCode::lookupTableId>("lookupTableId", "tableid"),
                           field<&LookupCode::valueAlphas>("valueAlphas", "valas"),
                           // The code is the first text value: written for the server, never read.
                           field<&LookupCode::code>("code", "vala1", FieldFlag::NoRead),
                           field<&LookupCode::valueNumerics>("valueNumerics", "valns"),
                           field<&LookupCode::valueComment>("valueComment", "memo"),
                           field<&LookupCode::valueBooleans>("valueBooleans", "valls"),
                       });
        // This hook needs valueAlphas already filled. With valas holding "A" and "B" the code
        // becomes "A"; an empty list gives an empty code, because front() on an empty vector is
        // undefined.
        r.afterFromJson = [](BaseOM& rec, const Json&) {
            // The cast is unchecked and holds because the hook belongs to the schema of LookupCode
            // alone.
            auto& c = static_cast<LookupCode&>(rec);
            c.code = c.valueAlphas.empty() ? std::string() : c.valueAlphas.front();
        };
        // The null function makes each column take its value from the field named last, so that
        // name must be a property of the field table, not a JSON key.
        r.rowColumns = {{"incodesid", 10, nullptr, "lookupCodeId"},
                        {"tableid", 7, nullptr, "lookupTableId"},
                        {"vala1", 20, nullptr, "code"}};
        r.toStringLabels = {"lookupCodeId", "lookupTableId", "code"};
        return r;
    }();
    return s;
}

const RecordSchema& LookupTable::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("LookupTable", "codes",
                       {
                           field<&LookupTable::lookupTableId>("lookupTableId", "tableid"),
                           field<&LookupTable::name>("name", "name"),
                           field<&LookupTable::names>("names", "prompts"),
                           field<&LookupTable::type>("type", "type"),
                           field<&LookupTable::isTranslation>("isTranslation", "uselang"),
                           field<&LookupTable::button>("button", "button"),
                           field<&LookupTable::titleAlphas>("titleAlphas", "titleas"),
                           field<&LookupTable::lengthAlphas>("lengthAlphas", "lenas"),
                           field<&LookupTable::pictureAlphas>("pictureAlphas", "picas"),
                           field<&LookupTable::titleNumerics>("titleNumerics", "titlens"),
                           field<&LookupTable::lengthNumerics>("lengthNumerics", "lenns"),
                           field<&LookupTable::pictureNumerics>("pictureNumerics", "picns"),
                           field<&LookupTable::titleBooleans>("titleBooleans", "titlels"),
                           field<&LookupTable::titleComment>("titleComment", "titlem"),
                       });
        // A row shows just the number and the name, in 7 and 20 characters; the other fields stay
        // reachable by property name.
        r.rowColumns = {{"tableid", 7, nullptr, "lookupTableId"}, {"name", 20, nullptr, "name"}};
        r.toStringLabels = {"lookupTableId", "name"};
        return r;
    }();
    return s;
}

}  // namespace neska
