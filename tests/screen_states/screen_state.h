#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace neska {

class GenFormPage;
class GenListPage;

// One named state of the window that scripts/screens draws into a PNG. A state opens its window
// (not yet shown) on the fixture folder made for it, or throws why not; drive, when given, then
// acts on the shown and activated window (opens a pop-up, say) and answers "" or what went wrong.
struct ScreenState {
    std::string name;
    std::string description;
    std::function<std::unique_ptr<QWidget>()> open;
    std::function<std::string(QWidget& window)> drive;
    // A state that is a picture of its own (a printed page) writes it to the file and answers ""
    // or what went wrong; it opens no window.
    std::function<std::string(const QString& file)> picture = {};
    // A state that is a PDF of its own writes it to the file and answers "" or what went wrong; its
    // first pdfPages pages become NAME-page-1.png, NAME-page-2.png... (pdftoppm draws them).
    std::function<std::string(const QString& pdf)> pdf = {};
    int pdfPages = 0;
};

// States kept in files of their own, beside the main table (each file one group of screens).
std::vector<ScreenState> shellLookStates();  // states_shell_look.cpp: frames, buttons, expandable button
std::vector<ScreenState> shellBarStates();   // states_shell_bar.cpp: title bar, toasts, pop-ups
std::vector<ScreenState> shellFrameStates(); // states_shell_frame.cpp: page frame, side menu, menu page
std::vector<ScreenState> formPageStates();   // states_form_page.cpp: the form page
std::vector<ScreenState> listPageStates();   // states_list_page.cpp: the list page and its preview
std::vector<ScreenState> listControlStates(); // states_list_control.cpp: the card list, the list control
std::vector<ScreenState> textFieldStates();   // states_text_field.cpp: text fields and text replacements
std::vector<ScreenState> smallControlStates(); // states_small_controls.cpp: text, separator, buttons, check box, switch
std::vector<ScreenState> dateControlStates();  // states_date_controls.cpp: the date field and the date-time picker
std::vector<ScreenState> dropdownStates();     // states_dropdowns.cpp: searchable, child-table and button-row drop-downs
std::vector<ScreenState> popupImageStates();   // states_popup_image.cpp: the pop-up form, images and icons
std::vector<ScreenState> mediaStates();        // states_media.cpp: timer, progress, barcode, PDF, file share
std::vector<ScreenState> fileSyncStates();     // states_file_sync.cpp: the cloud and local file tree view
std::vector<ScreenState> chartStates();        // states_charts.cpp: the sample charts and bars, the chart clamps
std::vector<ScreenState> sheetViewerStates();  // states_sheet_viewer.cpp: the sheet viewer, its export chooser, the PDF
std::vector<ScreenState> menuStates();         // states_menus.cpp: the main menu per folder kind, side menu and page
std::vector<ScreenState> docRowStates();       // states_doc_rows.cpp: the row list of a document sold by size
std::vector<ScreenState> startStates();        // states_start.cpp: the initialise and login screens
std::vector<ScreenState> docStates();          // states_docs.cpp: the document list, its header, filters and cards
std::vector<ScreenState> masterDataStates();   // states_master_data.cpp: the third-party list, preview and editors
std::vector<ScreenState> lookupCodeStates();   // states_lookup_codes.cpp: the VAT codes and a VAT code's form
std::vector<ScreenState> itemStates();         // states_items.cpp: the item list and the item editor
std::vector<ScreenState> docEditorStates();    // states_doc_editor.cpp: the document editor, cash-drawer and row forms
std::vector<ScreenState> docPreviewStates();   // states_doc_preview.cpp: the document preview by width, height, sizes
std::vector<ScreenState> posStates();          // states_pos.cpp: the point of sale, its ticket and its row form
std::vector<ScreenState> journalStates();       // states_journals.cpp: the journal list and the journal form by folder kind
std::vector<ScreenState> posPaymentStates();    // states_pos_payment.cpp: the open tickets and the payment of the point of sale
std::vector<ScreenState> gridStates();          // states_grids.cpp: the colour-grid and size-grid forms
std::vector<ScreenState> discountAnalyticsStates(); // states_discount_analytics.cpp: a discount form and the rules, an analytic code's children
std::vector<ScreenState> batchSerialStates();  // states_batch_serial.cpp: a document row's batch numbers and their form
std::vector<ScreenState> lookupTableStates();  // states_lookup_tables.cpp: the lookup-table form
std::vector<ScreenState> agentSelectStates();  // states_agent_select.cpp: the till's agent selection and its password pop-up
std::vector<ScreenState> itemPriceStates();   // states_item_prices.cpp: the price list of an item
std::vector<ScreenState> dashboardStates();    // states_dashboard.cpp: the dashboard's faces
std::vector<ScreenState> cashDrawerStates();   // states_cash_drawer.cpp: the drawer's summary and its closing form
std::vector<ScreenState> itemBarcodeStates();  // states_item_barcodes.cpp: the barcode form of an item by colour and size
std::vector<ScreenState> itemPictureStates();  // states_item_pictures.cpp: the item and logo pictures
std::vector<ScreenState> itemPreviewPictureStates();  // states_item_preview_picture.cpp: the item preview's picture area
std::vector<ScreenState> itemPreviewStates();  // states_item_preview.cpp: the item preview's stock, history and order tabs
std::vector<ScreenState> peppolSupplierStates(); // states_peppol_suppliers.cpp: the Peppol suppliers, the action folders
std::vector<ScreenState> docOpsStates();       // states_doc_ops.cpp: the transformation and delivery forms of a document
std::vector<ScreenState> textReplacementStates();  // states_text_replacements.cpp: the text replacements and the trigger form
std::vector<ScreenState> launcherStates();      // states_launcher.cpp: the task launcher: parameters, progress, results
std::vector<ScreenState> docSelectStates();  // states_doc_select.cpp: the document selection, the DBF document import
std::vector<ScreenState> settingsStates();  // states_settings.cpp: the option pages, also in a folder kept in step
std::vector<ScreenState> settingsItemStates();  // states_settings_items.cpp: the tariffs, row analytics and optional item fields
std::vector<ScreenState> settingsPayStates();  // states_settings_pay.cpp: the payment and tax option pages
std::vector<ScreenState> actionStates();  // states_actions.cpp: the follow-up actions and a Peppol sending's preview
std::vector<ScreenState> settingsAccountStates();  // states_settings_account.cpp: about, my account and field sizes
std::vector<ScreenState> layoutDesignerStates();  // states_layout_designer.cpp: the layout designer and its control
std::vector<ScreenState> layoutCanvasStates();  // states_layout_canvas.cpp: the layout designer's canvas alone
std::vector<ScreenState> settingsPeppolStates();  // states_settings_peppol.cpp: the Peppol registration and the advanced Peppol options
std::vector<ScreenState> settingsCompanyStates();  // states_settings_company.cpp: the company data, registered or not, and the booking companies
std::vector<ScreenState> settingsLayoutStates();  // states_settings_layout.cpp: the print layouts and a layout's form
std::vector<ScreenState> pluginStates();  // states_plugin.cpp: the plug-in list and form, registrations, sources, method lookup
std::vector<ScreenState> pluginHookStates();  // states_plugin_hooks.cpp: an item form, a list and a menu reworked by plug-ins
std::vector<ScreenState> layoutFormsStates();  // states_layout_forms.cpp: the layout list, designer and editors, the screen list and JSON view
std::vector<ScreenState> orderReviewStates();  // states_order_review.cpp: the order-to-supplier review and its parameters
std::vector<ScreenState> settingsEmailStates();  // states_settings_email.cpp: the e-mail settings, the mail editor, the invoice e-mail page
std::vector<ScreenState> samplesStates();  // states_samples.cpp: the developer samples of quantities, controls and charts
std::vector<ScreenState> toolStates();  // states_tools.cpp: the table browser, the administration log, the log files, the synchronisation screen
std::vector<ScreenState> exampleStates();  // states_example.cpp: the developer's example runner after a run
std::vector<ScreenState> settingsTemplatesStates();  // states_settings_templates.cpp: the template pick lists, the default template page, the label pages

// The page on top of a program window (shown_page.cpp), or null.
GenListPage* shownListPage(QWidget& window);
GenFormPage* shownFormPage(QWidget& window);
// "" once the list page on top shows at least minCards cards and its title (and, when asked, its
// preview beside the list); else what it lacks.
std::string waitForShownCards(QWidget& window, int minCards, bool preview = false);
// "" once the form page on top shows its controls; else what it lacks.
std::string waitForShownForm(QWidget& window);
// The same, then the form scrolled to show the control of that field name near its top (none:
// not scrolled).
std::string waitForFormScrolledTo(QWidget& window, const std::string& fieldName);

}  // namespace neska
