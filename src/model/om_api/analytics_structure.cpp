#include "model/om_api/analytics_structure.h"

namespace neska {

const RecordSchema& AnalyticsStructure::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("AnalyticsStructure", "anastru",
                       {
                           field<&AnalyticsStructure::entity>("entity", "file"),
                           field<&AnalyticsStructure::level>("level", "number"),
                           field<&AnalyticsStructure::isChildOfPreviousLevel>("isChildOfPreviousLevel", "subfamily"),
                           field<&AnalyticsStructure::names>("names", "names"),
                           field<&AnalyticsStructure::fromFile>("fromFile", "fromfile"),
                           field<&AnalyticsStructure::fromLevel>("fromLevel", "fromnumber"),
                           field<&AnalyticsStructure::mandatoryForJournals>("mandatoryForJournals", "listjnl"),
                           field<&AnalyticsStructure::analyticsIdLength>("analyticsIdLength", "len"),
                       });
        r.rowColumns = {{"file", 4, nullptr, "entity"},
                        {"number", 6, nullptr, "level"},
                        {"subfamily", 9, nullptr, "isChildOfPreviousLevel"}};
        r.toStringLabels = {"entity", "level", "isChildOfPreviousLevel"};
        return r;
    }();
    return s;
}

}  // namespace neska
