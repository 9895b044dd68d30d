/*
 * Fills the screen registry in two groups, told apart by the flag given to
 * GenListForm::registerForm. The forms from common() get false and stay as they are, while those
 * from folder() get true and are thrown away and rebuilt by afterLogin(). Besides registering,
 * folder() installs three callbacks, one for analytics screens and two for document rows, which
 * tie forms to the objects made in the same pass. A new login therefore has to run the whole of
 * folder(), so that the callbacks and the registered forms keep belonging together.
 */
#include "screens/ui_gen/register/register_gen_list_form.h"

#include <memory>
#include <string>
#include <utility>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/dashboard/ui_gen_dashboard.h"
#include "screens/ui_gen/dashboard/ui_gen_stock_view_zoom.h"
#include "screens/ui_gen/doc/ui_gen_dbf_import_doc.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/doc/ui_gen_doc_deliver.h"
#include "screens/ui_gen/doc/ui_gen_doc_row.h"
#include "screens/ui_gen/doc/ui_gen_doc_select.h"
#include "screens/ui_gen/doc/ui_gen_doc_transform.h"
#include "screens/ui_gen/gen_action/ui_gen_action.h"
#include "screens/ui_gen/gen_business_logic/ui_gen_base_bl.h"
#include "screens/ui_gen/gen_business_logic/ui_gen_process_order_to_supplier.h"
#include "screens/ui_gen/gen_business_logic/ui_gen_process_order_to_supplier_param.h"
#include "screens/ui_gen/gen_item/item.h"
#include "screens/ui_gen/gen_item/item_picture.h"
#include "screens/ui_gen/gen_item/ui_gen_item_barcode.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_pos/ui_gen_agent_select.h"
#include "screens/ui_gen/gen_pos/ui_gen_cash_drawer.h"
#include "screens/ui_gen/gen_pos/ui_gen_cash_operation.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos_row.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos_open_ticket.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos_payment.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_about.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_analytics.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_company.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_company_peppol.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_company_register_peppol.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_company_multi.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_email.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_field_sizes.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_label.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout.h"
#include "screens/ui_gen/layout_forms/ui_gen_layout_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_options.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_prices_items.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_send_invoice_email.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_standard_layout.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_templates_lookup.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_pay.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_toggle.h"
#include "screens/ui_gen/master_data/ui_gen_action_folder.h"
#include "screens/ui_gen/master_data/ui_gen_action_type.h"
#include "screens/ui_gen/master_data/ui_gen_agent_pos.h"
#include "screens/ui_gen/master_data/ui_gen_analytics.h"
#include "screens/ui_gen/master_data/ui_gen_item_price.h"
#include "screens/ui_gen/master_data/ui_gen_batch_serial.h"
#include "screens/ui_gen/master_data/ui_gen_color.h"
#include "screens/ui_gen/master_data/ui_gen_color_grid.h"
#include "screens/ui_gen/master_data/ui_gen_discount.h"
#include "screens/ui_gen/master_data/ui_gen_journal.h"
#include "screens/ui_gen/master_data/ui_gen_lookup_code.h"
#include "screens/ui_gen/master_data/ui_gen_lookup_table.h"
#include "screens/ui_gen/master_data/ui_gen_peppol_supplier.h"
#include "screens/ui_gen/master_data/ui_gen_size_grid.h"
#include "screens/ui_gen/master_data/ui_gen_text_replacement.h"
#include "screens/ui_gen/master_data/ui_gen_text_replacement_config.h"
#include "screens/ui_gen/master_data/ui_gen_third_party.h"
#include "screens/ui_gen/master_data/ui_gen_user.h"
#include "screens/ui_gen/plugin/ui_gen_field_name_lookup.h"
#include "screens/ui_gen/plugin/ui_gen_gen_list_forms.h"
#include "screens/ui_gen/plugin/ui_gen_neska_plugin.h"
#include "screens/ui_gen/plugin/ui_gen_method_lookup.h"
#include "screens/ui_gen/plugin/ui_gen_neska_plugin_source.h"
#include "screens/ui_gen/plugin/ui_gen_plugin_function.h"
#include "screens/ui_gen/start/ui_gen_dbf_initialize.h"
#include "screens/ui_gen/start_screens.h"
#include "screens/ui_gen/tools/ui_gen_admin_log.h"
#include "screens/ui_gen/tools/ui_gen_browse.h"
#include "screens/ui_gen/tools/ui_gen_db_backup_restore.h"
#include "screens/ui_gen/tools/ui_gen_log_file.h"
#include "screens/ui_gen/tools/ui_gen_sync.h"
#include "screens/ui_gen/ui_gen.h"
#include "screens/ui_gen/ui_gen_access_denied.h"
#include "screens/ui_gen/ui_gen_param.h"
#include "screens/ui_gen/tools/ui_gen_chart_examples.h"
#include "screens/ui_gen/tools/ui_gen_file_sync_example.h"
#include "screens/ui_gen/tools/ui_gen_test_form.h"
#include "screens/ui_gen/tools/ui_gen_test_form_devneska.h"
#include "screens/ui_gen/tools/ui_gen_example.h"

namespace neska {

namespace {

// The flag decides how long a form lives, so the choice of helper matters. A folder form sent
// through registerCommon would outlast the clearing in afterLogin() and carry its state into the
// next folder. A common form sent through registerFolder would be gone after the first login,
// because afterLogin() does not run common() again.
void registerCommon(std::shared_ptr<GenListForm> form) { GenListForm::registerForm(std::move(form), false); }
// The pointer is taken by value: a temporary from make_shared is moved right through, while a
// caller that passes a local variable, such as docScreen, hands over a copy and can go on using
// its own.
void registerFolder(std::shared_ptr<GenListForm> form) { GenListForm::registerForm(std::move(form), true); }

}  // namespace

// These objects are not remade at a login, so whatever they hold in their fields is still there
// when another folder is opened. A screen that caches folder data belongs in folder() instead.
void RegisterGenListForm::common() {
    registerCommon(std::make_shared<UiGenAccessDenied>());
    registerCommon(std::make_shared<UiGenAdminLog>());
    registerCommon(makeInitializeScreen());
    registerCommon(makeLoginScreen());
    registerCommon(std::make_shared<UiGenTextReplacement>());
}

// The same set for every folder kind, user and option: what a user may open is the menus' and
// the screens' business. Names served by one class with several roles are separate objects.
void RegisterGenListForm::folder() {
    // Nearly every line here hands over the only pointer to a new form. The locals analytics,
    // docScreen, posScreen and orderReview exist because a callback or another form needs the same
    // object, so they must not be folded into a plain make_shared inside the registration.
    registerFolder(std::make_shared<LayoutDesignerForm>());
    registerFolder(std::make_shared<LayoutJsonEditorForm>());
    registerFolder(std::make_shared<TextContentEditorForm>());
    registerFolder(std::make_shared<UiGenAction>());
    registerFolder(std::make_shared<UiGenActionFolder>());
    registerFolder(std::make_shared<UiGenActionType>());
    // UiGenAdminLog itself is registered in common(), so it is there before a folder is open; this
    // form exists only from a login on.
    registerFolder(std::make_shared<UiGenAdminLogApi>());
    registerFolder(std::make_shared<UiGenAgentPos>());
    registerFolder(std::make_shared<UiGenAgentSelect>());
    registerFolder(std::make_shared<UiGenAllInvoiceTemplatesLookup>());
    // One plan's screen per operation, all remembering what the folder's forms showed.
    auto analytics = std::make_shared<UiGenAnalytics>();
    // The capture is evaluated once, here, so it is the result of shown() that the factory keeps
    // and passes to each screen it makes. Asked for two different names, it returns two separate
    // objects that were both given that same value. Since folder() makes a new UiGenAnalytics, it
    // must also set the factory again, otherwise new screens would go on using what belonged to
    // the previous folder's form.
    UiGen::setAnalyticsFactory([shown = analytics->shown()](const std::string& name) {
        return std::make_shared<UiGenAnalytics>(name, shown);
    });
    // The same object whose shown() went into the factory must be registered. A fresh
    // UiGenAnalytics here would have a shown() of its own, apart from the one the factory hands
    // out.
    registerFolder(analytics);
    registerFolder(std::make_shared<UiGenBaseBL>());
    registerFolder(std::make_shared<UiGenBatchSerial>());
    registerFolder(std::make_shared<UiGenBrowse>());
    registerFolder(std::make_shared<UiGenCashDrawer>());
    // One class serves three names. Each name gets an object of its own, so what one of them keeps
    // in its fields does not appear in the others.
    registerFolder(std::make_shared<UiGenCashOperation>(GenListForms::cashOperationClose));
    registerFolder(std::make_shared<UiGenCashOperation>(GenListForms::cashOperationInOut));
    registerFolder(std::make_shared<UiGenCashOperation>(GenListForms::cashOperationOpen));
    registerFolder(std::make_shared<UiGenChartExamples>());
    registerFolder(std::make_shared<UiGenColor>());
    registerFolder(std::make_shared<UiGenColorGrid>());
    registerFolder(std::make_shared<UiGenDashboard>());
    registerFolder(std::make_shared<UiGenDbBackupRestore>());
    registerFolder(std::make_shared<UiGenDbfImportDoc>());
    // This form has to be owned by a shared_ptr, because its OK button gets hold of the form
    // through weak_from_this(). It belongs to the folder group since its import runs through the
    // page's background(), which needs a session with an open folder.
    registerFolder(std::make_shared<UiGenDbfInitialize>());
    registerFolder(std::make_shared<UiGenDiscount>());
    // The back-office row editor works on the document that the document screen holds.
    auto docScreen = std::make_shared<UiGenDoc>();
    // The callback holds the screen weakly, so it does not keep a discarded document screen alive
    // after the next login. The lock() gives a strong pointer for the length of the call, and a
    // screen that is gone yields nullptr, which the asker has to expect. The doc field is read at
    // each call, so a document that the screen has put in place of an earlier one is found without
    // setting the callback again.
    DocRowParent::set(DocRowParent::Role::backOffice, [weak = std::weak_ptr<UiGenDoc>(docScreen)] {
        std::shared_ptr<UiGenDoc> screen = weak.lock();
        return screen ? screen->doc : nullptr;
    });
    // The local pointer ends with folder(), so from then on it is the registered one that keeps
    // the screen, and with it the weak pointer above, alive.
    registerFolder(docScreen);
    registerFolder(std::make_shared<UiGenDocDeliver>());
    registerFolder(std::make_shared<UiGenDocRow>(GenListForms::docRow));
    registerFolder(std::make_shared<UiGenPosRow>());
    // Called with a name only, the constructor settles the action itself. The three variants after
    // it state theirs, and in each of them the name and the action must stay paired: a swap would
    // compile and open a list that does something else.
    registerFolder(std::make_shared<UiGenDocSelect>(GenListForms::docSelect));
    registerFolder(std::make_shared<UiGenDocSelect>(GenListForms::docSelectPeppol, DocSelectAction::peppol));
    registerFolder(std::make_shared<UiGenDocSelect>(GenListForms::docSelectPeppolCheck, DocSelectAction::peppolCheck));
    registerFolder(
        std::make_shared<UiGenDocSelect>(GenListForms::docSelectPeppolRejected, DocSelectAction::peppolRejected));
    registerFolder(std::make_shared<UiGenDocTransform>());
    registerFolder(std::make_shared<UiGenExample>());
    registerFolder(std::make_shared<UiGenFieldNameLookup>());
    registerFolder(std::make_shared<UiGenFileSyncExample>());
    registerFolder(std::make_shared<UiGenGenListForms>());
    registerFolder(std::make_shared<UiGenNeskaPlugin>());
    // Works on a plug-in given as the parent id, so it is meant to be reached from the plug-in's
    // form and not on its own.
    registerFolder(std::make_shared<UiGenPluginFunction>());
    registerFolder(std::make_shared<UiGenNeskaPluginSource>());
    registerFolder(std::make_shared<UiGenInvoiceTemplatesLookup>());
    registerFolder(std::make_shared<UiGenItem>());
    registerFolder(std::make_shared<UiGenItemBarcode>());
    registerFolder(std::make_shared<UiGenItemPicture>());
    registerFolder(std::make_shared<UiGenItemPrice>());
    registerFolder(std::make_shared<UiGenItemPriceDiscounted>());
    registerFolder(std::make_shared<UiGenJournal>());
    registerFolder(std::make_shared<UiGenJsonView>());
    registerFolder(std::make_shared<UiGenLogFile>());
    registerFolder(std::make_shared<UiGenLogoPicture>());
    registerFolder(std::make_shared<UiGenLookupCode>());
    registerFolder(std::make_shared<UiGenLookupTable>());
    registerFolder(std::make_shared<UiGenMethodLookup>());
    registerFolder(std::make_shared<UiGenParam>());
    registerFolder(std::make_shared<UiGenPeppolSupplier>());
    // The point-of-sale row form works on the ticket that the point of sale holds.
    auto posScreen = std::make_shared<UiGenPos>();
    // Uses a role of its own, so the ticket and the back-office document can both be available at
    // the same time. The weak pointer serves the same purpose as for the document screen, but here
    // the document comes from calling newDoc() at each request, not from reading a field.
    DocRowParent::set(DocRowParent::Role::pos, [weak = std::weak_ptr<UiGenPos>(posScreen)] {
        std::shared_ptr<UiGenPos> screen = weak.lock();
        return screen ? screen->newDoc() : nullptr;
    });
    // Must be the object that the callback above watches. With another UiGenPos registered, the
    // row form would find no ticket, as posScreen would be destroyed at the end of folder().
    registerFolder(posScreen);
    registerFolder(std::make_shared<UiGenPosOpenTicket>());
    registerFolder(std::make_shared<UiGenPosPayment>());
    // The parameter screen edits the review's state: the review comes first.
    auto orderReview = std::make_shared<UiGenProcessOrderToSupplier>();
    registerFolder(orderReview);
    // Has to receive the registered review. With a second UiGenProcessOrderToSupplier made here,
    // the user would change parameters on an object that no page shows. As both are made in the
    // same pass, the pair also stays matched after a new login.
    registerFolder(std::make_shared<UiGenProcessOrderToSupplierParam>(orderReview));
    registerFolder(std::make_shared<UiGenSizeGrid>());
    registerFolder(std::make_shared<UiGenStockViewZoom>());
    registerFolder(std::make_shared<UiGenSync>());
    registerFolder(std::make_shared<UiGenTestForm>());
    registerFolder(std::make_shared<UiGenTestFormDevNeSka>());
    // One class under five names, each with its own ThirdPartyType. The last four names are plain
    // literals, so the compiler does not notice when a rename here no longer agrees with the code
    // that opens the screen by name.
    registerFolder(std::make_shared<UiGenThirdParty>(GenListForms::thirdParty, ThirdPartyType::all));
    registerFolder(std::make_shared<UiGenThirdParty>("Customer", ThirdPartyType::customer));
    registerFolder(std::make_shared<UiGenThirdParty>("CustomerPos", ThirdPartyType::customerPos));
    registerFolder(std::make_shared<UiGenThirdParty>("Supplier", ThirdPartyType::supplier));
    registerFolder(std::make_shared<UiGenThirdParty>("Warehouse", ThirdPartyType::warehouse));
    registerFolder(std::make_shared<UiGenUser>());
    registerFolder(std::make_shared<UiGenUserGroup>());
    registerFolder(std::make_shared<UiGenSettingsAbout>());
    registerFolder(std::make_shared<UiGenSettingsAnalytics>());
    registerFolder(std::make_shared<UiGenSettingsCompany>());
    registerFolder(std::make_shared<UiGenSettingsCompanyMulti>());
    registerFolder(std::make_shared<UiGenSettingsCompanyPeppol>());
    registerFolder(std::make_shared<UiGenSettingsCompanyRegisterPeppol>());
    registerFolder(std::make_shared<UiGenSettingsEmail>());
    registerFolder(std::make_shared<UiGenSettingsEmailTest>());
    registerFolder(std::make_shared<UiGenSettingsFieldSizes>());
    registerFolder(std::make_shared<UiGenSettingsItemsBarcode>());
    // The switch pages come from named functions of UiGenSettingsSwitchPages instead of
    // make_shared; the pointer they return is registered like the others and is cleared with them
    // at the next login.
    registerFolder(UiGenSettingsSwitchPages::itemsCompound());
    registerFolder(std::make_shared<UiGenSettingsItemsFields>());
    registerFolder(std::make_shared<UiGenSettingsItemsLanguages>());
    registerFolder(UiGenSettingsSwitchPages::itemsSizes());
    registerFolder(std::make_shared<UiGenSettingsLabel>());
    registerFolder(std::make_shared<UiGenSettingsLabelFields>());
    registerFolder(std::make_shared<UiGenSettingsLayout>());
    registerFolder(std::make_shared<UiGenSettingsMyAccount>());
    registerFolder(std::make_shared<UiGenSettingsOptionsAccounting>());
    registerFolder(UiGenSettingsSwitchPages::attachment());
    registerFolder(UiGenSettingsSwitchPages::eCommerce());
    registerFolder(UiGenSettingsSwitchPages::intrastat());
    registerFolder(std::make_shared<UiGenSettingsOptionsInventory>());
    registerFolder(std::make_shared<UiGenSettingsOptionsOrder>());
    registerFolder(std::make_shared<UiGenSettingsOptionsPayment>());
    registerFolder(std::make_shared<UiGenSettingsOptionsPos>());
    registerFolder(std::make_shared<UiGenSettingsOptionsProject>());
    registerFolder(std::make_shared<UiGenSettingsOptionsTax>());
    registerFolder(UiGenSettingsSwitchPages::ubl());
    registerFolder(UiGenSettingsSwitchPages::pricesCriteria());
    registerFolder(std::make_shared<UiGenSettingsPricesDiscounted>());
    registerFolder(std::make_shared<UiGenSettingsPricesTariff>());
    registerFolder(std::make_shared<UiGenSettingsReseller>());
    registerFolder(std::make_shared<UiGenSettingsToggle>());
    registerFolder(std::make_shared<UiGenSettingsSendInvoiceEmail>());
    registerFolder(std::make_shared<UiGenSettingsStandardLayout>());
    // Its counterpart UiGenTextReplacement is in common() and so remains the same object across
    // logins, while this one is made anew.
    registerFolder(std::make_shared<UiGenTextReplacementConfig>());
}

void RegisterGenListForm::afterLogin() {
    // Clearing has to come first: after folder() it would remove the forms just registered. For
    // example, on going from folder A to folder B, A's forms are dropped, B's are made, and the
    // five from common() are left untouched.
    GenListForm::clearRegisteredFolderSpecific();
    // Also replaces the analytics factory and both row callbacks, which the clearing above does
    // not touch.
    folder();
}

}  // namespace neska
