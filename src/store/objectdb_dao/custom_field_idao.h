#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/custom_field.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<CustomField>;

// The user-defined fields of the server tables in the object database: the twin of
// CustomFieldSDAO. A field is found by its table's and its own server names through the index
// apiTableId_apiFieldName.
class CustomFieldIDAO : public BaseIDAO<CustomField> {
public:
    CustomFieldIDAO();

    // The first not-deleted field with exactly those two server names.
    Result<std::optional<CustomField>> getByApiTableIdApiFieldNameSync(const std::string& apiTableId,
                                                                       const std::string& apiFieldName) const;
    // The not-deleted fields of one server table (exactly that name), or of every table for "",
    // by local id: the order in which the SQLite store gives its rows.
    Result<std::vector<CustomField>> getList(const std::string& apiTableId) const;
};

}  // namespace neska
