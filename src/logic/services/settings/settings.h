#pragma once

#include <optional>
#include <string>

#include "base/tools/dyn_value.h"
#include "logic/services/settings/setting.h"

namespace neska {

class SettingsAccounting;
class SettingsAnalytics;
class SettingsCompany;
class SettingsFormat;
class SettingsInventory;
class SettingsInvoicing;
class SettingsItem;
class SettingsJournal;
class SettingsLocal;
class SettingsOrder;
class SettingsPayment;
class SettingsPeppol;
class SettingsPos;
class SettingsPrice;
class SettingsProject;
class SettingsReseller;
class SettingsSendInvoiceEmail;
class SettingsStandardLayout;
class SettingsTax;

// The settings known by name: each key is described by one group, whose descriptor gives the
// default that a read passes to the store, so that no caller repeats a default.
// The group objects are per thread, created at their first use.
class Settings {
public:
    // The descriptor of the first group that knows the key; a new one at each call.
    static std::optional<Setting> getSetting(const std::string& key);
    // The stored value, else the descriptor's default; with returnString its text form, and
    // for an unknown key the translated "not found" text. Without returnString an unknown key
    // throws std::runtime_error "Setting '<key>' not found".
    static DynValue get(const std::string& key, bool returnString = false);
    // Any key may be saved, described or not.
    [[nodiscard]] static std::string save(const std::string& key, const DynValue& value);
    [[nodiscard]] static std::string remove(const std::string& key);

    static SettingsLocal& local();
    static SettingsCompany& company();
    static SettingsPos& pos();
    static SettingsPrice& price();
    static SettingsItem& item();
    static SettingsInventory& inventory();
    static SettingsOrder& order();
    static SettingsPayment& payment();
    static SettingsPeppol& peppol();
    static SettingsAccounting& accounting();
    static SettingsAnalytics& analytics();
    static SettingsTax& tax();
    static SettingsReseller& reseller();
    static SettingsProject& project();
    static SettingsJournal& journal();
    static SettingsStandardLayout& layout();
    static SettingsFormat& format();
    static SettingsInvoicing& invoicing();
    static SettingsSendInvoiceEmail& sendInvoiceEmail();
};

}  // namespace neska
