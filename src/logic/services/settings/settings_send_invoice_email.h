#pragma once

#include <optional>
#include <string>

#include "logic/services/settings/setting.h"

namespace neska {

// The message that goes with an invoice sent by e-mail.
class SettingsSendInvoiceEmail {
public:
    std::optional<Setting> getSetting(const std::string& key) const;
};

}  // namespace neska
