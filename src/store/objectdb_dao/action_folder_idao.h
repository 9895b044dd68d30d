#pragma once

#include "model/om_api/action_folder.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<ActionFolder>;

// The action folders of the folder in the object database: the twin of ActionFolderSDAO, found
// by actionFolderId through its index and listed by text1 along its own. Like every store, its
// sysUIdExists counts deleted folders, so a uid is never handed out twice.
class ActionFolderIDAO : public BaseIDAO<ActionFolder> {
public:
    ActionFolderIDAO();
};

}  // namespace neska
