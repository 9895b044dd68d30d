/*
 * Holds the one list of tables that the synchronisation knows, with what each needs to be
 * imported, exported, checked and matched by key. makeEntries states each table's own facts, and
 * the table template adds what follows from its record, dictionary, local and server types. The
 * list is built on first use and then only read; the import and export orders are sorted views of
 * pointers into it. An export step runs postTable, which reads the waiting records, sets aside
 * those that fail their check, posts the rest and notes the first error on the table's entry of
 * the run.
 */
#include "store/dao_client/sync_tables.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "store/dao/access_right_dao.h"
#include "store/dao/action_dao.h"
#include "store/dao/action_folder_dao.h"
#include "store/dao/action_type_dao.h"
#include "store/dao/agent_pos_dao.h"
#include "store/dao/analytics_dao.h"
#include "store/dao/analytics_structure_dao.h"
#include "store/dao/attachment_dao.h"
#include "store/dao/barcode_dao.h"
#include "store/dao/base_dao.h"
#include "store/dao/batch_serial_dao.h"
#include "store/dao/color_dao.h"
#include "store/dao/color_grid_dao.h"
#include "store/dao/contact_dao.h"
#include "store/dao/custom_field_dao.h"
#include "store/dao/custom_table_dao.h"
#include "store/dao/discount_dao.h"
#include "store/dao/doc_dao.h"
#include "store/dao/doc_payment_dao.h"
#include "store/dao/doc_row_dao.h"
#include "store/dao/doc_rows_payments_dao.h"
#include "store/dao/inventory_dao.h"
#include "store/dao/item_component_dao.h"
#include "store/dao/item_dao.h"
#include "store/dao/item_min_stock_dao.h"
#include "store/dao/item_price_dao.h"
#include "store/dao/journal_dao.h"
#include "store/dao/lookup_code_dao.h"
#include "store/dao/lookup_table_dao.h"
#include "store/dao/loyalty_dao.h"
#include "store/dao/payment_dao.h"
#include "store/dao/server_table_post.h"
#include "store/dao/size_grid_dao.h"
#include "store/dao/status_dao.h"
#include "store/dao/third_party_dao.h"
#include "store/dao/user_dao.h"
#include "store/dao/user_group_dao.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/dao_client/admin_log_ldao.h"
#include "store/dao_client/action_folder_ldao.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/action_type_ldao.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/batch_serial_ldao.h"
#include "store/dao_client/booking_category_ldao.h"
#include "store/dao_client/color_grid_ldao.h"
#include "store/dao_client/color_ldao.h"
#include "store/dao_client/contact_ldao.h"
#include "store/dao_client/custom_field_ldao.h"
#include "store/dao_client/custom_table_ldao.h"
#include "store/dao_client/discount_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_component_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_min_stock_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/loyalty_ldao.h"
#include "store/dao_client/payment_ldao.h"
#include "store/dao_client/purchase_voucher_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/status_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/user_group_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "model/dictionary/data_check.h"
#include "model/dictionary/tables/dic_access_right.h"
#include "model/dictionary/tables/dic_action.h"
#include "model/dictionary/tables/dic_action_folder.h"
#include "model/dictionary/tables/dic_action_type.h"
#include "model/dictionary/tables/dic_admin_log.h"
#include "model/dictionary/tables/dic_agent_pos.h"
#include "model/dictionary/tables/dic_analytics.h"
#include "model/dictionary/tables/dic_analytics_structure.h"
#include "model/dictionary/tables/dic_attachment.h"
#include "model/dictionary/tables/dic_barcode.h"
#include "model/dictionary/tables/dic_batch_serial.h"
#include "model/dictionary/tables/dic_booking_category.h"
#include "model/dictionary/tables/dic_color.h"
#include "model/dictionary/tables/dic_color_grid.h"
#include "model/dictionary/tables/dic_contact.h"
#include "model/dictionary/tables/dic_custom_field.h"
#include "model/dictionary/tables/dic_custom_table.h"
#include "model/dictionary/tables/dic_discount.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/dictionary/tables/dic_doc_payment.h"
#include "model/dictionary/tables/dic_doc_row.h"
#include "model/dictionary/tables/dic_inventory.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/dictionary/tables/dic_item_component.h"
#include "model/dictionary/tables/dic_item_min_stock.h"
#include "model/dictionary/tables/dic_item_price.h"
#include "model/dictionary/tables/dic_journal.h"
#include "model/dictionary/tables/dic_lookup_code.h"
#include "model/dictionary/tables/dic_lookup_table.h"
#include "model/dictionary/tables/dic_loyalty.h"
#include "model/dictionary/tables/dic_payment.h"
#include "model/dictionary/tables/dic_purchase_voucher.h"
#include "model/dictionary/tables/dic_size_grid.h"
#include "model/dictionary/tables/dic_status.h"
#include "model/dictionary/tables/dic_third_party.h"
#include "model/dictionary/tables/dic_user.h"
#include "model/dictionary/tables/dic_user_group.h"
#include "model/om_api/admin_log.h"
#include "model/om_api/record_schema.h"
#include "base/services/log_service.h"

namespace neska {

namespace {

// A record that fails the check before upload would fail its whole table: it keeps its mark,
// gets the check's report as its error, and stays behind so that the others still go.
template <typename R>
std::string setAsideFailedChecks(ServerTableDescriptor<R>& d, std::vector<R>& records, bool fix,
                                 const std::function<void()>& onFixable) {
    // A table without a dictionary is not checked: its records all stay in the list and no error
    // is returned.
    if (!d.newDictionary || records.empty()) return "";
    std::unique_ptr<DicTable> dictionary = d.newDictionary();
    if (!dictionary) return "";
    std::string firstError;
    bool fixable = false;
    std::vector<R> kept;
    kept.reserve(records.size());
    for (R& record : records) {
        CheckDataResult checked = DicTableCheckData::checkData(*dictionary, record, fix);
        if (checked.ok) {
            // Only records that pass move into kept. The others are left behind in the old list,
            // which is thrown away when kept replaces it at the end.
            kept.push_back(std::move(record));
            continue;
        }
        // One fixable record is enough to set the flag, and later ones that are not fixable do not
        // clear it.
        fixable = fixable || checked.fixable;
        // The stand-by text matters: with an empty report both the record's error and the returned
        // error would be empty, and the failure would look like success.
        const std::string report = checked.report.empty() ? std::string("check failed") : checked.report;
        LogService::error(report);
        // Each report goes to the log, but only the first is returned for the table's entry.
        if (firstError.empty()) firstError = report;
        record.synchronizeError = report;
        // The local operations are installed from elsewhere, so the function may be unset. A save
        // that fails here is only logged: the caller still gets the check's report, which is the
        // cause.
        if (d.local.justSaveSync) {
            if (std::string e = d.local.justSaveSync(record); !e.empty()) LogService::error(e);
        }
    }
    // Called after the loop, so at most once per table however many records could be fixed.
    if (fixable && onFixable) onFixable();
    records = std::move(kept);
    return firstError;
}

// A plain function pointer rather than a std::function, because it is passed as a template
// argument. An empty optional as the answer means that the post itself failed.
template <typename R>
using PostList = std::optional<std::vector<R>> (*)(const ApiParam&, bool, std::vector<R>, Synchronization&);

// The waiting records of one table: read, checked, posted, and the server's answers written back.
template <typename R, typename L, typename S, PostList<R> post, void (*prepare)(std::vector<R>&)>
std::string postTable(const ApiParam& apiParam, bool fix, Synchronization& run, const std::function<void()>& onFixable) {
    // The code names the table in the run: the errors noted here and the entry looked up further
    // down are found by it.
    const std::string& code = SyncTables::codeOf<R>();
    // A failed read is noted and ends the step with nothing posted. Taking it for an empty list
    // would report the table as up to date.
    Result<std::vector<R>> records = L::getToSynchronize();
    if (!records.ok()) {
        SyncTables::noteEntryError(run, code, records.error());
        return records.error();
    }
    std::vector<R> list = records.value();
    if constexpr (prepare != nullptr) prepare(list);
    const std::string checkError = setAsideFailedChecks(S::descriptor(), list, fix, onFixable);
    // The list is moved into the call and must not be used after it. The call is made even when
    // the checks have left nothing in it.
    std::optional<std::vector<R>> answer = post(apiParam, fix, std::move(list), run);
    bool failed = !answer;
    std::string error;
    if (answer)
        for (const R& record : *answer)
            if (!record.synchronizeError.empty()) {
                // The first answered record that carries an error makes the whole step fail, and
                // its text becomes the step's error.
                failed = true;
                error = record.synchronizeError;
                break;
            }
    // Reached only when there was no answer at all, since a failing record always brings a text.
    // The reason is then taken from what the post noted on the table's entry, with "error" when
    // there is no entry or no message, so a failure never returns an empty string.
    if (failed && error.empty()) {
        const SyncTable* entry = SyncTables::entryOf(run, code);
        error = entry && !entry->errorMessage.empty() ? entry->errorMessage : std::string("error");
    }
    // A report from the checks counts only when the post went well; otherwise the post's error is
    // the one returned. With 5 waiting records of which 2 fail the check and 3 are accepted, the
    // step returns the first of the 2 reports.
    if (!failed) error = checkError;
    SyncTables::noteEntryError(run, code, error);
    return error;
}

// Has the signature of PostList so that it can be given to the table template, and goes straight
// to the shared engine with the loyalty descriptor.
std::optional<std::vector<Loyalty>> postLoyalty(const ApiParam& apiParam, bool fix, std::vector<Loyalty> records,
                                                Synchronization& run) {
    return ServerTableEngine<Loyalty>::postList(LoyaltyDAO::descriptor(), apiParam, fix, std::move(records), run);
}

// The criteria of a discount are the server's own fields: they are not sent.
void discountsWithoutCustoms(std::vector<Discount>& list) {
    for (Discount& d : list) d.customs.clear();
}

template <typename S, typename R>
constexpr bool kHasPostList = requires(const ApiParam& a, std::vector<R> v, Synchronization& s) {
    // Never run, only tested for compiling: a server class without a fitting postList makes the
    // constant false instead of breaking the build.
    S::postList(a, true, std::move(v), s);
};

// One entry: what the record, its dictionary, its local and its server access give, and the
// table's own facts in e. S is void for a table that the synchronisation never reaches.
template <typename R, typename D, typename L, typename S, PostList<R> post = nullptr,
          void (*prepare)(std::vector<R>&) = nullptr>
SyncTableEntry table(SyncTableEntry e) {
    // The members assigned from here on overwrite whatever the caller put into them. The other
    // settings, such as exportCode, importOption or businessKey, pass through untouched and are
    // set before the call.
    const RecordSchema& schema = R::recordSchema();
    e.schema = &schema;
    e.code = schema.serverTable;
    e.recordName = schema.className;
    // Makes a new dictionary at each call, owned by whoever asked for it.
    e.newDictionary = [] { return std::unique_ptr<DicTable>(new D()); };
    // For a void S this block is discarded at compile time, so the S:: names inside it are never
    // looked up.
    if constexpr (!std::is_void_v<S>) {
        e.serverTable = &S::serverTable;
        // Copied when the list is built: a descriptor whose flag changes afterwards would no
        // longer agree with its entry.
        e.serverDeletes = S::descriptor().hasServerDelete;
        if (e.importPlace >= 0) e.importInStore = &S::importInStore;
        // The tables that are only imported have no local reads of what waits to be sent.
        if constexpr (requires { L::countToSynchronize(); L::getToSynchronize(); }) {
            if (e.exportStep >= 0) {
                e.countToSynchronize = [] { return L::countToSynchronize(); };
                // A post function named in the table's line wins over the server class's own
                // postList. With neither, the entry can count its waiting records but post stays
                // as it came in.
                if constexpr (post != nullptr) e.post = &postTable<R, L, S, post, prepare>;
                else if constexpr (kHasPostList<S, R>) e.post = &postTable<R, L, S, &S::postList, prepare>;
            }
        }
    }
    return e;
}

using K = std::vector<std::vector<const char*>>;

// Import: place, first group, frequent. Export: step, place of its entry, options.
SyncTableEntry imp(int place, bool first, bool frequent) {
    // The export fields are left at their defaults, which is what makes a table import-only.
    SyncTableEntry e;
    e.importPlace = place;
    e.importedFirst = first;
    e.frequent = frequent;
    return e;
}
SyncTableEntry both(int place, bool first, bool frequent, int step, int shown, std::vector<const char*> options = {},
                    K key = {}) {
    // step orders the sending and shown orders the entries, and the two may be far apart: action
    // folders are sent at step 11, before third parties and actions, but stand at place 23.
    SyncTableEntry e = imp(place, first, frequent);
    e.exportStep = step;
    e.exportShown = shown;
    e.exportOptions = std::move(options);
    e.businessKey = std::move(key);
    return e;
}

// Listed in the order of the import. Custom tables and fields are the server's definitions and
// access rights are only read: they are never sent. Contacts and loyalty entries are sent: an edit
// made here must reach the other devices, and a loyalty entry used here must be seen as used there.
// The documents are the last step of an export.
std::vector<SyncTableEntry> makeEntries() {
    // The places of the import run from 0 to 33 and the steps of the export from 0 to 27, each
    // number used once. A new table needs a number of its own: the sort does not keep the order of
    // equal ones.
    std::vector<SyncTableEntry> v;
    v.push_back(table<LookupTable, DicLookupTable, LookupTableLDAO, LookupTableDAO>(both(0, true, false, 3, 0)));
    {
        // Each inner list of a key is one complete way to recognise the record: by lookupCodeId
        // alone, or by lookupTableId and code together.
        SyncTableEntry e = both(1, true, true, 4, 1, {}, K{{"lookupCodeId"}, {"lookupTableId", "code"}});
        e.importCondition = "tableid <> 9";  // the table of the settings is the server's
        v.push_back(table<LookupCode, DicLookupCode, LookupCodeLDAO, LookupCodeDAO>(std::move(e)));
    }
    v.push_back(table<AccessRight, DicAccessRight, AccessRightLDAO, AccessRightDAO>(imp(2, true, false)));
    v.push_back(table<AgentPos, DicAgentPos, AgentPosLDAO, AgentPosDAO>(
        both(3, true, false, 0, 2, {"POS"}, K{{"agentPosId"}, {"agentCode"}})));
    const std::vector<const char*> ana = {"ANA_ART", "ANA_CUST", "ANA_DOC", "ANA_LINE"};
    v.push_back(table<Analytics, DicAnalytics, AnalyticsLDAO, AnalyticsDAO>(both(4, true, false, 1, 3, ana)));
    v.push_back(table<AnalyticsStructure, DicAnalyticsStructure, AnalyticsStructureLDAO, AnalyticsStructureDAO>(
        both(5, true, false, 2, 4, ana)));
    v.push_back(table<CustomField, DicCustomField, CustomFieldLDAO, CustomFieldDAO>(imp(6, true, false)));
    v.push_back(table<CustomTable, DicCustomTable, CustomTableLDAO, CustomTableDAO>(imp(7, true, false)));
    v.push_back(table<SizeGrid, DicSizeGrid, SizeGridLDAO, SizeGridDAO>(
        both(8, true, false, 5, 5, {"SIZE"}, K{{"sizeGridId"}})));
    v.push_back(table<Status, DicStatus, StatusLDAO, StatusDAO>(both(9, true, false, 6, 6, {"STATUS"})));
    v.push_back(table<User, DicUser, UserLDAO, UserDAO>(both(10, true, false, 7, 7, {}, K{{"userId"}})));
    v.push_back(table<UserGroup, DicUserGroup, UserGroupLDAO, UserGroupDAO>(both(11, true, false, 8, 8)));
    v.push_back(table<ActionType, DicActionType, ActionTypeLDAO, ActionTypeDAO>(both(12, true, false, 10, 9)));
    v.push_back(table<Journal, DicJournal, JournalLDAO, JournalDAO>(both(13, true, false, 9, 10, {}, K{{"journalId"}})));
    // The code alone is not a key here: it identifies a third party only together with its
    // supplier and customer flags.
    v.push_back(table<ThirdParty, DicThirdParty, ThirdPartyLDAO, ThirdPartyDAO>(
        both(14, false, true, 12, 11, {}, K{{"thirdPartyId"}, {"thirdPartyCode", "isSupplier", "isCustomer"}})));
    v.push_back(table<Contact, DicContact, ContactLDAO, ContactDAO>(both(15, false, true, 13, 12)));
    // Step 26 puts the loyalty entries after all other tables except the documents at step 27.
    v.push_back(table<Loyalty, DicLoyalty, LoyaltyLDAO, LoyaltyDAO, &postLoyalty>(both(16, false, false, 26, 26)));
    v.push_back(table<Item, DicItem, ItemLDAO, ItemDAO>(both(17, false, true, 14, 13, {}, K{{"itemId"}})));
    v.push_back(table<ItemPrice, DicItemPrice, ItemPriceLDAO, ItemPriceDAO>(
        both(18, false, true, 15, 14, {"DISCOUNT", "PRICE_QTY"}, K{{"itemPriceId"}})));
    v.push_back(table<ItemMinStock, DicItemMinStock, ItemMinStockLDAO, ItemMinStockDAO>(
        both(19, false, false, 16, 15, {"MINQTY_BY_COLOR", "MINQTY_BY_STKID"})));
    v.push_back(table<ItemComponent, DicItemComponent, ItemComponentLDAO, ItemComponentDAO>(
        both(20, false, false, 17, 16, {"ARTPART"})));
    v.push_back(table<ColorGrid, DicColorGrid, ColorGridLDAO, ColorGridDAO>(
        both(21, false, false, 18, 17, {"COLOR"}, K{{"colorGridId"}})));
    v.push_back(table<Color, DicColor, ColorLDAO, ColorDAO>(
        both(22, false, false, 19, 18, {"COLOR"}, K{{"colorGridId", "colorId"}})));
    v.push_back(table<BatchSerial, DicBatchSerial, BatchSerialLDAO, BatchSerialDAO>(
        both(23, false, true, 20, 19, {"LOTSER"}, K{{"itemId", "colorId", "batchSerialNumber"}})));
    {
        // Built with imp, so the stock is received but never posted from this table.
        SyncTableEntry e = imp(24, false, true);
        e.unfiltered = true;  // the stock of every device
        v.push_back(table<Inventory, DicInventory, InventoryLDAO, InventoryDAO>(std::move(e)));
    }
    v.push_back(table<Barcode, DicBarcode, BarcodeLDAO, BarcodeDAO>(both(25, false, false, 21, 20, {"BARCODE"})));
    v.push_back(table<Attachment, DicAttachment, AttachmentLDAO, AttachmentDAO>(
        both(26, false, true, 23, 22, {}, K{{"attachmentId"}})));
    v.push_back(table<ActionFolder, DicActionFolder, ActionFolderLDAO, ActionFolderDAO>(both(27, false, false, 11, 23)));
    v.push_back(table<Action, DicAction, ActionLDAO, ActionDAO>(both(28, false, true, 24, 24, {}, K{{"actionId"}})));
    {
        // The documents are sent with their rows and payments, as one table of their own.
        SyncTableEntry e = both(29, false, true, 27, 27, {}, K{{"docId"}, {"journalId", "number"}});
        // Changes only the code used for the export. The table's own code still comes from the
        // record's schema, so find answers to that one.
        e.exportCode = DocRowsPaymentsDAO::apiName();
        e.exportsDocuments = true;
        v.push_back(table<Doc, DicDoc, DocLDAO, DocDAO>(std::move(e)));
    }
    // Rows and payments are only imported in their own right; they leave the device together with
    // their document.
    v.push_back(table<DocRow, DicDocRow, DocRowLDAO, DocRowDAO>(imp(30, false, true)));
    v.push_back(table<DocPayment, DicDocPayment, DocPaymentLDAO, DocPaymentDAO>(imp(31, false, true)));
    v.push_back(table<Payment, DicPayment, PaymentLDAO, PaymentDAO>(both(32, false, false, 22, 21, {"PAY"})));
    {
        // Imported in the first group although its place is the last, 33: the flag and the place
        // are separate settings.
        SyncTableEntry e = both(33, true, false, 25, 25, {"DISCOUNT_CRIT"}, K{{"discountId"}});
        e.importOption = "DISCOUNT_CRIT";
        // The nullptr is there to reach the last template parameter; it leaves the choice of the
        // post function to the server class's postList. The function after it runs on the list
        // before the post.
        v.push_back(table<Discount, DicDiscount, DiscountLDAO, DiscountDAO, nullptr, &discountsWithoutCustoms>(
            std::move(e)));
    }
    // Tables that a run never reaches: read by the screens, or kept here only.
    v.push_back(table<BookingCategory, DicBookingCategory, BookingCategoryLDAO, void>(SyncTableEntry{}));
    v.push_back(table<AdminLog, DicAdminLog, AdminLogLDAO, void>(SyncTableEntry{}));
    v.push_back(table<PurchaseVoucher, DicPurchaseVoucher, PurchaseVoucherLDAO, void>(SyncTableEntry{}));
    return v;
}

// Takes the member to sort by, so one function serves both orders. Entries with a negative place
// take no part and are left out. The result points into the list of entries(), which must
// therefore never change or move.
std::vector<const SyncTableEntry*> sortedBy(int SyncTableEntry::*place) {
    std::vector<const SyncTableEntry*> list;
    for (const SyncTableEntry& e : SyncTables::entries())
        if (e.*place >= 0) list.push_back(&e);
    std::sort(list.begin(), list.end(),
              [place](const SyncTableEntry* a, const SyncTableEntry* b) { return a->*place < b->*place; });
    return list;
}

// Writes a key field as the server's condition expects it: text through serverTextLiteral, whole
// numbers as digits, flags as 1 or 0. Any other kind of value, such as a decimal, throws, since a
// key made from it would be a mistake in the table list.
std::string whereValue(const FieldInfo& info, const BaseConvert& record) {
    const FieldValue value = info.get(record);
    if (const auto* text = std::get_if<std::string>(&value)) return serverTextLiteral(*text);
    if (const auto* number = std::get_if<int64_t>(&value)) return std::to_string(*number);
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "1" : "0";
    throw std::logic_error("no server key of this kind: " + info.property);
}

}  // namespace

const std::vector<SyncTableEntry>& SyncTables::entries() {
    // Built at the first call, and by one thread only even when several ask at once. It is const
    // from then on, so pointers handed out by find, ofRecord and the sorted lists stay valid until
    // the program ends.
    static const std::vector<SyncTableEntry> list = makeEntries();
    return list;
}

const SyncTableEntry* SyncTables::find(const std::string& code) {
    for (const SyncTableEntry& e : entries())
        if (e.code == code) return &e;
    return nullptr;
}

const SyncTableEntry* SyncTables::ofRecord(const RecordSchema& schema) {
    // Compares addresses, not contents: pass the object that recordSchema() returns by reference,
    // as a copy of it would not be found.
    for (const SyncTableEntry& e : entries())
        if (e.schema == &schema) return &e;
    return nullptr;
}

const std::vector<const SyncTableEntry*>& SyncTables::importList() {
    static const std::vector<const SyncTableEntry*> list = sortedBy(&SyncTableEntry::importPlace);
    return list;
}

const std::vector<const SyncTableEntry*>& SyncTables::exportSteps() {
    static const std::vector<const SyncTableEntry*> list = sortedBy(&SyncTableEntry::exportStep);
    return list;
}

// Builds conditions to append to one that the caller already has, which is why each group starts
// with OR and ends with a space. A single field gives "OR [a] = 1 ", a group of two gives "OR ([a]
// = 1 AND [b] = 0) ". The brackets keep a group together when it is joined to others. A record
// without an entry or without a key gives an empty string.
std::string SyncTables::serverWhereKeys(const RecordSchema& schema, const BaseConvert& record) {
    const SyncTableEntry* e = ofRecord(schema);
    if (!e) return "";
    std::string where;
    for (const std::vector<const char*>& group : e->businessKey) {
        std::string condition;
        for (const char* property : group) {
            const FieldInfo* info = schema.find(property);
            // Keys are spelled as text in makeEntries, so a wrong property name shows up only
            // here, when a condition is first built for that table, and not when the list is made.
            if (!info || !info->get) throw std::logic_error(schema.className + " has no key field " + property);
            if (!condition.empty()) condition += " AND ";
            condition += "[" + info->jsonKey + "] = " + whereValue(*info, record);
        }
        where += group.size() > 1 ? "OR (" + condition + ") " : "OR " + condition + " ";
    }
    return where;
}

const std::string& SyncTables::codeOfSchema(const RecordSchema& schema) { return schema.serverTable; }

// The answer points into run.tables, so look it up again after entries have been added. Null means
// that the run has no entry for that code.
SyncTable* SyncTables::entryOf(Synchronization& run, const std::string& code) {
    for (SyncTable& entry : run.tables)
        if (entry.tableName == code) return &entry;
    return nullptr;
}

void SyncTables::noteEntryError(Synchronization& run, const std::string& code, const std::string& error) {
    // An empty error is ignored, which lets postTable call this after each post without asking
    // whether it failed.
    if (error.empty()) return;
    SyncTable* entry = entryOf(run, code);
    if (!entry) {
        // A table that fails before it has an entry gets one here, so its error is not lost from
        // the run.
        run.tables.emplace_back(code, 0);
        entry = &run.tables.back();
    }
    // The first message stays. When the post has already noted its own reason, the later call from
    // postTable does not replace it.
    if (entry->errorMessage.empty()) entry->errorMessage = error;
}

}  // namespace neska
