/*
 * Builds the colour grid's field table once, on first use; rows and descriptions show its id but
 * not its names, which travel in the JSON.
 */
#include "model/om_api/color_grid.h"

namespace neska {

const RecordSchema& ColorGrid::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("ColorGrid", "colrange",
                       {
                           field<&ColorGrid::colorGridId>("colorGridId", "colrange"),
                           field<&ColorGrid::names>("names", "libs"),
                       });
        r.rowColumns = {{"colrange", 10, nullptr, "colorGridId"}};
        r.toStringLabels = {"colorGridId"};
        return r;
    }();
    return s;
}

}  // namespace neska
