/*
 * Maps document heads to the server table "dochead" and loads the records that belong to a head
 * when they are first asked for. Reading a record ends in afterRead, which turns the packed
 * deposit text into a list. The journal, the third party and the payments come through the
 * functions of DocLookups, which must be set before use, and are kept in mutable members. The
 * first two are checked against the current key at each call, while the payments stay until they
 * are replaced.
 */
#include "model/om_api/doc.h"

#include <string>

#include "base/tools/record_id.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"

namespace neska {

// Gives an empty list both for a new record and when no lookup is installed, so callers can't tell
// these from a stored document without payments. An error thrown by the lookup passes through.
std::vector<DocPayment> DocLookups::loadPayments(const Doc& doc) {
    if (isNewRecordId(doc.id) || !paymentsOfDoc) return {};
    return paymentsOfDoc(doc);
}

const RecordSchema& Doc::recordSchema() {
    static const RecordSchema s = [] {
        // Label and key can mislead when read alone: status is "status", but journalType is "type"
        // and amountUnpaidDiscounted is "discount". updateType carries NoRead because it tells the
        // server what an update covers and is not taken back from it.
        RecordSchema r("Doc", "dochead",
                       {
                           field<&Doc::docId>("docId", "docheadid"),
                           field<&Doc::journalId>("journalId", "jnl"),
                           field<&Doc::number>("number", "number"),
                           field<&Doc::journalType>("journalType", "type"),
                           field<&Doc::date>("date", "date"),
                           field<&Doc::currencyCode>("currencyCode", "currid"),
                           field<&Doc::currencyRate>("currencyRate", "currrate"),
                           field<&Doc::agentCode>("agentCode", "agent"),
                           field<&Doc::analyticsIds>("analyticsIds", "anas"),
                           field<&Doc::comment>("comment", "note"),
                           field<&Doc::yourReference>("yourReference", "yourref"),
                           field<&Doc::timeCreation>("timeCreation", "time"),
                           field<&Doc::globalDiscountPc>("globalDiscountPc", "gdisc"),
                           field<&Doc::paymentTerm>("paymentTerm", "paydelay"),
                           field<&Doc::dueDate>("dueDate", "datepay"),
                           field<&Doc::subscriptionFrequency>("subscriptionFrequency", "subfreq"),
                           field<&Doc::subscriptionCount>("subscriptionCount", "subcount"),
                           field<&Doc::subscriptionInitialIndex>("subscriptionInitialIndex", "subindex"),
                           field<&Doc::status>("status", "status"),
                           field<&Doc::emailDate>("emailDate", "emaildate"),
                           field<&Doc::emailAddress>("emailAddress", "emailaddr"),
                           field<&Doc::isClosed>("isClosed", "closed"),
                           field<&Doc::isToSendToPeppol>("isToSendToPeppol", ""),
                           field<&Doc::dateSentToPeppol>("dateSentToPeppol", ""),
                           field<&Doc::isSelected>("isSelected", ""),
                           field<&Doc::peppolTechnicalStatus>("peppolTechnicalStatus", ""),
                           field<&Doc::peppolBusinessStatus>("peppolBusinessStatus", ""),
                           field<&Doc::thirdPartyId>("thirdPartyId", "thirdid"),
                           field<&Doc::thirdPartyCode>("thirdPartyCode", "thirdgroup"),
                           field<&Doc::thirdPartyName>("thirdPartyName", "thirdname"),
                           field<&Doc::linkedThirdPartyId>("linkedThirdPartyId", "thirdid2"),
                           field<&Doc::deliveryContactId>("deliveryContactId", "persid"),
                           field<&Doc::invoiceContactId>("invoiceContactId", "invpersid"),
                           field<&Doc::deliveryDateFrom>("deliveryDateFrom", "dlvdate1"),
                           field<&Doc::deliveryDateTo>("deliveryDateTo", "dlvdate2"),
                           field<&Doc::deliveryModeCode>("deliveryModeCode", "dlvmode"),
                           field<&Doc::totalBaseAmounts>("totalBaseAmounts", "basiss"),
                           field<&Doc::totalVatCodes>("totalVatCodes", "vatids"),
                           field<&Doc::totalVatPcs>("totalVatPcs", "vatpcs"),
                           field<&Doc::totalVatAmounts>("totalVatAmounts", "vatamts"),
                           field<&Doc::amountToPay>("amountToPay", "topay"),
                           field<&Doc::amountPaid>("amountPaid", "payed"),
                           field<&Doc::amountUnpaidDiscounted>("amountUnpaidDiscounted", "discount"),
                           field<&Doc::depositBalance>("depositBalance", "deposit"),
                           field<&Doc::depositTotal>("depositTotal", "totdeposit"),
                           field<&Doc::depositDeliverysJson>("depositDeliverysJson", "paydocnote"),
                           field<&Doc::isNew>("isNew", ""),
                           field<&Doc::isEditing>("isEditing", ""),
                           field<&Doc::updateType>("updateType", "updatetype", FieldFlag::NoRead),
                           field<&Doc::bookingNumber>("bookingNumber", "numlinkacc"),
                           field<&Doc::posOperation>("posOperation", "oper"),
                           field<&Doc::structuredCommunication>("structuredCommunication", "vcs"),
                           field<&Doc::actionFolderId>("actionFolderId", "histfoldid"),
                           field<&Doc::journalId2>("journalId2", "jnl2"),
                           field<&Doc::number2>("number2", "number2"),
                           field<&Doc::reminderNote>("reminderNote", "remindnote"),
                           field<&Doc::reminderLevel>("reminderLevel", "remindlev"),
                           field<&Doc::purchaseVoucherId>("purchaseVoucherId", "purvouchid"),
                           field<&Doc::journalId3>("journalId3", "jnl3"),
                           field<&Doc::number3>("number3", "number3"),
                           field<&Doc::earlyPaymentDiscountPc>("earlyPaymentDiscountPc", "paydisc"),
                           field<&Doc::earlyPaymentDiscountAmount>("earlyPaymentDiscountAmount", "paydiscamt"),
                       });
        r.rowColumns = {{"docheadid", 10, nullptr, "docId"}, {"jnl", 8, nullptr, "journalId"},
                        {"number", 8, nullptr, "number"},     {"type", 4, nullptr, "journalType"},
                        {"date", 14, nullptr, "date"},        {"thirdgroup", 10, nullptr, "thirdPartyCode"},
                        {"topay", 12, nullptr, "amountToPay"}};
        // The describe function below writes these labels by hand, so a label added, removed or
        // reordered here must be changed there as well.
        r.toStringLabels = {"docId", "journalId", "number", "journalType", "date", "thirdPartyCode", "amountToPay"};
        // The pairs of those labels written straight from the members: the data access logs the
        // description of every head it finds.
        r.describe = [](const BaseOM& record, bool withSqlidUuid) {
            const Doc& d = static_cast<const Doc&>(record);
            std::string out;
            // The fixed label text takes 88 characters, so 128 leaves 40 for the number, the date
            // and the amount. This is just an estimate to save reallocations; longer text, such as
            // the optional ids at the end, still fits because the string grows.
            out.reserve(128 + d.docId.size() + d.journalId.size() + d.journalType.size() + d.thirdPartyCode.size());
            out.append("docId = ").append(d.docId);
            out.append(" journalId = ").append(d.journalId);
            out.append(" number = ").append(std::to_string(d.number));
            out.append(" journalType = ").append(d.journalType);
            // The date is optional, and dereferencing an empty one would be undefined, so a
            // missing date is written as the word null.
            out.append(" date = ").append(d.date ? describeValue(FieldValue(*d.date)) : std::string("null"));
            out.append(" thirdPartyCode = ").append(d.thirdPartyCode);
            // Earlier pairs start with a space, while this one also ends with one. The optional
            // pair below can therefore follow directly, and the text ends in a space in both
            // cases.
            out.append(" amountToPay = ").append(describeValue(FieldValue(d.amountToPay))).append(" ");
            if (withSqlidUuid)
                out.append("externalIntId = ").append(std::to_string(d.externalIntId)).append(" sysUId = ").append(d.sysUId).append(" ");
            return out;
        };
        // Runs on a record whose fields have been read, since it derives deposits from
        // depositDeliverysJson. The text itself is left as it is.
        r.afterRead = [](BaseOM& record) {
            Doc& doc = static_cast<Doc&>(record);
            // A missing text counts as the empty text, which gives an empty list. No list at all
            // comes back when the text is not a valid deposit array.
            std::optional<std::vector<DocDeposit>> list =
                DocDeposit::getListDocDepositsFromJsonString(doc.depositDeliverysJson.value_or(""));
            // The list is assigned in both cases, so a record object that is read a second time
            // does not keep the deposits of its earlier text.
            doc.deposits = list ? std::move(*list) : std::vector<DocDeposit>{};
        };
        return r;
    }();
    return s;
}

// Although const, this may write the cached pointer, so calls on one Doc shared between threads
// need a lock outside.
std::shared_ptr<const Journal> Doc::journal() const {
    if (journalId.empty()) return nullptr;
    // The key inside the cached record is compared, so changing journalId needs no reset: after
    // "VF" becomes "VA", the kept "VF" journal no longer matches and a lookup follows.
    if (journal_ && journal_->journalId == journalId) return journal_;
    // If the lookup throws, the old pointer stays, but its key still differs from journalId, so
    // the next call tries again.
    journal_ = DocLookups::journalById ? DocLookups::journalById(journalId) : nullptr;
    return journal_;
}

// Works like journal(). The shared pointer handed out keeps its record alive for the caller even
// after a changed key has replaced the cached one.
std::shared_ptr<const ThirdParty> Doc::thirdParty() const {
    if (thirdPartyId.empty()) return nullptr;
    if (thirdParty_ && thirdParty_->thirdPartyId == thirdPartyId) return thirdParty_;
    thirdParty_ = DocLookups::thirdPartyById ? DocLookups::thirdPartyById(thirdPartyId) : nullptr;
    return thirdParty_;
}

const std::vector<DocPayment>& Doc::docPayments() const {
    // The optional separates "not loaded yet" from "loaded and empty", so a document without
    // payments is looked up once. The list is not tied to the id: one loaded while the record was
    // new stays until setDocPayments.
    if (!docPayments_) docPayments_ = DocLookups::loadPayments(*this);
    return *docPayments_;
}

std::vector<DocPayment>& Doc::docPayments() {
    // as_const picks the const overload, which does the loading; a plain call would pick this same
    // method and recurse without end. Edits through the returned reference change the kept list,
    // so both overloads see them.
    std::as_const(*this).docPayments();
    return *docPayments_;
}

}  // namespace neska
