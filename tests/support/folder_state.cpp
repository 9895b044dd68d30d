/*
 * Captures the replaceable hooks of the program, brings the thread's stores, session, caches, sync
 * workers and log to a known start, and undoes it all on destruction. Constructing a Hooks object
 * is the capture, because its member initializers read the globals, and its restore() writes them
 * back. The constructor and destructor share the two reset helpers but order them differently: the
 * log moves first on the way in and last on the way out. The capture has to come before any reset,
 * and the restore after the last one.
 */
#include "support/folder_state.h"

#include <chrono>

#include "base/services/cache_service.h"
#include "base/services/http_client.h"
#include "base/services/internet_service.h"
#include "base/services/log_service.h"
#include "base/services/secure_storage.h"
#include "base/services/session_service.h"
#include "base/services/timer_host.h"
#include "base/services/toast.h"
#include "base/services/translation_service.h"
#include "logic/business_logic/base_bl.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/sync_service_import.h"
#include "model/dictionary/computed_fields.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_rows_payments.h"
#include "model/om_api/user.h"
#include "store/dao_client/admin_log_ldao.h"
#include "store/dao_client/doc_pdf_hooks.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/local_db_only.h"
#include "store/dao_client/payment_mode_hooks.h"
#include "store/dao_client/row_vat_hooks.h"
#include "store/dao_client/ticket_ldao.h"
#include "store/dao_extend/doc_x_dao.h"
#include "store/services/right_service.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"
#include "store/services/store/sync_and_store_service.h"

namespace neska::test {

// The hooks a test may assign, as they were when the state was built.
struct FolderState::Hooks {
    // The initializers run when make_unique builds the object, so each member holds the value
    // found at that moment; decltype follows the hook's own type without naming it. If a test then
    // assigns DocLookups::journalById, the copy here still holds the earlier function. A hook
    // added to this list also needs its line in restore(), or it would be captured and never put
    // back.
    decltype(DocLookups::journalById) journalById = DocLookups::journalById;
    decltype(DocLookups::thirdPartyById) thirdPartyById = DocLookups::thirdPartyById;
    decltype(DocLookups::paymentsOfDoc) paymentsOfDoc = DocLookups::paymentsOfDoc;
    decltype(DocRowsPayments::rowsOfDoc) rowsOfDoc = DocRowsPayments::rowsOfDoc;
    decltype(ComputedFieldLookups::paymentModeName) paymentModeName = ComputedFieldLookups::paymentModeName;
    decltype(ComputedFieldLookups::currencySymbol) currencySymbol = ComputedFieldLookups::currencySymbol;
    decltype(ComputedFieldLookups::lookupTableId) lookupTableId = ComputedFieldLookups::lookupTableId;
    decltype(ComputedFieldLookups::lookupCode) lookupCode = ComputedFieldLookups::lookupCode;
    decltype(ComputedFieldLookups::totalQty) totalQty = ComputedFieldLookups::totalQty;
    decltype(ComputedFieldLookups::rowQtyDecimals) rowQtyDecimals = ComputedFieldLookups::rowQtyDecimals;
    decltype(ComputedFieldLookups::rowUnitName) rowUnitName = ComputedFieldLookups::rowUnitName;
    decltype(ComputedFieldLookups::itemById) itemById = ComputedFieldLookups::itemById;
    decltype(ComputedFieldLookups::sizeGridById) sizeGridById = ComputedFieldLookups::sizeGridById;
    decltype(ComputedFieldLookups::colorById) colorById = ComputedFieldLookups::colorById;
    decltype(ComputedFieldLookups::itemPicture) itemPicture = ComputedFieldLookups::itemPicture;
    decltype(DocPdfHooks::templateText) templateText = DocPdfHooks::templateText;
    decltype(DocPdfHooks::firstTemplateName) firstTemplateName = DocPdfHooks::firstTemplateName;
    decltype(DocPdfHooks::templateByLegacyName) templateByLegacyName = DocPdfHooks::templateByLegacyName;
    decltype(DocPdfHooks::templateNames) templateNames = DocPdfHooks::templateNames;
    decltype(DocPdfHooks::fillLayout) fillLayout = DocPdfHooks::fillLayout;
    decltype(DocPdfHooks::renderPdf) renderPdf = DocPdfHooks::renderPdf;
    decltype(PaymentModeHooks::posModes) posModes = PaymentModeHooks::posModes;
    decltype(PaymentModeHooks::modeName) modeName = PaymentModeHooks::modeName;
    decltype(PaymentModeHooks::cashCode) cashCode = PaymentModeHooks::cashCode;
    decltype(PaymentModeHooks::isDeposit) isDeposit = PaymentModeHooks::isDeposit;
    decltype(RowVatHooks::defaultVatCodeOfDoc) defaultVatCodeOfDoc = RowVatHooks::defaultVatCodeOfDoc;
    decltype(RowVatHooks::vatPercentage) vatPercentage = RowVatHooks::vatPercentage;
    decltype(LocalDbOnlyHooks::initCurrencies) initCurrencies = LocalDbOnlyHooks::initCurrencies;
    decltype(LocalDbOnlyHooks::saveBaseCurrency) saveBaseCurrency = LocalDbOnlyHooks::saveBaseCurrency;
    decltype(LocalDbOnlyHooks::saveVat) saveVat = LocalDbOnlyHooks::saveVat;
    decltype(LocalDbOnlyHooks::peppolCategory) peppolCategory = LocalDbOnlyHooks::peppolCategory;
    decltype(DocXDAO::storeHead) storeHead = DocXDAO::storeHead;
    TicketLDAO::Sender ticketSender = TicketLDAO::sender();
    // Sharing ownership keeps the host found here alive while a test has another one installed, so
    // restore() can install the same object again.
    std::shared_ptr<TimerHost> timerHost = TimerHost::installed();
    // Held as std::string copies, so a later change of the session's address or package does not
    // reach the captured text.
    std::string baseUrl = SessionService::baseUrl();
    std::string dbfPackage = SessionService::dbfPackage();

    // The unqualified names on the right are this object's members, the qualified ones on the left
    // the program's globals. The members are copied, not moved, so the snapshot stays whole. The
    // last four values go through setters because they were read through accessor functions rather
    // than from assignable hooks.
    void restore() const {
        DocLookups::journalById = journalById;
        DocLookups::thirdPartyById = thirdPartyById;
        DocLookups::paymentsOfDoc = paymentsOfDoc;
        DocRowsPayments::rowsOfDoc = rowsOfDoc;
        ComputedFieldLookups::paymentModeName = paymentModeName;
        ComputedFieldLookups::currencySymbol = currencySymbol;
        ComputedFieldLookups::lookupTableId = lookupTableId;
        ComputedFieldLookups::lookupCode = lookupCode;
        ComputedFieldLookups::totalQty = totalQty;
        ComputedFieldLookups::rowQtyDecimals = rowQtyDecimals;
        ComputedFieldLookups::rowUnitName = rowUnitName;
        ComputedFieldLookups::itemById = itemById;
        ComputedFieldLookups::sizeGridById = sizeGridById;
        ComputedFieldLookups::colorById = colorById;
        ComputedFieldLookups::itemPicture = itemPicture;
        DocPdfHooks::templateText = templateText;
        DocPdfHooks::firstTemplateName = firstTemplateName;
        DocPdfHooks::templateByLegacyName = templateByLegacyName;
        DocPdfHooks::templateNames = templateNames;
        DocPdfHooks::fillLayout = fillLayout;
        DocPdfHooks::renderPdf = renderPdf;
        PaymentModeHooks::posModes = posModes;
        PaymentModeHooks::modeName = modeName;
        PaymentModeHooks::cashCode = cashCode;
        PaymentModeHooks::isDeposit = isDeposit;
        RowVatHooks::defaultVatCodeOfDoc = defaultVatCodeOfDoc;
        RowVatHooks::vatPercentage = vatPercentage;
        LocalDbOnlyHooks::initCurrencies = initCurrencies;
        LocalDbOnlyHooks::saveBaseCurrency = saveBaseCurrency;
        LocalDbOnlyHooks::saveVat = saveVat;
        LocalDbOnlyHooks::peppolCategory = peppolCategory;
        DocXDAO::storeHead = storeHead;
        TicketLDAO::setSender(ticketSender);
        TimerHost::install(timerHost);
        SessionService::setBaseUrl(baseUrl);
        SessionService::setDbfPackage(dbfPackage);
    }
};

namespace {

// What every test starts from and leaves behind on this thread.
void resetThread() {
    // A worker of the folder ends before its store and its session go.
    SyncServiceExport::cancelRunning();
    SyncServiceImport::cancelRunning();
    // The state of both sync services is reset after both cancellations, so that a worker still
    // winding down does not write into state that is already fresh.
    SyncServiceExport::resetForTest();
    SyncServiceImport::resetForTest();
    SqliteService::close();
    SyncAndStoreService::close();
    StoreFaults::clear();
    // The null values from here on take out callbacks, clocks and stores that a test put in. They
    // are not part of the Hooks snapshot, so after a test they are empty instead of going back to
    // an earlier value.
    SqliteService::setBeforeAttemptForTest(nullptr);
    SqliteService::setRetryPauseForTest(nullptr);
    SqliteService::setInitialImportCheck(nullptr);
    RightService::clearAccessRights();
    SessionService::resetForTest();
    SessionService::setUser(std::nullopt);  // kept beside the user record, not in the session's own state
    TS::setLanguage("E");
    CacheService::clear();
    AdminLogLDAO::setStoreForTest(nullptr);
    AdminLogLDAO::setClockForTest(nullptr);
    AdminLogLDAO::resetStateForTest();
    ItemPriceLDAO::setClockForTest(nullptr);
    // Goes back to the class's own constant, so a shortened interval from one test does not carry
    // over into the next.
    BaseBL::setHeartbeatIntervalForTest(BaseBL::kHeartbeatInterval);
    HttpClient::setDefaultTimeoutsForTest(0, 0);
    InternetService::setClockForTest(nullptr);
    SecureStorage::setStore(nullptr);
    Toast::setSink({});
}

// The log of a fresh thread, written into the folder given ("" for the root folder's).
void resetLog(const std::string& folder) {
    LogService::setStoreOpenCheckForTest(nullptr);
    LogService::setSteadyClockForTest(nullptr);
    LogService::resetStateForTest();
    // Set after the state reset, so that the given folder is what stands, whatever the reset does
    // to the path. The text is stored as it comes: the caller supplies the trailing slash.
    LogService::logPath = folder;
}

}  // namespace

// The log goes to the state's folder first, so that what the reset itself logs stays out of the
// folders a test reads.
FolderState::FolderState() : hooks_(std::make_unique<Hooks>()) {
    // Both members exist by now: hooks_ is declared before logs_ and so is filled first, and the
    // temporary folder is there before the log is pointed at it.
    resetLog(logs_.str() + "/");
    resetThread();
}

FolderState::~FolderState() {
    // Runs while the test's own hooks are still assigned, so the workers end before the functions
    // they may call are exchanged.
    resetThread();
    // Comes after the reset because that also touches the session; the captured base address and
    // package are thus the last values written.
    hooks_->restore();
    // The log leaves the temporary folder here, while logs_ still exists: members are destroyed
    // after the destructor's body. What the reset above logged therefore still went to the test's
    // own folder.
    resetLog("");
}

}  // namespace neska::test
