#include "app/wiring/app_hooks.h"

#include "app/wiring/window_sign_in.h"
#include "screens/ui_gen/tools/ui_gen_example.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "store/dao/peppol_dao.h"
#include "store/dao_client/access_point_hooks.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/admin_log_ldao.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/base_ldao.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "store/dao_client/color_ldao.h"
#include "store/dao_client/discount_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_pdf_hooks.h"
#include "store/dao_client/file_share_hooks.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_picture_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/local_db_only.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_client/lookup_codes/unit_ldao.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/dao_client/payment_mode_hooks.h"
#include "store/dao_client/row_vat_hooks.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/ticket_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_extend/doc_x_dao.h"
#include "model/dictionary/computed_fields.h"
#include "model/dictionary/expression_solver.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/dictionary/tables/dic_doc_row.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/dictionary/tables/dic_journal.h"
#include "model/dictionary/tables/dic_third_party.h"
#include "model/dictionary/tables/tables.h"
#include "logic/file_sync/azure_sync.h"
#include "logic/invoice/ubl/zavivi_credentials.h"
#include "logic/invoice/ubl/zavivi_request_customer_search.h"
#include "logic/layout/receipt_print.h"
#include "logic/invoice/ubl/zavivi_request_outbound_document.h"
#include "logic/invoice/ubl/zavivi_request_supplier.h"
#include "logic/invoice/ubl/zavivi_tools.h"
#include "logic/layout/invoice_templates/invoice_templates.h"
#include "model/om_api/admin_log.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "logic/services/count.h"
#include "logic/email/email_provider.h"
#include "logic/email/email_service.h"
#include "logic/services/field_size.h"
#include "logic/services/login_service.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_pos.h"
#include "logic/services/session_caches.h"
#include "logic/services/settings_service.h"
#include "store/services/right_service.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"
#include "store/objectdb_dao/object_db.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/use.h"
#include "model/sheet/sheet_text_measurer.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/menu_frame.h"
#include "screens/simple_form_generator/sheet_text_measurer_qt.h"
#include "screens/simple_form_generator/text_replacement.h"
#include "base/tools/ignore_error.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/menu/register_menus.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "screens/ui_gen/ui_gen_menu.h"
#include "screens/ui_gen/plugin/hooks/plugin_hooks.h"
#include "screens/ui_gen/plugin/runtime/plugin_loader.h"
#include "screens/ui_gen/ui_gen.h"

namespace neska {

namespace {

// A read that cannot run is thrown, for the computed fields log it and show nothing found.
template <typename T>
T readOrThrow(Result<T> read) {
    if (!read.ok()) throw std::runtime_error(read.error());
    return std::move(read).value();
}

template <typename T>
std::shared_ptr<const T> foundOrNull(Result<std::optional<T>> read) {
    std::optional<T> found = readOrThrow(std::move(read));
    if (!found) return nullptr;
    return std::make_shared<const T>(std::move(*found));
}

// What the printed documents' computed fields read of the folder.
void installComputedFieldLookups() {
    using L = ComputedFieldLookups;
    L::paymentModeName = [](const std::string& code) { return readOrThrow(PaymentModeLDAO::getName(code)); };
    L::currencySymbol = &CurrencyLDAO::symbol;
    L::lookupTableId = [](const std::string& table) { return readOrThrow(LookupTableLDAO::getTableIdSync(table, false)); };
    L::lookupCode = [](int64_t tableId, const std::string& code) {
        return foundOrNull(LookupCodeLDAO::getByTableIdCodeSyncStatic(tableId, code));
    };
    L::totalQty = [](const Doc& doc) { return readOrThrow(DocLDAO::getTotalQtySync(doc)); };
    L::rowQtyDecimals = [](const DocRow& row) {
        return static_cast<int>(readOrThrow(UnitLDAO::countRowQtyDecimalsSync(row)));
    };
    L::rowUnitName = [](const DocRow& row) { return readOrThrow(UnitLDAO::getRowUnitNameSync(row)); };
    L::itemById = [](const std::string& id) { return foundOrNull(ItemLDAO::getByItemIdSync(id)); };
    L::sizeGridById = [](const std::string& id) { return foundOrNull(SizeGridLDAO::getBySizeGridIdSync(id)); };
    L::colorById = [](const std::string& grid, const std::string& color) {
        return foundOrNull(ColorLDAO::getByColorGridIdAndColorIdSync(grid, color));
    };
    L::itemPicture = [](const std::string& itemId, const std::string& fileName) {
        return foundOrNull(ItemPictureLDAO::getByItemIdAndFileNameSync(itemId, fileName));
    };
}

}  // namespace

void AppHooks::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        LogService::installAsSink();
        // The developer tests reach the screen router and the clipboard on the window thread.
        UiGenExample::installExampleHooks(
            [](std::function<bool()> work) { return WindowSignIn::onWindowThread(std::move(work)); });
        // The log is the session's folder's: a folder the engine holds for another reason gets no
        // entries. The folder's SQLite databases are open on both engines; on the object
        // database its store must be open too, under the folder's name.
        auto adminLogOpen = [] {
            if (!SqliteService::isOpen() || SqliteService::dbName() != SessionService::dbName()) return false;
            if (SessionService::isSqlite()) return true;
            const std::shared_ptr<ObjectDb> db = SyncAndStoreService::current();
            return db && db->isOpen() && db->name() == SessionService::dbName();
        };
        LogService::setAdminLogWriter(adminLogOpen, [](const LogRecord& record) {
            // The log cannot report its own failure without writing to itself again.
            ignoreError(AdminLogLDAO::saveOrUpdateCountSync(LogService::makeAdminLog(record)));
        });

        FolderHooks::Readers r;
        r.isOpen = [] { return SqliteService::isOpen(); };
        r.setting = [](const std::string& key, bool returnString) { return Settings::get(key, returnString); };
        r.settingIsolate = [](const std::string& key, const DynValue& def) {
            return SettingsService::getSettingIsolateSync(key, def);
        };
        r.readSettingIsolate = [](const std::string& key, const DynValue& def) {
            return SettingsService::readSettingIsolateSync(key, def);
        };
        r.saveSettingIsolate = [](const std::string& key, const DynValue& value) {
            return SettingsService::saveSettingIsolateSync(key, value);
        };
        r.use = [](const std::string& option) { return Use::get(option); };
        r.count = [](const std::string& key) { return Count::get(key); };
        r.countSlot = [](const std::string& key) { return Count::slotOf(key); };
        r.countAt = [](int slot) { return Count::getAt(slot); };
        r.fieldLength = [](const std::string& key) { return FieldSize::getLength(key); };
        r.fieldDecimals = [](const std::string& key) { return FieldSize::getDec(key); };
        FolderHooks::install(std::move(r));

        // What a document reads of its journal and third party; a read that fails is logged by
        // the data access and answers none.
        DocLookups::journalById = [](const std::string& id) -> std::shared_ptr<const Journal> {
            Result<std::optional<Journal>> found = JournalLDAO::getByJournalIdSync(id);
            if (!found.ok() || !found.value()) return nullptr;
            return std::make_shared<const Journal>(std::move(*found.value()));
        };
        DocLookups::thirdPartyById = [](const std::string& id) -> std::shared_ptr<const ThirdParty> {
            Result<std::optional<ThirdParty>> found = ThirdPartyLDAO::getByThirdPartyIdSync(id);
            if (!found.ok() || !found.value()) return nullptr;
            return std::make_shared<const ThirdParty>(std::move(*found.value()));
        };

        // Payment lines that cannot be read must never look like none: a save would delete them.
        DocLookups::paymentsOfDoc = [](const Doc& doc) -> std::vector<DocPayment> {
            Result<std::vector<DocPayment>> lines = DocPaymentLDAO::getListByDocSync(doc);
            if (!lines.ok()) throw std::runtime_error(lines.error());
            return std::move(lines).value();
        };

        // A refreshed Peppol status is stored like any other head write, and marks the
        // documents as changed.
        DocXDAO::storeHead = [](Doc& doc) {
            std::string error = DocLDAO::justSaveSync(doc, false);
            if (error.empty()) error = DocLDAO::setUpdated(true);
            return error;
        };

        installComputedFieldLookups();

        DocPdfHooks::templateText = [](const std::string& name) { return InvoiceTemplates::getTemplate(name); };
        DocPdfHooks::firstTemplateName = &InvoiceTemplates::getTemplateName;
        DocPdfHooks::templateByLegacyName = &InvoiceTemplates::getTemplateByLogisticsName;
        DocPdfHooks::templateNames = [] {
            std::vector<std::string> names;
            for (const auto& t : InvoiceTemplates::templates()) names.push_back(t->name);
            return names;
        };
        DocPdfHooks::fillLayout = &InvoiceTemplates::fillTemplate;
        DocPdfHooks::renderPdf = &InvoiceTemplates::createPdfFromTemplate;

        PaymentModeHooks::posModes = [] { return PaymentModeLDAO::getListSync(true); };
        PaymentModeHooks::modeName = &PaymentModeLDAO::getName;
        PaymentModeHooks::cashCode = &PaymentModeLDAO::getCashCode;
        PaymentModeHooks::isDeposit = &PaymentModeLDAO::isDeposit;

        RowVatHooks::defaultVatCodeOfDoc = &VatLDAO::getDefaultVatCodeDoc;
        RowVatHooks::vatPercentage = &VatLDAO::getVatPercentage;

        LocalDbOnlyHooks::initCurrencies = &CurrencyLDAO::init;
        LocalDbOnlyHooks::saveBaseCurrency = [] { return CurrencyLDAO::save(CurrencyLDAO::createBaseCurrency()); };
        LocalDbOnlyHooks::saveVat = &VatLDAO::save;
        LocalDbOnlyHooks::peppolCategory = &VatLDAO::didazedu2Peppol;

        ExpressionRecordLoaders loaders;
        loaders.table = [](const std::string& alias) -> std::shared_ptr<const DicTable> {
            if (alias == "R") return std::make_shared<DicDocRow>();
            if (alias == "D") return std::make_shared<DicDoc>();
            if (alias == "T" || alias == "S") return std::make_shared<DicThirdParty>();
            if (alias == "J") return std::make_shared<DicJournal>();
            if (alias == "I") return std::make_shared<DicItem>();
            return nullptr;
        };
        loaders.doc = [](int64_t id) { return DocLDAO::getSync(id); };
        // Printed as "{{T.vatCountryCode}} {{T.vatNumber}}", a number stored with its country
        // prefix would show the country twice.
        loaders.thirdParty = [](const std::string& id) {
            Result<std::optional<ThirdParty>> found = ThirdPartyLDAO::getByThirdPartyIdSync(id);
            if (found.ok() && found.value()) found.value()->vatNumber = ThirdPartyLDAO::getVatNumberAfterCountry(*found.value());
            return found;
        };
        loaders.journal = [](const std::string& id) { return JournalLDAO::getByJournalIdSync(id); };
        loaders.item = [](const std::string& id) { return ItemLDAO::getByItemIdSync(id); };
        ExpressionSolver::installLoaders(std::move(loaders));
        DocLDAO::setNetworkReceiptPrinter(ReceiptPrint::printOnNetworkPrinter);
        // A ticket's receipt goes out as a plain message from the service sender address; the
        // route's answer is kept, so a failed sending is shown rather than taken for sent.
        TicketLDAO::setSender({EmailService::isBodyHtml, EmailService::sendEmail});

        AccessPointHooks::Functions accessPoint;
        accessPoint.customerSearch = [](const std::string& scheme, const std::string& endpointId) {
            ZaviviRequestCustomerSearch request;
            AccessPointHooks::CustomerSearchAnswer answer;
            answer.kinds = request.execute(scheme, endpointId);
            answer.statusCode = request.statusCode;
            answer.errorMessage = request.errorMessage;
            return answer;
        };
        accessPoint.outboundDocument = [](const std::string& supplierId, const std::string& kind,
                                          const std::string& id) {
            ZaviviRequestOutboundDocument request;
            AccessPointHooks::OutboundDocumentAnswer answer;
            answer.document = request.get(supplierId, kind, id);
            answer.statusCode = request.statusCode;
            answer.errorMessage = request.errorMessage;
            return answer;
        };
        accessPoint.isTechnicalStatusToCheck = &ZaviviTools::isTechnicalStatusToCheck;
        accessPoint.isTechnicalStatusRejected = &ZaviviTools::isTechnicalStatusRejected;
        accessPoint.pleaseRegister = &Peppol::pleaseRegister;
        accessPoint.sendDoc = [](Doc& doc, bool batch) { return Peppol::send(doc, batch); };
        AccessPointHooks::install(std::move(accessPoint));
        PeppolDAO::installAccessPoint({
            .createSupplier =
                [](const ZaviviSupplier& supplier) {
                    ZaviviRequestSupplier request;
                    std::optional<ZaviviSupplier> created = request.create(supplier);
                    return PeppolDAO::AccessPoint::Answer{std::move(created), request.errorMessage};
                },
            .deleteSupplier =
                [](const ZaviviSupplier& supplier) {
                    ZaviviRequestSupplier request;
                    std::optional<ZaviviSupplier> deleted = request.remove(supplier);
                    return PeppolDAO::AccessPoint::Answer{std::move(deleted), request.errorMessage};
                },
            .clearCredentials = &ZaviviCredentials::clear,
        });
        ThirdPartyLDAO::installDbfQueue(&DbfTools::addToWriteInDbf);
        ThirdPartyLDAO::installUserJournals(&SessionCaches::listJournals);

        FileShareHooks::Functions fileShare;
        fileShare.uploadFile = &AzureSync::uploadFile;
        fileShare.downloadFile = &AzureSync::downloadFile;
        FileShareHooks::install(std::move(fileShare));

        // Stored Peppol actions also go to the DBF bridge's "hist" table, keyed by "histid".
        ActionLDAO::setDbfBridge({
            .queue = [](const Action& action) { return DbfTools::addToWriteInDbf({&action}, "hist", "histid"); },
            .writeAll = [] { return DbfTools::writeAllInDbf(); },
        });

        UnitOfWork::setExportStarter([](const std::string& table) { SyncServiceExport::exportAll(table); });
        LookupCodeLDAO::addSaveListener("PAYMODE", [] { PaymentModeLDAO::paymentModes().reset(); });

        // The cached main menu belongs to one session: dropped at every login and sign-out.
        // One folder's plug-ins never stay active in another: the logout drops them, the login
        // loads the new folder's.
        LoginService::setSessionChangeHook([] {
            MainMenuCache::drop();
            PluginLoader::unload();
        });
        PluginLoader::install();
        PluginHooks::install();
        UiGen::setAfterBuildHook([](std::string tableName, UiType type, GenControls controls) {
            return PluginHooks::callAfterBuildUI(std::move(tableName), static_cast<PluginUiType>(type),
                                                 std::move(controls));
        });
        LoginService::setFolderScreensHook([] { RegisterGenListForm::afterLogin(); });
        LoginService::setTriggerCharHook(
            [](const std::string& trigger) { TextReplacementConfig::instance().setTriggerChar(trigger); });
        registerMenus();
        // The preview's re-import button reaches the DBF bridge.
        UiGenDocPreview::setDbfImport(
            [](const std::string& journalId, std::int64_t number) { return DbfTools::importOneDoc(journalId, number); });
        installMenuItemsLoader([](std::string name) { return UiGenMenu::getItems(std::move(name)); });

        CacheService::registerClear("dictionary", [] { Tables::clearCaches(); });
        CacheService::registerClear("counts", [] { Count::clearCache(); });
        CacheService::registerClear("fieldSizes", [] { FieldSize::clearCache(); });
        CacheService::registerClear("options", [] { Use::clearCache(); });
        CacheService::registerClear("duplicateTests", [] { BaseLDAO::clearCache(); });
        CacheService::registerClear("paymentModes", [] { PaymentModeLDAO::paymentModes().reset(); });
        CacheService::registerClear("vatTableId", [] { VatLDAO::clearCache(); });
        CacheService::registerClear("currencies", [] { CurrencyLDAO::clearCache(); });
        CacheService::registerClear("documentHeads", [] { DocLDAO::clearCache(); });
        CacheService::registerClear("posDropdowns", [] { SettingsPos::clearCache(); });
        CacheService::registerClear("adminLog", [] { AdminLogLDAO::clearCache(); });
        CacheService::registerClear("attachDir", [] { AttachmentLDAO::clearCache(); });
        CacheService::registerClear("barcodeType", [] { BarcodeLDAO::clearCache(); });
        CacheService::registerClear("pricing", [] { ItemPriceLDAO::clearCache(); DiscountLDAO::clearCache(); });
        CacheService::registerClear("sessionLists", [] { SessionCaches::clear(); });
        // The DBF package's PDF folder and attachment rows belong to one login.
        CacheService::registerClear("dbfTools", [] { DbfTools::resetState(); });
        // One folder's text replacements and trigger character never show in another.
        CacheService::registerClear("textReplacements", [] { TextReplacementConfig::instance().clear(); });
        // One company's mail services and their credentials never send another's mail.
        CacheService::registerClear("emailProviders", [] { EmailProvider::clear(); });
        // The share's address, token and made directories belong to the folder that loaded them.
        CacheService::registerClear("fileShare", [] { AzureSync::clear(); });
        // Not the rights: a clear also runs at a change of language, and a dropped table allows
        // everything. The login loads them and the logout drops them itself.
        RightService::setRightsReader([] { return AccessRightLDAO::getListStartsWith(""); });

        // The sheets measure their texts in the window's font (an estimate while there is no
        // QGuiApplication, as in a headless run).
        SheetTextMeasurer::install(std::make_shared<const SheetTextMeasurerQt>());
    });
}

}  // namespace neska
