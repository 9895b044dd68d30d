#include "screens/ui_gen/gen_settings/ui_gen_settings_company_peppol.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/invoice/ubl/zavivi_credentials.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "logic/services/settings_service.h"
#include "model/services/maps.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_setting.h"
#include "screens/ui_gen/file_save_prompt.h"
#include "screens/ui_gen/gen_list_forms.h"

namespace neska {

namespace {

using PC = SettingsCompany;

std::string advancedStored(const std::string& key) {
    const DynValue value = Settings::get(key);
    return value.isString() ? value.asString() : std::string();
}

std::shared_ptr<UiGenSettingsCompanyPeppol> peppolPageOf(const std::weak_ptr<GenListForm>& weak) {
    return std::static_pointer_cast<UiGenSettingsCompanyPeppol>(weak.lock());
}

GenControlPtr advancedSetting(GenControls& controls, const std::string& key, bool readOnly, double width = 100) {
    GenControlPtr control = FieldSetting::settingControl(key, {.prefixKey = "", .widthPercentage = width});
    control->isReadOnly = readOnly;
    controls.push_back(control);
    return control;
}

Task<std::string> advancedOpenSuppliers(GenControls, PageRef page) {
    (void)co_await GenListForm::openList(page, GenListForms::peppolSupplier);
    co_return std::string();
}

GenControlPtr advancedSmallText(std::string text) {
    GenControlPtr control = Field::explanations(std::move(text));
    control->isSmall = true;
    return control;
}

}  // namespace

UiGenSettingsCompanyPeppol::UiGenSettingsCompanyPeppol()
    : UiGenSettingsPage(GenListForms::settingsCompanyPeppol, "2974^Settings / Company data / Peppol") {}

std::string UiGenSettingsCompanyPeppol::_zaviviUuid(const std::string& prefix) {
    return advancedStored(PC::keyZaviviUuid(prefix));
}

std::string UiGenSettingsCompanyPeppol::checkDurationDaysExplanation() {
    return TS::l("2988^The check duration days is the number of days to look back for documents to check their status.\n") +
           TS::l("2989^For example, if you set it to 45 days, every time you click on 'Check status', Neska will check "
                 "the status of all documents sent in the last 45 days that are in one of the selected statuses to "
                 "check.\n") +
           TS::l("2990^If you send a lot of documents, you might want to reduce this value to avoid checking too many "
                 "documents at once.\n") +
           TS::l("2991^If you don't check the status often, you might want to increase this value to avoid missing "
                 "some documents.\n");
}

std::string UiGenSettingsCompanyPeppol::availableStatusesToCheck() {
    const std::vector<std::string> standard = PC::standardStatusesToCheck();
    std::vector<std::string> rejected;
    for (const std::string& s : StringTools::split(advancedStored(PC::keyPeppolRejectedStatuses()), ","))
        rejected.push_back(StringTools::trim(s));
    std::vector<std::string> out;
    for (const auto& [status, label] : Maps::zaviviOutboundDocumentTechnicalStatus()) {
        if (status.empty()) continue;
        if (std::find(standard.begin(), standard.end(), status) != standard.end()) continue;
        if (std::find(rejected.begin(), rejected.end(), status) != rejected.end()) continue;
        out.push_back(status);
    }
    return StringTools::join(out, " or ");
}

std::string UiGenSettingsCompanyPeppol::checkStatusesExplanation() {
    return TS::lArgs("2986^Standard statuses to check are: {0}\n",
                     {DynValue(StringTools::join(PC::standardStatusesToCheck(), ","))}) +
           TS::lArgs("2987^You could add for example: {0}\n", {DynValue(availableStatusesToCheck())});
}

std::string UiGenSettingsCompanyPeppol::backupText(const std::string& prefix) {
    return TS::l("2980^Company VAT: ") + advancedStored(PC::keyVatNumber(prefix)) + "\n" +
           advancedStored(PC::keyZaviviUuid(prefix)) + "\n\n" + TS::l("2981^Company name: ") +
           advancedStored(PC::keyName(prefix)) + "\n" + advancedStored(PC::keyNameUuid(prefix)) + "\n\n" +
           TS::l("2982^Company IBAN: ") + advancedStored(PC::keyIban(prefix)) + "\n" + advancedStored(PC::keyIbanUuid(prefix)) +
           "\n\n" +
           TS::l("2983^Keep this information safe.\nIt could be needed to unregister or update your company "
                 "information in Peppol.\n");
}

std::string UiGenSettingsCompanyPeppol::backupFileName(const std::string& prefix) {
    return FileSavePrompt::plainFileName("backup_peppol_uuid_" +
                                         StringTools::removeSeparators(advancedStored(PC::keyVatNumber(prefix))) + ".txt");
}

Task<std::string> UiGenSettingsCompanyPeppol::_backup(std::string prefix) {
    const FileSavePrompt::Answer answer =
        co_await FileSavePrompt::saveStringToFilePrompt(backupText(prefix), backupFileName(prefix));
    if (answer.cancelled) co_return TS::l("2984^Operation cancelled");
    if (!answer.error.empty()) co_return answer.error;
    co_return TS::lArgs("2985^Backup done in file '{0}'", {DynValue(answer.path)});
}

Task<GenControls> UiGenSettingsCompanyPeppol::genFormGetControls(GenRequest r) {
    // A new opening takes the company and the id switch it is given; a rebuild of the page shown
    // keeps the user's tick.
    const bool rebuild = shown_.mounted() && shown_.get() == r.context.get();
    if (!rebuild) {
        shown_ = r.context;
        bookingCompanyCode = StringTools::trim(r.parentTableName);
        uuidsReadOnly = true;
        if (r.args) {
            const auto found = r.args->find("uuidsReadOnly");
            if (found != r.args->end() && found->second.isBool()) uuidsReadOnly = found->second.asBool();
        }
    }
    return UiGenSettingsPage::genFormGetControls(std::move(r));
}

GenControls UiGenSettingsCompanyPeppol::buildControls(const GenRequest&) {
    const std::string p = bookingCompanyCode;
    const bool registered = !_zaviviUuid(p).empty();
    GenControls controls;
    advancedSetting(controls, PC::keyPeppolEnvironment(), true);
    controls.push_back(Field::separator("sepRegister", TS::l("2975^Registered information (UUID)")));

    std::weak_ptr<GenListForm> me = weak_from_this();
    GenControlPtr editUuid = Field::booleanControl(!uuidsReadOnly, kEditUuid, TS::l("2976^Enable edit of Uuids"));
    editUuid->validate = [me](GenControls list, PageRef) {
        if (std::shared_ptr<UiGenSettingsCompanyPeppol> self = peppolPageOf(me))
            self->uuidsReadOnly = !Field::booleanGet(list, kEditUuid);
        return ready(std::string(kRefreshAll));
    };
    controls.push_back(std::move(editUuid));

    const std::vector<std::pair<std::string, std::string>> sticks = {
        {PC::keyVatNumber(p), PC::keyZaviviUuid(p)}, {PC::keyName(p), PC::keyNameUuid(p)}, {PC::keyIban(p), PC::keyIbanUuid(p)}};
    for (const auto& [value, id] : sticks) {
        Field::beginStick(controls);
        advancedSetting(controls, value, true);
        advancedSetting(controls, id, uuidsReadOnly);
        Field::finishStick(controls);
    }

    if (registered) {
        controls.push_back(Field::separator("", TS::l("2977^Advanced Peppol options")));
        GenControlPtr editAdvanced =
            Field::booleanControl(!advancedReadOnly, kEditAdvanced, TS::l("2978^Enable edit of advanced options"));
        editAdvanced->validate = [me](GenControls list, PageRef) {
            if (std::shared_ptr<UiGenSettingsCompanyPeppol> self = peppolPageOf(me))
                self->advancedReadOnly = !Field::booleanGet(list, kEditAdvanced);
            return ready(std::string(kRefreshAll));
        };
        controls.push_back(std::move(editAdvanced));
        advancedSetting(controls, PC::keyPeppolCheckStatuses(), advancedReadOnly);
        controls.push_back(advancedSmallText(checkStatusesExplanation()));
        // A whole number of days, whatever type the stored value has.
        const std::string daysKey = PC::keyPeppolCheckDurationDays();
        const DynValue stored = Settings::get(daysKey);
        const std::int64_t dayCount = stored.isInt()      ? stored.asInt()
                                      : stored.isDouble() ? static_cast<std::int64_t>(stored.asDouble())
                                                          : 45;
        GenControlPtr days = Field::integerControl(FieldSetting::fieldNameInt(daysKey),
                                                   TS::l("3075^Peppol check duration days"), dayCount);
        days->isButtons = true;
        days->isReadOnly = advancedReadOnly;
        controls.push_back(days);
        controls.push_back(advancedSmallText(checkDurationDaysExplanation()));
    }

    Field::beginRow(controls);
    GenControlPtr saveButton = GenControl::buttonSave();
    saveButton->isSmall = true;
    controls.push_back(std::move(saveButton));
    if (registered) {
        controls.push_back(GenControl::buttonFunction(
            TS::l("2979^Backup UUID"),
            [me](GenControls, PageRef) {
                std::shared_ptr<UiGenSettingsCompanyPeppol> self = peppolPageOf(me);
                return _backup(self ? self->bookingCompanyCode : std::string());
            },
            {.fieldName = kBackup, .isSmall = true}));
    }
    controls.push_back(GenControl::buttonFunction(TS::l("3689^Peppol Suppliers"), advancedOpenSuppliers,
                                                  {.fieldName = kSuppliers, .isSmall = true}));
    Field::finishRow(controls);
    return controls;
}

std::int64_t UiGenSettingsCompanyPeppol::save(const GenControls& controls) {
    lastError.clear();
    CacheService::clearSettings();
    std::string error = UiGenSettings::store(controls, [] {
        // The dashboard statistics are computed again.
        return SettingsService::saveSettingIsolateSync("no_cache_doc_updated", DynValue(true));
    });
    if (error.empty()) error = UiGenSettings::startExport();
    // The next access-point request loads the ids and environment saved here.
    ZaviviCredentials::clear();
    return UiGenSettings::answer(*this, std::move(error));
}

}  // namespace neska
