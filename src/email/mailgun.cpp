/*
 * Answers a request for Mailgun credentials with a failure carrying the translated kNotAvailable
 * text.
 */
#include "email/mailgun.h"

#include "services/base/translation_service.h"

namespace neska {

Result<MailgunCredentials> Mailgun::loadCredentials() { return failure(TS::l(kNotAvailable)); }

}  // namespace neska
