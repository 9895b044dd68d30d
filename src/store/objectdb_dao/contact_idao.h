#pragma once

#include "model/om_api/contact.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<Contact>;

// The contact persons of third parties in the object database: the twin of ContactSDAO, found
// by their key (contactId) and their server id through the indexes of those properties.
class ContactIDAO : public BaseIDAO<Contact> {
public:
    ContactIDAO();
};

}  // namespace neska
