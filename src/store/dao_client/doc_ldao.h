#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/doc.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/doc_row.h"
#include "model/om_client/doc_row_id_qtys.h"
#include "model/om_client/return_action_message.h"
#include "base/tools/date_time.h"
#include "base/tools/result.h"

namespace neska {

struct Journal;
struct ThirdParty;

// Outside the class: a default argument of the class's own functions cannot use a nested
// struct's member initializers before the class is complete.
struct DocTerminateOptions {
    bool docLDAOupdated = true;
    bool isToSynchronize = true;
    std::string sendToEmail;
};

// The document heads: making them, finding them, storing them without the business rules,
// preparing imported ones, the export marks, and the small values derived from a head.
//
// The lookup by journal and number keeps the last document found (one entry per thread) for the
// imports, which ask it for every row and payment of a document. It answers copies, forgets
// everything at each write made here (on any thread), and never remembers a miss.
class DocLDAO {
public:
    // --- New documents (none is stored) ---

    // An empty, sized document with a fresh sysUId and docId.
    static Result<Doc> create();
    // A document of the journal: its status, type and booking company's currency, stamped.
    static Result<Doc> createInJournal(const Journal& journal, const std::string& agentCode,
                                       const std::string& posOperation,
                                       const std::optional<DateTime>& dateTime = std::nullopt);
    // A point-of-sale sale: an empty sale of the same journal and customer left less than 8 hours
    // ago is taken back, else a new one is made.
    static Result<Doc> createSale(const Journal& journal, const std::string& agentCode,
                                  const std::optional<DateTime>& dateTime = std::nullopt, bool setCounterSale = true);
    // Logged and sized; "" or the sizing error.
    [[nodiscard]] static std::string startEditGotDoc(Doc& doc);
    // Copies the third party's id, code and name; none empties them.
    static void changeThirdPartySync(Doc& doc, const std::optional<ThirdParty>& thirdParty);

    // --- Lookups (none when nothing matches; the error when the store cannot be read) ---

    // Deleted or not; sized.
    static Result<std::optional<Doc>> getSync(int64_t id);
    static Result<std::optional<Doc>> get(int64_t id) { return getSync(id); }
    // Not deleted.
    static Result<std::optional<Doc>> getByDocIdSync(const std::string& docId);
    static Result<std::optional<Doc>> getByExternalIdSync(int64_t externalIntId);
    // The not-deleted document of that journal and number (cached, see above).
    static Result<std::optional<Doc>> getByJournalIdNumberSync(const std::string& journalId, int64_t number);
    // Forgets this thread's cached document and remembered dates.
    static void clearCache();
    // The not-deleted documents linked to that journal and number, each read again.
    static Result<std::vector<Doc>> getByJournalId2Number2(const std::string& journalId, int64_t number);
    static Result<std::optional<Doc>> getFirstInJournalId(const std::string& journalId);
    // The date of the earliest not-deleted document after 2000-01-01, and of the latest.
    static Result<std::optional<DateTime>> getFirstDateOfDocuments();
    static Result<std::optional<DateTime>> getLastDateOfDocuments();
    // Every repeating list to its configured length; "" or the error.
    [[nodiscard]] static std::string resize(Doc& doc);

    // --- Storing without rules ("" or the store's error) ---

    // The creation time always equals the date when stored.
    [[nodiscard]] static std::string justSaveSync(Doc& doc, bool timeStamp = false);
    // One transaction.
    [[nodiscard]] static std::string justSaveAllSync(std::vector<Doc>& docs);
    // The batch screens' tick (local only, never exported) of one document, or of all those in
    // one transaction; the rest of the stored document is left as it is.
    [[nodiscard]] static std::string setSelectedSync(int64_t id, bool selected);
    [[nodiscard]] static std::string setSelectedAllSync(const std::vector<int64_t>& ids, bool selected);
    // Modification (and first creation) time and user; the export mark is left alone.
    static void updateTimeStamp(Doc& doc);
    // Removes the row for good: only to take back a new document that was refused.
    [[nodiscard]] static std::string justDeleteSync(const Doc& doc);
    [[nodiscard]] static std::string deleteAllSync();
    // Documents changed since the dashboard last counted them.
    static bool updated();
    [[nodiscard]] static std::string setUpdated(bool value);

    // --- Saving with the document rules ---

    // Checked (when asked), totals and VAT recomputed (not for a point-of-sale operation), the
    // deposits packed, marked for export only in a cloud folder when asked and not deleted, then
    // the head, the rows whose head fields changed and the payments stored in ONE transaction.
    // "" or the refusal or error; a failure stores nothing and leaves the object as it was.
    [[nodiscard]] static std::string save(Doc& doc, bool callCanSave = true, bool isToSynchronize = true,
                            bool timeStamp = true);
    // "" when the document may be saved, else the message: not deleted, rights, docId, journal,
    // date, and the third party that a customer, supplier, factory or transfer document needs.
    [[nodiscard]] static std::string canSave(const Doc& doc);
    // A deleted document is read-only until it is restored: the refusal of every write to it.
    static constexpr const char* kDeletedRefusal = "This document is deleted: undelete it before changing it.";
    // The refusal when the document, or its stored version (an object held since before its
    // delete), is deleted; the read's error; else "".
    [[nodiscard]] static std::string refusalIfDeleted(const Doc& doc);
    // The journal type, the VAT entries (one per code and rate, in first-occurrence order, each
    // value to the cent) and the amount to pay; the rows take the head's date, type and third
    // party (stored at once). When the journal takes payments, the payments are rounded and a
    // cash line takes back a real overpayment of a document with rows. "" or the error.
    [[nodiscard]] static std::string computeTotals(Doc& doc);

    // --- Import ---

    // The local document an imported one replaces.
    static Result<std::optional<Doc>> getLocalObject(const Doc& imported);
    // Clears the editing state and fills the missing dates; a stored customer invoice or credit
    // note gets its Peppol status refreshed. "" or the error of that refresh.
    [[nodiscard]] static std::string importBeforeSave(Doc& doc);
    static bool sameDay(const std::optional<DateTime>& a, const std::optional<DateTime>& b);
    // No date, or midnight.
    static bool isTimeZero(const std::optional<DateTime>& date);

    // --- Export marks and counts ---

    static Result<int64_t> countAll();
    // Marked for export, not being edited and not deleted.
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<Doc>> getToSynchronize();
    static Result<int64_t> countUnsync();
    static Result<int64_t> getLastExternalIntId();

    // --- Derived values ---

    // date + the term's days (calendar days), moved to the month's end for adjustment 3; without
    // a term (unknown code and no default) date + 7 days; no date, none.
    static Result<std::optional<DateTime>> computeDueDate(const std::optional<DateTime>& date,
                                                          const std::string& paymentTermCode);
    // The first payment term marked as default.
    static Result<std::optional<LookupCode>> getDefaultPaymentTerm();
    static Result<bool> isPaymentRequired(const Doc& doc);
    // The rows' quantities, without the items kept out of the total.
    static Result<double> getTotalQtySync(const Doc& doc);
    static Result<double> getTotalQty(const Doc& doc) { return getTotalQtySync(doc); }
    static double getTotalBaseAmount(const Doc& doc);
    static double getTotalVatAmount(const Doc& doc);
    // "VF 12"; "VF #345" (the local id) while the document has no number.
    static std::string getJnlNumber(const Doc& doc);

    // --- Payment lines ---
    // Each reads the document's cached lines (loaded at first use): a load that fails is the
    // error, never "no lines".

    // The lines of a new document, one per point-of-sale mode in display order (only the first
    // mode for a cash operation other than a closing "CL"); an existing line of a mode is
    // reused, the first one of that mode. None when there is no point-of-sale mode.
    static Result<std::vector<DocPayment>> createPayments(const std::string& operation,
                                                          const std::vector<DocPayment>& existingPayments = {});
    // "CASH 12.50, CARD 3.00": the lines with an amount, in list order; with nameInsteadOfCode
    // each mode's first name (the code when no mode has it).
    static Result<std::string> getDetailPayments(const Doc& doc, bool nameInsteadOfCode = false);
    // The amount of the first line; 0 without lines.
    static Result<double> amountCash(const Doc& doc);
    // The sum of the lines, to the cent.
    static Result<double> amountPaid(const Doc& doc);
    // A cash operation: amountCash. Else the document's amountPaid field; a sum of the lines
    // that differs from it by a cent or more is logged (when the journal takes payments, or
    // there is no journal).
    static Result<double> amountPaidOrCash(const Doc& doc);
    // The text of the point-of-sale operation; a "TB" with a positive cash amount reads as "FB";
    // an unknown code as it is.
    static Result<std::string> getPosOperationText(const Doc& doc);

    // --- Terminating and numbering ---

    using TerminateOptions = DocTerminateOptions;
    // Whether the document may be terminated: canSave, and a customer order needs a real customer.
    static ReturnActionMessage canTerminateAndSave(const Doc& doc);
    // Settles the deposits, numbers (local-only folder) and saves the document, then e-mails the
    // ticket and starts the export. "" or the refusal or error; after a refusal nothing is sent.
    [[nodiscard]] static std::string terminateAndSave(Doc& doc, const TerminateOptions& options);
    // (A default argument of a nested type with member initialisers is not allowed in its class.)
    [[nodiscard]] static std::string terminateAndSave(Doc& doc) { return terminateAndSave(doc, TerminateOptions()); }
    // Numbers a document of a local-only folder and stores its head and rows. "" on success or
    // when it already has a number, else the message.
    [[nodiscard]] static std::string setNumberAndJustSaveSync(Doc& doc);
    // The highest number of the journal's not-deleted documents; 0 when none.
    static Result<int64_t> getLastNumber(const std::string& journalId);
    // The server numbers a new document of a cloud folder: "" or the message.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string addDocInCloud(Doc& doc);

    // --- Deleting and restoring ---

    // A deleted document is restored; a document the server has is refused; else soft-deleted.
    [[nodiscard]] static std::string delete_(Doc& doc);
    // Marks the document deleted, taking back (for an ordinary document) its stock, delivered
    // order quantities, rows and payments, all in one transaction. "" or the message.
    [[nodiscard]] static std::string softDelete(Doc& doc, bool callCanDelete = true);
    // Restores a deleted document with the rows, payments and stock effects its delete took away.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string undelete(Doc& doc);
    // "" when the server has no document with one of its keys, else the message naming them.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string canRecreateOnCloud(const Doc& doc);
    // Another not-deleted document with the same docId.
    static Result<std::optional<Doc>> getSameKeyObject(const Doc& doc);

    // --- Queries of the point of sale and the UBL writer ---

    // Point-of-sale documents started in the last 31 days, never terminated, with something to
    // pay and at least one row; oldest first.
    static Result<std::vector<Doc>> getSuspended();
    // Up to count documents of those journals (any journal for an empty list), deleted or not,
    // from local id firstId on, by id: a reader going through rows by document reads them in
    // batches, each as getSync gives it.
    static Result<std::vector<Doc>> getListFromIdSync(int64_t firstId, int64_t count,
                                                      const std::vector<std::string>& journals);
    // The same documents, each read from those columns only (every one when empty): the others
    // keep their new-document values. A report that needs a few fields of many documents.
    static Result<std::vector<Doc>> getColumnsFromIdSync(int64_t firstId, int64_t count,
                                                         const std::vector<std::string>& journals,
                                                         const std::vector<std::string>& columns);
    // The numbers of the orders behind an invoice (through the deliveries it was made from), in
    // the order found.
    static Result<std::vector<int64_t>> getOrderNumbersOfInvoice(const Doc& invoice);

    // --- Changing the journal or the third party of a document being edited ---

    // Moves the document and its rows to the journal: their stock effect follows, prices are
    // recomputed when the journals price differently; copies that moved no stock keep moving none
    // where their source moved it already, and the source's link follows the document. "" or the
    // error; a failure changes nothing.
    [[nodiscard]] static std::string changeJournal(Doc& doc, const std::shared_ptr<const Journal>& journal);
    // Gives the document the third party; a stock transfer moves its rows' stock to the new
    // destination warehouse. "" or the error; a failure changes nothing.
    [[nodiscard]] static std::string changeThirdParty(Doc& doc, const std::optional<ThirdParty>& thirdParty);
    // The journals' VAT-included flags or the first letters of their types differ.
    static bool _isPriceNeedUpdate(const Journal& oldJournal, const Journal& newJournal);

    // --- Document files and the structured communication ---

    // "FAC-123"; "FAC-(57)" (the local id) while the document has no number.
    static std::string getFileName(const Doc& doc);
    // The file in the company folder's "PDF" folder (made when missing), and in its "UBL" folder.
    static Result<std::string> getFileNamePdf(const Doc& doc);
    static Result<std::string> getFileNameUbl(const Doc& doc);
    // Chooses the document's layout and makes its PDF (or prints the receipt). "" or the message.
    [[nodiscard]] static std::string createPdf(const Doc& doc);
    [[nodiscard]] static std::string createPdfWithTemplateFile(const Doc& doc, const std::string& layoutText,
                                                 const std::string& layoutName);
    // "+++ddd/dddd/ddddd+++" from the journal (or its booking journal), the month and the number.
    static std::string getStructuredCommunication(const Doc& doc);
    static std::string _getPart1(const std::string& text, const DateTime& date, bool weighted);

    // --- Receipts on a network printer ---

    // The printing itself lives above this layer: it installs the printer at start-up.
    // The printer type ("StarPRNT" or "ESC/POS") chooses the printer's own commands.
    using NetworkReceiptPrinter =
        std::function<std::string(const Doc& doc, const std::string& host, const std::string& layoutText, int port,
                                  int copy, int timeoutSeconds, const std::string& printerType)>;
    static void setNetworkReceiptPrinter(NetworkReceiptPrinter printer);
    // A printer that does not need the type.
    using UntypedNetworkReceiptPrinter =
        std::function<std::string(const Doc& doc, const std::string& host, const std::string& layoutText, int port,
                                  int copy, int timeoutSeconds)>;
    static void setNetworkReceiptPrinter(UntypedNetworkReceiptPrinter printer);
    // A layout of table "INVOICE_LAYOUT" whose printer type is "StarPRNT" or "ESC/POS" and that
    // has a host; false for none.
    static bool _isNetworkReceiptPrinter(const std::optional<LookupCode>& layout);
    // Prints the receipt on the layout's printer: "" or the message. Nothing stored changes.
    [[nodiscard]] static std::string _printNetworkReceipt(const Doc& doc, const LookupCode& layout);
    // The receipt layout of a layout code whose memo is empty.
    static std::string defaultReceiptLayout();

    // --- The document chain: transformation, delivery generation, linked documents ---

    // The document object becomes the new document of the journal, copied with its rows from the
    // source as stored, and the source links to it. A copied row moves stock by the journal's
    // coefficient unless the source's journal moved it the same way or its deliveries did; one
    // that does not has no warehouse. All or nothing: (the new document, "") or (none, the
    // message), and then nothing of it is stored and no stock moved.
    // sourceCheck, when given, sees the source as read again inside the transaction; a non-empty
    // answer is the refusal.
    using SourceCheck = std::function<std::string(const Doc& source)>;
    static std::pair<std::optional<Doc>, std::string> transform(Doc& doc, const std::string& journalId,
                                                                const std::optional<DateTime>& date,
                                                                const std::optional<DateTime>& dueDate,
                                                                const std::string& status,
                                                                const std::string& yourReference,
                                                                const std::string& structuredCommunication,
                                                                const SourceCheck& sourceCheck = {});
    // A delivery of the journal from the chosen order rows and per-size quantities; the order's
    // delivered quantities are recounted. All or nothing, as transform.
    static std::pair<std::optional<Doc>, std::string> genDelivery(Doc& doc, const std::string& journalId,
                                                                  const std::optional<DateTime>& date,
                                                                  const std::vector<DocRow>& rows,
                                                                  const std::vector<DocRowIdQtys>& quantities,
                                                                  const std::string& warehouse,
                                                                  const SourceCheck& sourceCheck = {});
    // The document itself followed by the documents linked to it (none when there is no link);
    // with stopAtFirst at most one linked id and never its own.
    static Result<std::vector<int64_t>> getLinkedDocuments(const Doc& doc, bool stopAtFirst = false);
    // The next step proposed for the document ("Invoice", "Delivery", ...); "" when none.
    static Result<std::string> getTextTransformTo(const Doc& doc);

    // --- Peppol status of a document ---

    struct PeppolStatusView {
        std::string technicalText;    // translated
        std::string technicalColour;  // "green", "orange", "red" or "blue"
        std::string rejectionReason;  // only for a rejected technical status
        std::string businessText;
        std::string businessColour;  // "green", "orange", "red" or "grey"
    };
    // From the document's last Peppol action; "not sent" in blue without one.
    static Result<PeppolStatusView> getPeppolStatus(const Doc& doc);
    // A received document's inbound status (reminderLevel): (text, colour).
    static std::pair<std::string, std::string> getReceivePeppolStatus(const Doc& doc);
    // After the company-wide start date moved: the not-deleted documents of the customer invoice
    // and credit note journals (not subscriptions) dated between the two dates whose flag may
    // change are refreshed from their last action, oldest first. "" or the first error (the
    // others are still refreshed). A null date is no start date.
    [[nodiscard]] static std::string updatePeppolStatusAfterChangePeppolStartDate(const std::optional<DateTime>& oldDate,
                                                                    const std::optional<DateTime>& newDate);

private:
    // The not-deleted documents whose header link names that journal and number (newest first;
    // one at most with stopAtFirst); none for an empty code or number 0.
    static Result<std::vector<int64_t>> _getByJournalId2Number2(const std::string& journalId, int64_t number,
                                                                bool stopAtFirst);
    // The not-deleted document of that journal and number, as a list of at most one id.
    static Result<std::vector<int64_t>> _getByJournalIdlNumber(const std::string& journalId, int64_t number);
    static Result<std::vector<int64_t>> _getLinkedOnPriceRequest(const Doc& doc);
    static Result<std::vector<int64_t>> _getLinkedOnPriceOffer(const Doc& doc, bool stopAtFirst);
    static Result<std::vector<int64_t>> _getLinkedOnInvoice(const Doc& doc, bool stopAtFirst);
    static Result<std::vector<int64_t>> _getLinkedOnOrder(const Doc& doc, bool stopAtFirst);
    static Result<std::vector<int64_t>> _getLinkedOnDelivery(const Doc& doc, bool stopAtFirst);
    static Result<std::vector<int64_t>> _getLinkedOnCreditNote(const Doc& doc, bool stopAtFirst);
};

}  // namespace neska
