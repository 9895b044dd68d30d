/*
 * Supplies the choices of the synchronisation settings as lists of code and label; the codes are
 * fixed text, while the labels go through the shared translated helper at each call.
 */
#include "model/services/maps.h"

#include "base/services/translation_service.h"
#include "model/services/maps_entries.h"

// Value lists of Maps: Synchronisation settings.

namespace neska {

namespace {
using maps_detail::translated;
}  // namespace

// The codes are seconds held as text, so "900" is 15 times 60; "0" is no interval but a single run
// at the start.
Maps::CodeLabels Maps::frequencies() {
    return translated({
        {"0", "2560^Never (one time at the start of the app)"},
        {"30", "2561^Every 30 seconds"},
        {"60", "2562^Every minute"},
        {"120", "2563^Every 2 minutes (recommended)"},
        {"300", "2564^Every 5 minutes"},
        {"900", "2565^Every 15 minutes"},
        {"1800", "2566^Every 30 minutes"},
        {"3600", "2567^Every hour"},
    });
}

Maps::CodeLabels Maps::automaticImports() {
    return translated({
        {"1", "2558^No automatic import (not recommended)"},
        {"9", "2559^Update automatically from the cloud"},
    });
}

// "1" switches the transfer off here as it does in automaticImports; "6" exists for exports alone.
Maps::CodeLabels Maps::automaticExports() {
    return translated({
        {"1", "2555^No automatic export (not recommended)"},
        {"6", "2556^All data except the documents"},
        {"9", "2557^All data"},
    });
}

}  // namespace neska
