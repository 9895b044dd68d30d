/*
 * Provides the Contact instantiation that users of the header link against.
 */
#include "store/objectdb_dao/contact_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_contact.h"

namespace neska {

template class BaseIDAO<Contact>;

ContactIDAO::ContactIDAO() : BaseIDAO(std::make_shared<DicContact>()) {}

}  // namespace neska
