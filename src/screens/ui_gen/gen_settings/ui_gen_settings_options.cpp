/*
 * Builds the option pages for inventory, orders, accounting and projects, and stores what is
 * entered there. Each buildControls starts from the controls that UiGenSettingsToggle returns for
 * the page's main option, then appends settings, option switches and explanations in display
 * order. The inventory and order pages also show a list of codes kept as text in one setting;
 * their save hands commonSave a function that stores that list along with the rest. Controls are
 * found again by field name, so a name used when building must match the one used when validating
 * or saving.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_options.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "base/services/translation_service.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings_service.h"
#include "logic/services/use.h"
#include "model/services/maps.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_setting.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_toggle.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"

namespace neska {

namespace {

// Copies the code and label pairs into the type the list control takes, so that journals and
// warehouses can both go through addCodeList.
Field::Items choicesOf(const Maps::CodeLabels& labels) {
    Field::Items items;
    for (const auto& [code, label] : labels) items.emplace(code, label);
    return items;
}

// An option switch inside a page, marked " (*)" when the back office owns it, and its explanation.
void addOption(GenControls& controls, const std::string& useKey) {
    // An option not in use gets the control built from its key alone; the label, the mark and the
    // explanation are not looked up for it.
    if (!Use::isInUse(useKey)) {
        controls.push_back(FieldSetting::useControl(useKey));
        return;
    }
    // Both conditions are needed: the option is flagged read-only for logistics and isKeptInStep
    // answers true. With only one of them the label stays plain.
    const bool managed = Use::getUseValue(useKey).isLogisticsReadOnly && UiGenSettings::isKeptInStep();
    // The order page searches the labels for this same "(*)" to decide on its footnote, so the two
    // texts have to change together.
    controls.push_back(FieldSetting::useControl(useKey, UiGenSettings::optionLabel(useKey) + (managed ? " (*)" : "")));
    const std::string explanation = UiGenSettings::optionExplanation(useKey);
    if (!explanation.empty()) controls.push_back(Field::explanations(explanation));
}

// The prefix is empty because these pages have no numbered groups. The accounting page passes a
// width of 50 to put two settings side by side.
void addSetting(GenControls& controls, const std::string& key, double width = 100) {
    controls.push_back(FieldSetting::settingControl(key, {.prefixKey = "", .widthPercentage = width}));
}

// A value that is not a string reads as empty text, so asString is called only on a string.
std::string storedText(const std::string& key) {
    const DynValue value = Settings::get(key);
    return value.isString() ? value.asString() : std::string();
}

// A list of codes chosen among items, shown from its stored setting.
void addCodeList(GenControls& controls, const std::string& key, const Field::Items& items, const std::string& label) {
    // The select is made of several controls, moved in one by one in their order. listShown
    // converts the stored text for display and listStore applies listStored on the way back, so a
    // change of the stored format touches both.
    for (GenControlPtr& c : Field::multiCodeSelectControl(key, UiGenSettings::listShown(storedText(key)), items, label))
        controls.push_back(std::move(c));
}

// The page's list setting, stored inside the page's transaction; left alone when the page does
// not show it.
std::function<std::string()> listStore(const GenControls& controls, const std::string& key) {
    // The function holds controls by reference and the key by copy, so it may run only while the
    // caller's controls exist. Both saves create it as an argument of commonSave, from controls
    // that outlive that call.
    return [&controls, key] {
        const GenControlPtr list = Field::getControl(controls, key);
        // An absent or read-only list returns an empty string, which means no error, and
        // Settings::save is not reached.
        if (!list || list->isReadOnly) return std::string();
        return Settings::save(key, DynValue(UiGenSettings::listStored(Field::stringGet(controls, key))));
    };
}

}  // namespace

UiGenSettingsOptionsInventory::UiGenSettingsOptionsInventory()
    : UiGenSettingsPage(GenListForms::settingsOptionsInventory, "633^Settings / Options / Inventory") {}

// Serves as the switch's validator and is also called once by buildControls, so the first display
// and later changes follow the same list of names.
void UiGenSettingsOptionsInventory::_validateStockInDay(const GenControls& controls) {
    UiGenSettings::switchShows(controls, FieldSetting::fieldNameUse("STOCKINDAY"),
                               {kJournals, kTextJournal, FieldSetting::fieldNameInt("ART_DEFAULTROTATION"), kTextRotation});
}

GenControls UiGenSettingsOptionsInventory::buildControls(const GenRequest&) {
    GenControls controls = UiGenSettingsToggle::controlsToggle("STOCK");
    Field::addSeparator(controls, TS::l("634^General options"));

    Field::beginStick(controls);
    addSetting(controls, "ART_STOCK_TYPE");
    addSetting(controls, "STOCK_MAIN");
    addOption(controls, "MINQTY_BY_COLOR");
    addOption(controls, "MINQTY_BY_STKID");
    Field::finishStick(controls);

    controls.push_back(Field::separator("", TS::l("635^Stock in days")));
    addOption(controls, "STOCKINDAY");
    // addOption returns nothing, so the switch is looked up by its field name. If no control has
    // that name, no validator is attached.
    if (GenControlPtr toggle = Field::getControl(controls, FieldSetting::fieldNameUse("STOCKINDAY")))
        toggle->validate = UiGenSettings::showHide(&UiGenSettingsOptionsInventory::_validateStockInDay);

    // The result holds either the journals of these four types or an error text, so value() is
    // read only in the branch where ok() is true.
    Result<std::vector<Journal>> journals = JournalLDAO::getJournalsOfTypes({"CD", "CC", "CI", "CB"});
    if (!journals.ok()) {
        // Without the journals the list cannot be chosen, and stays as stored.
        controls.push_back(Field::textControl(journals.error(), {.fieldName = kJournals}));
    } else {
        addCodeList(controls, kJournals, choicesOf(JournalLDAO::getMap(journals.value())),
                    TS::l("636^Journals to compute the stock in days"));
    }
    // This explanation is given a field name so that _validateStockInDay can hide it together with
    // the list; the one on rotation below is named for the same reason.
    controls.push_back(Field::explanations(
        TS::l("637^You must select the journals used to remove items from inventory for sale. ") +
            TS::l("638^Typically, these are customer delivery and returns journals or invoice and credit note journals."),
        kTextJournal));
    addSetting(controls, "ART_DEFAULTROTATION");
    controls.push_back(Field::explanations(
        TS::l("639^Enter a count of days which allows to compute the stock rotation of most items. ") +
            TS::l("640^The count of days can be specified for each item but if it is not, the default value that you "
                  "enter here will be used. ") +
            TS::l("641^If most of your items have a fast rotation (you sell 1 every week), you can enter a small "
                  "value (30 days for example). ") +
            TS::l("642^If most of your items have a slow rotation (you sell 1 every quarter), you can enter a large "
                  "value (365 days for example). "),
        kTextRotation));

    controls.push_back(Field::separator("", TS::l("3753^Stock valuation")));
    controls.push_back(Field::textControl(TS::l("643^Default method for items:")));
    Field::beginStick(controls);
    // The order of the keys in this array is the order of the settings inside the frame.
    for (const char* key : {"ART_VALUE_TYPE_OUT", "ART_VALUE_TYPE_DEF", "ART_VALUE_TYPE_LOT", "ART_VALUE_TYPE_SER",
                            "ART_VALUE_TYPE_SET", "ART_VALUE_TYPE_SYS", "ART_VALUE_TYPE_KIT", "ART_VALUE_TYPE_BIZ"})
        addSetting(controls, key);
    Field::finishStick(controls);
    controls.push_back(Field::textControl(TS::l("644^Add the cost of production:")));
    addSetting(controls, "ART_VALUE_PROPRICE");
    // The false passed here is the fallback value. The notice needs a stored bool that is true; a
    // value of another type counts as off and shows nothing.
    const DynValue production = SettingsService::getSettingIsolateSync("FACTORY_DELIVERY_ADD_PROD", DynValue(false));
    if (production.isBool() && production.asBool())
        controls.push_back(Field::explanations(
            TS::l("645^ATTENTION: The production cost is already added in the valuation of the produced item (see the "
                  "settings of the production).")));

    // Comes after the list, the rotation and both explanations have been added, because it acts on
    // controls already present in the list.
    _validateStockInDay(controls);
    return controls;
}

std::int64_t UiGenSettingsOptionsInventory::save(const GenControls& controls) {
    return UiGenSettings::commonSave(*this, controls, listStore(controls, kJournals));
}

UiGenSettingsOptionsOrder::UiGenSettingsOptionsOrder()
    : UiGenSettingsPage(GenListForms::settingsOptionsOrder, "654^Settings / Options / Orders") {}

GenControls UiGenSettingsOptionsOrder::buildControls(const GenRequest&) {
    GenControls controls = UiGenSettingsToggle::controlsToggle("ORDER");
    Field::beginStick(controls);
    addSetting(controls, "BACK_ORDER_BACKTOBACK");
    // These options go through addOption, so each can carry the "(*)" mark that is searched for
    // below.
    for (const char* key : {"PRIORITY", "RESERVED_QTY", "TRANSFERT_ORDER"}) addOption(controls, key);
    LookupCodeLDAO warehouses("STOCK");
    addCodeList(controls, kWarehouses, choicesOf(warehouses.getMap()),
                TS::l("655^Warn if stock is under the minimum for warehouses"));
    addOption(controls, "ORDER_BY_ARTICLE");
    addSetting(controls, "ORDER_BY_ARTICLE_DEFAULT");
    Field::finishStick(controls);

    // Runs once the options are all in the list. One marked label is enough: if PRIORITY is
    // managed, its label ends in " (*)" and the separator and footnote are added; with no mark,
    // neither appears. Null entries are skipped.
    bool marked = false;
    for (const GenControlPtr& c : controls) marked = marked || (c && StringTools::contains(c->label, "(*)"));
    if (marked) {
        controls.push_back(Field::separator());
        controls.push_back(Field::textControl(TS::l("656^(*) These options can only be modified in Zuzuridur.")));
    }
    return controls;
}

std::int64_t UiGenSettingsOptionsOrder::save(const GenControls& controls) {
    // Same path as the inventory page, with the warehouse list as the setting stored beside the
    // others.
    return UiGenSettings::commonSave(*this, controls, listStore(controls, kWarehouses));
}

UiGenSettingsOptionsAccounting::UiGenSettingsOptionsAccounting()
    : UiGenSettingsPage(GenListForms::settingsOptionsAccounting, "630^Settings / Options / Accounting") {}

GenControls UiGenSettingsOptionsAccounting::buildControls(const GenRequest&) {
    // One frame of the page: a title, then a purchase row and a sale row, each pairing a VAT
    // setting with an account setting.
    struct Block {
        const char* label;
        const char* purchaseVat;
        const char* purchaseAccount;
        const char* saleVat;
        const char* saleAccount;
    };
    // The labels stay untranslated in this static table; TS::l is applied in the loop, at each
    // build of the page, so the table holds no text of one language.
    static constexpr Block kBlocks[] = {
        {"547^National", "DEFAULT_ART_BUYVATID", "ACCOUNT_NATIONAL_PURCHASE", "DEFAULT_ART_VATID",
         "ACCOUNT_NATIONAL_SALE"},
        {"631^Community (EU)", "DEFAULT_COMMUNITY_BUYVATID", "ACCOUNT_COMMUNITY_PURCHASE", "DEFAULT_COMMUNITY_VATID",
         "ACCOUNT_COMMUNITY_SALE"},
        {"549^International", "DEFAULT_INTERNATIONAL_BUYVATID", "ACCOUNT_INTERNATIONAL_PURCHASE",
         "DEFAULT_INTERNATIONAL_VATID", "ACCOUNT_INTERNATIONAL_SALE"},
    };
    GenControls controls = UiGenSettingsToggle::controlsToggle("ACCOUNT");
    for (const Block& block : kBlocks) {
        controls.push_back(Field::separator("", TS::l(block.label)));
        Field::beginStick(controls);
        Field::beginRow(controls);
        // Two widths of 50 fill a row of 100. The national block puts DEFAULT_ART_BUYVATID beside
        // ACCOUNT_NATIONAL_PURCHASE, then the sale pair on the next row.
        addSetting(controls, block.purchaseVat, 50);
        addSetting(controls, block.purchaseAccount, 50);
        Field::finishRow(controls);
        Field::beginRow(controls);
        addSetting(controls, block.saleVat, 50);
        addSetting(controls, block.saleAccount, 50);
        Field::finishRow(controls);
        Field::finishStick(controls);
    }
    return controls;
}

UiGenSettingsOptionsProject::UiGenSettingsOptionsProject()
    : UiGenSettingsPage(GenListForms::settingsOptionsProject, "650^Settings / Options / Projects") {}

GenControls UiGenSettingsOptionsProject::buildControls(const GenRequest&) {
    GenControls controls = UiGenSettingsToggle::controlsToggle("CRM");
    addSetting(controls, "CRM_USE_OPPORTUNITY");
    // This switch is added as a setting and not through addOption, so its explanation has to be
    // appended here.
    const std::string explanation = UiGenSettings::optionExplanation("CRM_USE_OPPORTUNITY");
    if (!explanation.empty()) controls.push_back(Field::explanations(explanation));
    return controls;
}

std::int64_t UiGenSettingsOptionsProject::save(const GenControls& controls) {
    // The store comes first and the cache is cleared after it; cleared earlier, the cache could be
    // filled again with the old value. A zero answer leaves the cache alone, and the answer is
    // returned unchanged in both cases.
    const std::int64_t answer = UiGenSettings::commonSave(*this, controls);
    // The opportunities are an option too, read through the option table's cache.
    if (answer) Use::clearCache();
    return answer;
}

}  // namespace neska
