#pragma once

#include "model/om_api/attachment.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<Attachment>;

// The attachments of the folder in the object database: the twin of AttachmentSDAO, found by
// attachmentId and by owner (table and key) through their indexes.
class AttachmentIDAO : public BaseIDAO<Attachment> {
public:
    AttachmentIDAO();
};

}  // namespace neska
