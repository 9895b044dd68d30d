/*
 * Maps a bill of materials line to its server keys and chooses the members that identify it in
 * listings and descriptions. Both ends of the line, the compound item and its component, are held
 * as an item and colour pair.
 */
#include "model/om_api/item_component.h"

namespace neska {

const RecordSchema& ItemComponent::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("ItemComponent", "artpart",
                       {
                           field<&ItemComponent::itemId>("itemId", "artid"),
                           field<&ItemComponent::itemColorId>("itemColorId", "color"),
                           field<&ItemComponent::order>("order", "order"),
                           field<&ItemComponent::componentItemId>("componentItemId", "artpartid"),
                           field<&ItemComponent::componentColorId>("componentColorId", "colorpart"),
                           field<&ItemComponent::qty>("qty", "qty"),
                           field<&ItemComponent::qtys>("qtys", "qtys"),
                           field<&ItemComponent::comment>("comment", "memo"),
                           field<&ItemComponent::level>("level", "level"),
                           field<&ItemComponent::componentTypeCode>("componentTypeCode", "parttype"),
                       });
        // The two pairs have similar keys that are easy to swap: "artid" and "color" belong to the
        // compound item, "artpartid" and "colorpart" to the component. The quantity is not among
        // these columns, nor among the labels below.
        r.rowColumns = {{"artid", 20, nullptr, "itemId"},
                        {"color", 5, nullptr, "itemColorId"},
                        {"order", 5, nullptr, "order"},
                        {"artpartid", 20, nullptr, "componentItemId"},
                        {"colorpart", 9, nullptr, "componentColorId"}};
        r.toStringLabels = {"itemId", "itemColorId", "order", "componentItemId", "componentColorId"};
        return r;
    }();
    return s;
}

}  // namespace neska
