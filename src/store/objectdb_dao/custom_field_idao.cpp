#include "store/objectdb_dao/custom_field_idao.h"

#include <memory>
#include <vector>

#include "model/dictionary/tables/dic_custom_field.h"

namespace neska {

template class BaseIDAO<CustomField>;

CustomFieldIDAO::CustomFieldIDAO() : BaseIDAO(std::make_shared<DicCustomField>()) {}

Result<std::optional<CustomField>> CustomFieldIDAO::getByApiTableIdApiFieldNameSync(
    const std::string& apiTableId, const std::string& apiFieldName) const {
    return firstOf("getByApiTableIdApiFieldNameSync",
                   {.count = 1,
                    .filters = {{"apiTableId", apiTableId}, {"apiFieldName", apiFieldName}, {"deleted", false}}});
}

Result<std::vector<CustomField>> CustomFieldIDAO::getList(const std::string& apiTableId) const {
    // The table's name as a condition of its own, not of the map: the map's equality would walk
    // the index apiTableId_apiFieldName, in field-name order.
    std::vector<ObjectDbFilter> extra;
    if (!apiTableId.empty())
        extra.push_back(ObjectDbFilter::where({"apiTableId", ObjectDbOp::equal, DynValue(apiTableId), true}));
    return getListFilterSync({.filters = {{"deleted", false}}}, extra);
}

}  // namespace neska
