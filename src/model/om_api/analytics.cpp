#include "model/om_api/analytics.h"

namespace neska {

const RecordSchema& Analytics::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("Analytics", "anacode",
                       {
                           field<&Analytics::entity>("entity", "file"),
                           field<&Analytics::level>("level", "number"),
                           field<&Analytics::analyticsId>("analyticsId", "code"),
                           field<&Analytics::parentId>("parentId", "parentid"),
                           field<&Analytics::names>("names", "names"),
                           field<&Analytics::comment>("comment", "note"),
                           field<&Analytics::isHiddenInPos>("isHiddenInPos", "poshide"),
                       });
        r.rowColumns = {{"file", 4, nullptr, "entity"},
                        {"number", 6, nullptr, "level"},
                        {"code", 10, nullptr, "analyticsId"},
                        {"parentid", 10, nullptr, "parentId"}};
        r.toStringLabels = {"entity", "level", "analyticsId", "parentId"};
        return r;
    }();
    return s;
}

}  // namespace neska
