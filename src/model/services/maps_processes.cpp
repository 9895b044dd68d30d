/*
 * Builds the lists that name process kinds, synchronisation states, log choices and plug-in kinds.
 * Each is a fixed table translated at the call, with no state kept between calls.
 */
#include "model/services/maps.h"

#include "base/services/translation_service.h"
#include "model/services/maps_entries.h"

// Value lists of Maps: Processes, synchronisation, logs, plug-ins.

namespace neska {

namespace {
using maps_detail::translated;
}  // namespace

Maps::CodeLabels Maps::processTypes() {
    return translated({
        {"0", "2568^process"},
        {"1", "2569^report"},
        {"2", "2570^tools"},
    });
}

// The codes are the digits of Synchronization::status written as text, so a status of 3 is looked
// up as "3" and shows as failed. Keep both numberings in step.
Maps::CodeLabels Maps::synchronizationStatus() {
    return translated({
        {"0", "1450^starting"},
        {"1", "1451^running"},
        {"2", "1452^succeeded"},
        {"3", "1453^failed"},
        {"4", "1454^aborted"},
        {"5", "1455^nothing"},
    });
}

// The keys match Synchronization::type in the same way.
Maps::CodeLabels Maps::synchronizationTypes() {
    return translated({
        {"0", "1457^import"},
        {"1", "1458^export"},
    });
}

Maps::CodeLabels Maps::logLevels() {
    return translated({
        {"0", "2619^All"},
        {"1", "2620^Trace"},
        {"2", "2621^Info"},
        {"3", "361^Synchronization"},
        {"4", "2622^Warning"},
        {"5", "2623^Error"},
        {"6", "2624^Exception"},
        {"7", "2625^None"},
    });
}

Maps::CodeLabels Maps::logSources() {
    return translated({
        {"", ""},
        {"C", "1882^Local"},
        {"S", "2626^Server"},
    });
}

// This list starts at "1" and has no blank entry, so a lookup of "0" or "" finds nothing.
Maps::CodeLabels Maps::neskaPluginTypes() {
    return translated({
        {"1", "2774^Neska plugin (compiled into the program)"},
        {"2", "2775^Plugin run from its source by the embedded interpreter"},
    });
}

}  // namespace neska
