/*
 * Builds the colour's field table once, on first use, for the generic operations of BaseOM.
 */
#include "model/om_api/color.h"

namespace neska {

const RecordSchema& Color::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("Color", "color",
                       {
                           field<&Color::colorGridId>("colorGridId", "colrange"),
                           field<&Color::colorId>("colorId", "color"),
                           field<&Color::names>("names", "libs"),
                           field<&Color::rgb>("rgb", "rgb"),
                       });
        r.rowColumns = {{"colrange", 10, nullptr, "colorGridId"}, {"color", 5, nullptr, "colorId"}};
        // Grid A with colour 12 is described as "colorGridId = A colorId = 12 "; names and rgb are
        // left out.
        r.toStringLabels = {"colorGridId", "colorId"};
        return r;
    }();
    return s;
}

}  // namespace neska
