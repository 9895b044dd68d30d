#include "dao_client/attachment_ldao.h"

#include "services/store/right_service.h"

namespace neska {

std::string AttachmentLDAO::canDelete(const BaseOM& record) { return RightService::canDeleteObj(record); }

std::string AttachmentLDAO::_add(const std::string& text, const std::string& localValue,
                                 const std::string& serverValue, const std::string& label) {
    if (localValue != serverValue) return text;
    return text + (text.empty() ? "" : "\n") + "- " + label + " = " + localValue;
}

}  // namespace neska
