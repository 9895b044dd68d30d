#include "logic/email/mailgun.h"

#include "base/services/translation_service.h"

namespace neska {

Result<MailgunCredentials> Mailgun::loadCredentials() { return failure(TS::l(kNotAvailable)); }

}  // namespace neska
