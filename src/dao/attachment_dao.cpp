/*
 * Routes the reads and the delete of Attachment records to BaseDAO. The caller chooses the
 * parameters of a read, while a delete takes those of the current session.
 */
#include "dao/attachment_dao.h"

#include "dao/base_dao.h"
#include "services/base/session_service.h"

namespace neska {

const ServerTable& AttachmentDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Attachment::recordSchema());
    return table;
}

std::optional<std::vector<Attachment>> AttachmentDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return BaseDAO::getList<Attachment>(apiParam, serverTable(), 0, where);
}

void AttachmentDAO::deleteOne(const Attachment& attachment) {
    BaseDAO::deleteOne(SessionService::apiParam(), serverTable(), attachment);
}

}  // namespace neska
