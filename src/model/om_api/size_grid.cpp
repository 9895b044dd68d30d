/*
 * Builds one shared schema that ties the SizeGrid members to their keys in the "category" record,
 * then adds row columns and text labels that refer to members by name. The schema() override in
 * the class returns the same object.
 */
#include "model/om_api/size_grid.h"

namespace neska {

const RecordSchema& SizeGrid::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("SizeGrid", "category",
                       {
                           field<&SizeGrid::sizeGridId>("sizeGridId", "category"),
                           field<&SizeGrid::names>("names", "libs"),
                           field<&SizeGrid::isPurchasePricePerSize>("isPurchasePricePerSize", "buypricat"),
                           field<&SizeGrid::isSalePricePerSize>("isSalePricePerSize", "salpricat"),
                           field<&SizeGrid::isProductionCostPerSize>("isProductionCostPerSize", "prodqtycat"),
                           field<&SizeGrid::sizes>("sizes", "categorys"),
                           field<&SizeGrid::copyPriceToIndexs>("copyPriceToIndexs", "copytos"),
                           field<&SizeGrid::copyQtyToIndexs>("copyQtyToIndexs", "copyqtys"),
                           field<&SizeGrid::isHiddens>("isHiddens", "hides"),
                       });
        r.rowColumns = {{"category", 10, nullptr, "sizeGridId"},
                        {"lib#", 20,
                         [](const BaseOM& rec) -> DynValue {
                             const auto& g = static_cast<const SizeGrid&>(rec);
                             // front() on an empty vector is undefined, so a grid without names
                             // yields an empty text.
                             return DynValue(g.names.empty() ? std::string() : g.names.front());
                         },
                         ""}};
        r.toStringLabels = {"sizeGridId", "names[0]"};
        return r;
    }();
    return s;
}

}  // namespace neska
