#include "services/email_service.h"

#include "services/base/log_service.h"
#include "tools/string_tools.h"

namespace neska {

bool EmailService::isBodyHtml() { return false; }

std::string EmailService::sendEmail(const std::string& /*body*/, const std::vector<std::string>& recipients,
                                    const std::string& subject) {
    const std::string error = "No e-mail provider is set up";
    LogService::error("EmailService.sendEmail(" + StringTools::join(recipients, ", ") + ", " + subject + "): " + error);
    return error;
}

}  // namespace neska
