#include "model/om_api/action.h"

namespace neska {

const RecordSchema& Action::recordSchema() {
    static const RecordSchema s = [] {
        using A = Action;
        RecordSchema r("Action", "hist",
                       {
                           field<&A::actionId>("actionId", "histid"),
                           field<&A::actionTypeId>("actionTypeId", "histtype"),
                           field<&A::thirdPartyId>("thirdPartyId", "parentid"),
                           field<&A::contactId>("contactId", "childid"),
                           field<&A::subject>("subject", "subject"),
                           field<&A::body>("body", "body"),
                           field<&A::bodyInRawText>("bodyInRawText", "bbody"),
                           field<&A::location>("location", "location"),
                           field<&A::status>("status", "histstatut"),
                           field<&A::priority>("priority", "priority"),
                           field<&A::userId>("userId", "userid"),
                           field<&A::dueDate>("dueDate", "duedate"),
                           field<&A::actionFolderId>("actionFolderId", "folderid"),
                           field<&A::docJournalId>("docJournalId", "refjnl"),
                           field<&A::docNumber>("docNumber", "refnumber"),
                           field<&A::linkedActionId>("linkedActionId", "histid2"),
                           field<&A::closeDate>("closeDate", "closedate"),
                           field<&A::closeUserId>("closeUserId", "closeuid"),
                           field<&A::analyticss>("analyticss", "anas"),
                           field<&A::startDate>("startDate", "date"),
                           field<&A::startTime>("startTime", "time"),
                           field<&A::endDate>("endDate", "endingdate"),
                           field<&A::endTime>("endTime", "endingtime"),
                           field<&A::hoursToBill>("hoursToBill", "hoursinv"),
                           field<&A::elapsedSeconds>("elapsedSeconds", "invtime"),
                           field<&A::billingStatus>("billingStatus", "invoicetyp"),
                           field<&A::unitPrice>("unitPrice", "unitprice"),
                           field<&A::qty>("qty", "qty"),
                           field<&A::discountPc>("discountPc", "discount"),
                           field<&A::travelUnitPrice>("travelUnitPrice", "travelexp"),
                           field<&A::travelCount>("travelCount", "cnttravel"),
                           field<&A::travelDiscountPc>("travelDiscountPc", "trdiscount"),
                           field<&A::invoiceJournalId>("invoiceJournalId", "invjnl"),
                           field<&A::invoiceNumber>("invoiceNumber", "invnumber"),
                           field<&A::invoiceDocRowId>("invoiceDocRowId", "docdetid"),
                       });
        r.rowColumns = {{"histid", 10, nullptr, "actionId"},
                        {"histtype", 20, nullptr, "actionTypeId"},
                        {"subject", 20, nullptr, "subject"}};
        r.toStringLabels = {"actionId", "actionTypeId", "subject"};
        return r;
    }();
    return s;
}

std::string Action::peppolSubject(std::string_view technicalStatus, std::string_view businessStatus) {
    std::string s(technicalStatus);
    if (!businessStatus.empty()) {
        s += '/';
        s += businessStatus;
    }
    return s;
}

std::string Action::peppolTechnicalStatus() const { return subject.substr(0, subject.find('/')); }

std::string Action::peppolBusinessStatus() const {
    size_t slash = subject.find('/');
    return slash == std::string::npos ? std::string() : subject.substr(slash + 1);
}

}  // namespace neska
