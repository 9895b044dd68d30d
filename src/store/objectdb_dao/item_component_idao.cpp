/*
 * Binds the generic store to the component lines' dictionary and instantiates its template here.
 */
#include "store/objectdb_dao/item_component_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_item_component.h"

namespace neska {

template class BaseIDAO<ItemComponent>;

ItemComponentIDAO::ItemComponentIDAO() : BaseIDAO(std::make_shared<DicItemComponent>()) {}

}  // namespace neska
