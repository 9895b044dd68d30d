#pragma once

#include <optional>
#include <string>

#include "model/om_api/custom_table.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<CustomTable>;

// The user-defined tables of the server in the object database: the twin of CustomTableSDAO.
class CustomTableIDAO : public BaseIDAO<CustomTable> {
public:
    CustomTableIDAO();

    // The first not-deleted table (by local id) with exactly that server name; "" finds a table
    // whose server name is empty.
    Result<std::optional<CustomTable>> getByApiTableIdSync(const std::string& apiTableId) const;
};

}  // namespace neska
