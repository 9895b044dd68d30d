#include "screens/ui_gen/gen_settings/ui_gen_settings_company_multi.h"

#include <exception>
#include <optional>
#include <utility>

#include "base/services/cache_service.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_company.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/services/sqlite_service.h"
#include "store/dao_client/unit_of_work.h"

namespace neska {

namespace {

using C = SettingsCompany;

std::string multiStored(const std::string& key) {
    const DynValue value = Settings::get(key);
    return value.isString() ? value.asString() : std::string();
}

// The company of that short name: its code, its NAME setting and, for the first one still
// unregistered, the main company's data. "" or the failure.
std::string writeCompany(LookupCodeLDAO& codes, int index, const std::string& code, const std::string& name) {
    if (std::string e = codes.createIfNotExist(code, name.empty() ? code : name); !e.empty()) return e;
    if (std::string e = Settings::save(C::keyName(code), DynValue(code)); !e.empty()) return e;
    if (index != 0 || !UiGenSettingsCompany::zaviviUuid(code).empty()) return "";
    for (const std::string& n : UiGenSettingsCompanyMulti::copiedNames()) {
        const std::string mainKey = "COMPANY_" + n;
        if (std::string e = Settings::save(code + "_" + mainKey, Settings::get(mainKey)); !e.empty()) return e;
    }
    return "";
}

}  // namespace

UiGenSettingsCompanyMulti::UiGenSettingsCompanyMulti()
    : UiGenSettingsPage(GenListForms::settingsCompanyMulti, "607^Settings / Company data/ Multi") {}

const std::vector<std::string>& UiGenSettingsCompanyMulti::copiedNames() {
    static const std::vector<std::string> names = {
        "ADDRESS", "ADDRESS_N", "BANK", "CITY", "CITY_N", "NUM", "NUM_N", "COUNTRY", "COUNTRY_N", "CURRID",
        "EMAIL", "FAX", "ZAVIVI_STATUS", "ZAVIVI_UUID", "IBAN", "IBAN_ZAVIVI_UUID", "ISENTERPRISE", "COUNTRYCODE",
        "NAME", "NAME_N", "NAME_ZAVIVI_UUID", "TEL", "STREETNUMBER", "SWIFT", "VAT", "WEB", "ZIP", "ZIP_N"};
    return names;
}

std::string UiGenSettingsCompanyMulti::proposedShortName(const std::string& mainName) {
    const std::string upper = StringTools::toUpper(mainName);
    return StringTools::length(upper) > 10 ? StringTools::substring(upper, 0, 10) : upper;
}

GenControls UiGenSettingsCompanyMulti::buildControls(const GenRequest&) {
    GenControls controls;
    controls.push_back(Field::explanations(UiGenSettingsCompany::multiCompanyExplanation()));
    const std::string mainName = multiStored(C::keyName());
    for (int i = 0; i < 2; ++i) {
        controls.push_back(Field::separator("", TS::lArgs("608^Company {0}", {DynValue(i == 0 ? " 1 (default)" : "2")})));
        Field::beginStick(controls);
        GenControlPtr code = Field::stringControl(fieldCode(i), TS::l("609^Company short name"), 10,
                                                  i == 0 ? proposedShortName(mainName) : std::string());
        const std::string name = fieldCode(i);
        code->onChanged = [name](GenControls list, PageRef) {
            Field::stringSet(list, StringTools::toUpper(Field::stringGet(list, name)), name);
            return ready(std::optional<std::string>(UiGenSettings::kUpdateControls));
        };
        controls.push_back(std::move(code));
        controls.push_back(Field::stringControl(fieldName(i), TS::l("311^Company name"), 40, i == 0 ? mainName : ""));
        Field::finishStick(controls);
    }
    GenControlPtr saveButton = GenControl::buttonSave();
    saveButton->isSmall = true;
    controls.push_back(std::move(saveButton));
    return controls;
}

std::int64_t UiGenSettingsCompanyMulti::save(const GenControls& controls) {
    std::string codes[2];
    std::string names[2];
    for (int i = 0; i < 2; ++i) {
        codes[i] = StringTools::toUpper(StringTools::trim(Field::stringGet(controls, fieldCode(i))));
        names[i] = StringTools::trim(Field::stringGet(controls, fieldName(i)));
        if (codes[i].empty())
            return UiGenSettings::answer(*this, TS::lArgs("610^Short name {0} cannot be empty", {DynValue(std::to_string(i + 1))}));
    }
    // One code for both would give the second company the first one's data and registration.
    if (codes[0] == codes[1]) return UiGenSettings::answer(*this, TS::l(kSameShortNames));
    if (Result<LookupTable> table = LookupTableLDAO::getByName(kTable); !table.ok()) {
        LogService::error("SettingsCompanyMulti: " + table.error());
        return UiGenSettings::answer(*this, TS::lArgs("611^Can't create the lookup table 'bookingCompany' ({0})",
                                                      {DynValue(std::string(kTable))}));
    }
    std::string error;
    try {
        error = UnitOfWork::run([&codes, &names]() -> std::string {
            LookupCodeLDAO lookup(kTable);
            for (int i = 0; i < 2; ++i)
                if (std::string e = writeCompany(lookup, i, codes[i], names[i]); !e.empty()) return e;
            return "";
        });
    } catch (const std::exception& e) {
        error = std::string("SettingsCompanyMulti.save : ") + e.what();
        LogService::error(error);
    }
    // What a refused transaction left in the caches is not what is stored.
    CacheService::clearSettings();
    return UiGenSettings::answer(*this, std::move(error));
}

}  // namespace neska
