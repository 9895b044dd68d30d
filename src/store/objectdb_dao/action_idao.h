#pragma once

#include "model/om_api/action.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<Action>;

// The follow-up actions of the folder in the object database: the twin of ActionSDAO, found by
// actionId, sysUId and server id through their indexes, and the actions of one document through
// the index docJournalId_docNumber. It has no text index of the bodies: a search of the body
// tests every action, as the SQLite store does for a text its index cannot serve.
class ActionIDAO : public BaseIDAO<Action> {
public:
    ActionIDAO();
};

}  // namespace neska
