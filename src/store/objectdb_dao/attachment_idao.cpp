#include "store/objectdb_dao/attachment_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_attachment.h"

namespace neska {

template class BaseIDAO<Attachment>;

AttachmentIDAO::AttachmentIDAO() : BaseIDAO(std::make_shared<DicAttachment>()) {}

}  // namespace neska
