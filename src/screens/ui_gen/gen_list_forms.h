/*
 * Holds the table names of the screens as string constants and hands out the same names as one
 * list through all(). The fields fall into two groups: in the first the text is the field's name
 * with its first letter raised, in the second it is something else and has to be read from the
 * value. Comparing std::string counts case and spaces, so a name must be used exactly as it
 * stands. A new name needs both a field and an entry in the list, as nothing ties the two together
 * at compile time.
 */
#pragma once

#include <string>
#include <vector>

namespace neska {

// The table names of the screens, so that menus, navigation and screens name their targets in one
// place. A few registered names have no entry here; code that opens them writes the name itself.
class GenListForms {
public:
    // Static inline gives the program one object per name, however many sources include this
    // header. A global object defined below the include is initialized after these strings, so its
    // initializer can use them.
    static inline const std::string accessDenied = "AccessDenied";
    static inline const std::string action = "Action";
    static inline const std::string actionFolder = "ActionFolder";
    static inline const std::string actionType = "ActionType";
    static inline const std::string adminLog = "AdminLog";
    static inline const std::string adminLogApi = "AdminLogApi";
    static inline const std::string agentPos = "AgentPos";
    static inline const std::string agentSelect = "AgentSelect";
    static inline const std::string allInvoiceTemplatesLookup = "AllInvoiceTemplatesLookup";
    static inline const std::string baseBL = "BaseBL";
    static inline const std::string batchSerial = "BatchSerial";
    static inline const std::string browseTable = "BrowseTable";
    static inline const std::string cashDrawer = "CashDrawer";
    static inline const std::string colorGrid = "ColorGrid";
    static inline const std::string dashboard = "Dashboard";
    static inline const std::string dbfImportDoc = "DbfImportDoc";
    static inline const std::string discount = "Discount";
    static inline const std::string docDeliver = "DocDeliver";
    // This text is also the start of "DocRowPos" and of the three Peppol texts in the second
    // group, so a test by prefix would take all of them for this screen.
    static inline const std::string docRow = "DocRow";
    static inline const std::string docRowPos = "DocRowPos";
    static inline const std::string docSelect = "DocSelect";
    static inline const std::string docTransform = "DocTransform";
    static inline const std::string example = "Example";
    static inline const std::string fieldNameLookup = "FieldNameLookup";
    static inline const std::string genListForms = "GenListForms";
    static inline const std::string initialize = "Initialize";
    static inline const std::string invoiceTemplatesLookup = "InvoiceTemplatesLookup";
    // The barcode screen writes this text out itself as the parent table name when it opens its
    // form, so a change here does not reach it.
    static inline const std::string item = "Item";
    // The barcode screen's source has its own constant with this text, used to build the screen
    // and to look it up. A change on one side only would make the two disagree.
    static inline const std::string itemBarcode = "ItemBarcode";
    static inline const std::string itemPicture = "ItemPicture";
    static inline const std::string itemPrice = "ItemPrice";
    static inline const std::string itemPriceDiscounted = "ItemPriceDiscounted";
    static inline const std::string journal = "Journal";
    static inline const std::string logFile = "LogFile";
    static inline const std::string login = "Login";
    static inline const std::string logoPicture = "LogoPicture";
    static inline const std::string lookupCode = "LookupCode";
    static inline const std::string lookupTable = "LookupTable";
    static inline const std::string methodLookup = "MethodLookup";
    static inline const std::string neskaPlugin = "NeskaPlugin";
    static inline const std::string neskaPluginSource = "NeskaPluginSource";
    static inline const std::string peppolSupplier = "PeppolSupplier";
    // Among the other texts only "PosPayments" starts with this one; "AgentPos", "DocRowPos" and
    // "SettingsOptionsPos" end with it, and the text of posOpenTickets does not hold it at all.
    static inline const std::string pos = "Pos";
    // From here to settingsToggle the texts start with "Settings". Those of settingsMyAccount and
    // settingsTextReplacement do not, so picking settings screens by that prefix would miss these
    // two.
    static inline const std::string settingsAnalytics = "SettingsAnalytics";
    static inline const std::string settingsCompany = "SettingsCompany";
    static inline const std::string settingsCompanyMulti = "SettingsCompanyMulti";
    static inline const std::string settingsCompanyPeppol = "SettingsCompanyPeppol";
    static inline const std::string settingsCompanyRegisterPeppol = "SettingsCompanyRegisterPeppol";
    static inline const std::string settingsEmail = "SettingsEmail";
    static inline const std::string settingsEmailTest = "SettingsEmailTest";
    static inline const std::string settingsFieldSizes = "SettingsFieldSizes";
    static inline const std::string settingsItemsBarcode = "SettingsItemsBarcode";
    static inline const std::string settingsItemsCompound = "SettingsItemsCompound";
    static inline const std::string settingsItemsFields = "SettingsItemsFields";
    static inline const std::string settingsItemsLanguages = "SettingsItemsLanguages";
    static inline const std::string settingsItemsSizes = "SettingsItemsSizes";
    static inline const std::string settingsLabel = "SettingsLabel";
    static inline const std::string settingsLabelFields = "SettingsLabelFields";
    static inline const std::string settingsOptionsAccounting = "SettingsOptionsAccounting";
    static inline const std::string settingsOptionsECommerce = "SettingsOptionsECommerce";
    static inline const std::string settingsOptionsIntrastat = "SettingsOptionsIntrastat";
    static inline const std::string settingsOptionsInventory = "SettingsOptionsInventory";
    static inline const std::string settingsOptionsOrder = "SettingsOptionsOrder";
    static inline const std::string settingsOptionsPayment = "SettingsOptionsPayment";
    static inline const std::string settingsOptionsPos = "SettingsOptionsPos";
    static inline const std::string settingsOptionsProject = "SettingsOptionsProject";
    static inline const std::string settingsOptionsTax = "SettingsOptionsTax";
    static inline const std::string settingsPricesCriteria = "SettingsPricesCriteria";
    static inline const std::string settingsPricesDiscounted = "SettingsPricesDiscounted";
    static inline const std::string settingsPricesTariff = "SettingsPricesTariff";
    static inline const std::string settingsReseller = "SettingsReseller";
    static inline const std::string settingsSendInvoiceEmail = "SettingsSendInvoiceEmail";
    static inline const std::string settingsToggle = "SettingsToggle";
    static inline const std::string sizeGrid = "SizeGrid";
    static inline const std::string synchronization = "Synchronization";
    static inline const std::string textContentEditorForm = "TextContentEditorForm";
    static inline const std::string thirdParty = "ThirdParty";
    static inline const std::string user = "User";
    static inline const std::string userGroup = "UserGroup";

    // The names that differ from their field's name.
    static inline const std::string cashOperationClose = "CashClose";
    // The three cash operation fields leave "Operation" out of their texts: this one is
    // "CashInOut", not "CashOperationInOut".
    static inline const std::string cashOperationInOut = "CashInOut";
    static inline const std::string cashOperationOpen = "CashOpen";
    static inline const std::string dbBackupRestore = "BackupRestore";
    // A "Doc" worked out from the field's name would match no entry of all().
    static inline const std::string doc = "NewDocument";
    // In this and the next two the field says docSelect while the text starts with "DocRow", so
    // they share no prefix with the "DocSelect" of docSelect.
    static inline const std::string docSelectPeppol = "DocRowPeppol";
    static inline const std::string docSelectPeppolCheck = "DocRowPeppolCheck";
    static inline const std::string docSelectPeppolRejected = "DocRowPeppolRejected";
    // The only text here with a space in it, so it must not be split at blanks.
    static inline const std::string layoutDesignerForm = "Layout Designer";
    static inline const std::string layoutJsonEditorForm = "LayoutJsonEditor";
    // All capitals, and "Param" would be a different name.
    static inline const std::string param = "PARAM";
    static inline const std::string posOpenTickets = "OpenTickets";
    // The text is a plural, unlike the field.
    static inline const std::string posPayment = "PosPayments";
    // The only text that starts in lower case and the only one with a dot; raising its first
    // letter, as the first group does, would break the match.
    static inline const std::string processOrderToSupplier = "process.OrderToSupplier";
    static inline const std::string settingsMyAccount = "MyAccount";
    static inline const std::string settingsTextReplacement = "TextReplacement";

    // Every name above, in the order above.
    static const std::vector<std::string>& all() {
        // Built at the first call, by one thread alone if several arrive together, as the language
        // guarantees for a local static. The vector holds its own copies of the strings, so an
        // entry equals its field but is not the same object: compare by text, not by address. A
        // name added above but left out here still compiles and is simply absent from the list.
        static const std::vector<std::string> names = {
            accessDenied, action, actionFolder, actionType, adminLog, adminLogApi, agentPos, agentSelect,
            allInvoiceTemplatesLookup, baseBL, batchSerial, browseTable, cashDrawer, colorGrid, dashboard,
            dbfImportDoc, discount, docDeliver, docRow, docRowPos, docSelect, docTransform, example,
            fieldNameLookup, genListForms, initialize, invoiceTemplatesLookup, item, itemBarcode, itemPicture,
            itemPrice, itemPriceDiscounted, journal, logFile, login, logoPicture, lookupCode, lookupTable,
            methodLookup, neskaPlugin, neskaPluginSource, peppolSupplier, pos, settingsAnalytics,
            settingsCompany, settingsCompanyMulti, settingsCompanyPeppol, settingsCompanyRegisterPeppol,
            settingsEmail, settingsEmailTest, settingsFieldSizes, settingsItemsBarcode, settingsItemsCompound,
            settingsItemsFields, settingsItemsLanguages, settingsItemsSizes, settingsLabel,
            settingsLabelFields, settingsOptionsAccounting, settingsOptionsECommerce, settingsOptionsIntrastat,
            settingsOptionsInventory, settingsOptionsOrder, settingsOptionsPayment, settingsOptionsPos,
            settingsOptionsProject, settingsOptionsTax, settingsPricesCriteria, settingsPricesDiscounted,
            settingsPricesTariff, settingsReseller, settingsSendInvoiceEmail, settingsToggle, sizeGrid,
            synchronization, textContentEditorForm, thirdParty, user, userGroup, cashOperationClose,
            cashOperationInOut, cashOperationOpen, dbBackupRestore, doc, docSelectPeppol, docSelectPeppolCheck,
            docSelectPeppolRejected, layoutDesignerForm, layoutJsonEditorForm, param, posOpenTickets,
            posPayment, processOrderToSupplier, settingsMyAccount, settingsTextReplacement};
        // The reference stays good until static objects are destroyed at exit, so a caller can
        // keep it or loop over it without a copy.
        return names;
    }
};

}  // namespace neska
