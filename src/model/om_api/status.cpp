/*
 * Builds the schema of the "status" record on first use and hands the same instance to later
 * callers. The row columns and the text labels both start from entity and journalType, since a
 * status code is shown together with what it applies to.
 */
#include "model/om_api/status.h"

namespace neska {

const RecordSchema& Status::recordSchema() {
    static const RecordSchema s = [] {
        // Member and key can differ: standardStatus travels as "gstatus" and entity as "file",
        // while status keeps its name.
        RecordSchema r("Status", "status",
                       {
                           field<&Status::entity>("entity", "file"),
                           field<&Status::journalType>("journalType", "type"),
                           field<&Status::status>("status", "status"),
                           field<&Status::names>("names", "names"),
                           field<&Status::displayOrder>("displayOrder", "order"),
                           field<&Status::isMandatory>("isMandatory", "mandatory"),
                           field<&Status::standardStatus>("standardStatus", "gstatus"),
                       });
        r.rowColumns = {{"file", 4, nullptr, "entity"},
                        {"type", 4, nullptr, "journalType"},
                        {"status", 6, nullptr, "status"}};
        r.toStringLabels = {"entity", "journalType", "status"};
        return r;
    }();
    return s;
}

}  // namespace neska
