/*
 * Carries the behaviour that settings pages share, from building their controls to answering a
 * save. A page derived from UiGenSettingsPage supplies buildControls; genFormGetControls wraps it
 * so that an exception ends as error controls, and genFormSave hands the page's controls to the
 * virtual save. The base save goes through commonSave: store writes the controls in one
 * transaction, startExport follows if that gave no error, and answer turns the resulting text into
 * 1 or 0. Errors travel as strings, an empty one meaning success, and the saving helpers turn
 * exceptions into such strings.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"

#include <exception>
#include <map>
#include <utility>

#include "base/services/cache_service.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "logic/services/field_size.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/use.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_setting.h"
#include "store/services/sqlite_service.h"
#include "store/dao_client/unit_of_work.h"

namespace neska {

namespace {

// Both pointers are dereferenced to test for an empty text, which counts as none, so neither may
// be null.
struct ShownTexts {
    const char* label;
    const char* explanation;
};

// The options the option table leaves without a label or an explanation; the pages show these.
const std::map<std::string, ShownTexts, std::less<>>& shownTexts() {
    // Built once, on the first call, and not changed afterwards, so pointers into it stay valid
    // while the program runs.
    static const std::map<std::string, ShownTexts, std::less<>> texts = {
            {"STOCK", {"Inventory management", "This option allows to manage the stock of the items per warehouse."}},
            {"ORDER", {"Orders", "This option allows to manage customer and supplier orders and their back orders."}},
            {"CRM", {"Projects", "This option allows to follow projects and their actions."}},
            {"PAY", {"Payments", "This option allows to record the payments of documents and to send payment reminders."}},
            {"POS", {"Point of sale", "This option allows to sell at the counter, with tickets and loyalty cards."}},
            {"TAX", {"Extra taxes", "This option allows to add taxes such as recycling contributions to the price of items."}},
            {"ECOM", {"E-Commerce", "This option allows to exchange items and orders with a web shop."}},
            {"INTRASTAT", {"Intrastat", "This option allows to record the data of the Intrastat declaration."}},
            {"SUBSCRIPTION", {"Subscriptions", "This option allows to repeat documents at a regular frequency from a subscription journal."}},
            {"LOTSER", {"619^Batch/Serial number", "This option allows to follow the stock of items by batch or serial number."}},
            {"ARTPART", {"Compound items", "This option allows to build items out of other items."}},
            {"MINQTY_BY_COLOR", {"", "This option allows to set a minimum stock for each color of an item."}},
            {"MINQTY_BY_STKID", {"", "This option allows to set a minimum stock for each warehouse."}},
            {"STOCKINDAY", {"", "This option shows for how many days of sales the stock lasts."}},
            {"RESERVED_QTY", {"", "This option allows to reserve quantities of stock for orders."}},
            {"TRANSFERT_ORDER", {"", "This option allows to request transfers of stock between warehouses."}},
    };
    return texts;
}

// Null when the key has no entry here; callers test that before they look at the texts.
const ShownTexts* ownTexts(const std::string& useKey) {
    const auto& texts = shownTexts();
    auto it = texts.find(useKey);
    return it == texts.end() ? nullptr : &it->second;
}

// The caches that a write fills before it knows whether its transaction will be kept.
void dropWrittenCaches() {
    Use::clearCache();
    Count::clearCache();
    FieldSize::clearCache();
    CacheService::clearSettings();
}

// Logs the failure and hands the same text back for the page: "store" with a what() of "disk full"
// gives "store : disk full".
std::string settingsFailure(const std::string& where, const std::exception& e) {
    std::string text = where + " : " + e.what();
    LogService::error(text);
    return text;
}

}  // namespace

void UiGenSettings::setStandardFlags(GenListForm& page) {
    page.isFolderSpecific = true;
    page.listSearch = true;
    page.listPreview = false;
    page.listAdd = true;
    page.listForm = true;
    page.listMaxWidth = 1000.0;
    page.formDelete = false;
    page.formSave = true;
    page.formMaxWidth = 1000.0;
    page.lastError.clear();
}

// A session without cloud access counts as not kept in step; the access is tested before its type
// is read.
bool UiGenSettings::isKeptInStep() {
    const auto& access = SessionService::apiParam().cloudDbAccess;
    return access && access->dbType == "logistics";
}

// Tries three sources in order: the name in the option table, the pages' own label in translation,
// then the key itself. A key "ABC" that neither source knows is shown as "ABC".
std::string UiGenSettings::optionLabel(const std::string& useKey) {
    std::string label = Use::getName(useKey);
    if (label.empty())
        if (const ShownTexts* own = ownTexts(useKey); own && *own->label) label = TS::l(own->label);
    return label.empty() ? useKey : label;
}

// Unlike the label, this has no last resort: an option unknown to both sources gets an empty
// explanation.
std::string UiGenSettings::optionExplanation(const std::string& useKey) {
    std::string text = Use::getUseValue(useKey).description;
    if (text.empty())
        if (const ShownTexts* own = ownTexts(useKey); own && *own->explanation) text = TS::l(own->explanation);
    return text;
}

std::string UiGenSettings::store(const GenControls& controls, const std::function<std::string()>& more) {
    std::string answer;
    try {
        answer = UnitOfWork::run([&controls, &more]() -> std::string {
            for (const GenControlPtr& control : controls) {
                // Null entries are passed over as well, since the control is dereferenced below.
                if (!control || control->isReadOnly) continue;
                std::string error = FieldSetting::saveSettingSync(*control);
                // The first error ends the work: the controls after it and more are not reached.
                if (!error.empty()) return error;
            }
            // An empty std::function throws when called, so a page with nothing more to store is
            // answered here with success.
            return more ? more() : std::string();
        });
    } catch (const std::exception& e) {
        answer = settingsFailure("store", e);
    }
    // Comes after the transaction has ended, for a returned error and a caught exception alike.
    // Without it the caches could go on serving values that were not kept.
    if (!answer.empty()) dropWrittenCaches();
    return answer;
}

std::string UiGenSettings::startExport() {
    try {
        SyncServiceExport::exportAll();
    } catch (const std::exception& e) {
        // The settings are already stored when this runs from commonSave, so a failure here
        // reports the export and undoes nothing.
        return settingsFailure("exportAll", e);
    }
    return "";
}

std::int64_t UiGenSettings::answer(GenListForm& page, std::string error) {
    // An empty error also wipes the text left by an earlier save.
    page.lastError = std::move(error);
    return page.lastError.empty() ? 1 : 0;
}

std::int64_t UiGenSettings::commonSave(GenListForm& page, const GenControls& controls,
                                       const std::function<std::string()>& more) {
    std::string error = store(controls, more);
    // Runs after store has returned, outside its transaction. If the run cannot start, the page
    // still answers 0 with the reason, although its settings are in.
    if (error.empty()) error = startExport();
    return answer(page, std::move(error));
}

std::int64_t UiGenSettings::optionOnlySave(GenListForm& page, const GenControls& controls, const std::string& useKey) {
    // The switch is looked up by the field name derived from the option key, the name under which
    // the page must have built it.
    const GenControlPtr toggle = Field::getControl(controls, FieldSetting::fieldNameUse(useKey));
    // Owned by the back office, or not shown at all: what is stored stays.
    if (!toggle || toggle->isReadOnly) return answer(page, "");
    const bool on = Field::booleanGet(controls, toggle->fieldName);
    std::string error;
    try {
        // Two ways to fail end in the same string: a text returned by the save, or an exception
        // caught below.
        error = Use::save(useKey, on);
    } catch (const std::exception& e) {
        error = settingsFailure("save(" + useKey + ")", e);
    }
    return answer(page, std::move(error));
}

// The rule is moved into the validator and lives as long as it does. The list arrives by value but
// holds pointers, so what the rule changes is seen in the page's own controls.
GenValidate UiGenSettings::showHide(std::function<void(const GenControls&)> rule) {
    return [rule = std::move(rule)](GenControls controls, PageRef) {
        rule(controls);
        return ready(std::string(kUpdateControls));
    };
}

void UiGenSettings::switchShows(const GenControls& controls, const std::string& switchName,
                                const std::vector<std::string>& shown) {
    // Read once, then applied to the whole list: off hides the same controls that on shows.
    const bool on = Field::booleanGet(controls, switchName);
    for (const std::string& name : shown) Field::setVisible(controls, name, on);
}

// "A\rB" becomes "A, B"; listStored is the way back, so both must keep the same pair of
// separators.
std::string UiGenSettings::listShown(const std::string& stored) {
    return StringTools::join(StringTools::split(stored, "\r"), ", ");
}

std::string UiGenSettings::listStored(const std::string& shown) {
    return StringTools::join(StringTools::split(shown, ", "), "\r");
}

// The flags are set in the base constructor, so a derived page can still change them in its own.
UiGenSettingsPage::UiGenSettingsPage(std::string formName, std::string title)
    : GenListForm(std::move(formName)), title_(std::move(title)) {
    UiGenSettings::setStandardFlags(*this);
}

// Translated at each call, not at construction, so the title follows the language in use when it
// is asked for.
Task<std::string> UiGenSettingsPage::genFormGetTitle(GenRequest) { return ready(TS::l(title_)); }

Task<GenControls> UiGenSettingsPage::genFormGetControls(GenRequest r) {
    lastError.clear();
    try {
        // The virtual call stays inside the try, so what a derived page throws while building is
        // caught here.
        return ready(buildControls(r));
    } catch (const std::exception& e) {
        return ready(getErrorControls(settingsFailure(tableName + ".genFormGetControls", e)));
    }
}

// Pages change what is stored by overriding save; this entry only unpacks the request and wraps
// the result.
Task<std::int64_t> UiGenSettingsPage::genFormSave(GenRequest r) { return ready(save(r.controls)); }

std::int64_t UiGenSettingsPage::save(const GenControls& controls) { return UiGenSettings::commonSave(*this, controls); }

}  // namespace neska
