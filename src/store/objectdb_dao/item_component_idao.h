#pragma once

#include "model/om_api/item_component.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<ItemComponent>;

// The component lines of compound items in the object database: the twin of ItemComponentSDAO.
// A line has no business key: it is found by its sysUId or server id. The indexes itemId and
// componentItemId (hashed) keep the lines of one compound item, or of one component, together.
// The level and the order keep their width, and the quantities their precision, as on SQLite.
class ItemComponentIDAO : public BaseIDAO<ItemComponent> {
public:
    ItemComponentIDAO();
};

}  // namespace neska
