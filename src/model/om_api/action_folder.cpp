#include "model/om_api/action_folder.h"

namespace neska {

const RecordSchema& ActionFolder::recordSchema() {
    static const RecordSchema s = [] {
        using F = ActionFolder;
        RecordSchema r("ActionFolder", "histfolder",
                       {
                           field<&F::actionFolderId>("actionFolderId", "folderid"),
                           field<&F::parentId>("parentId", "parentfold"),
                           field<&F::text1>("text1", "textfr"),
                           field<&F::text2>("text2", "textnl"),
                           field<&F::userId>("userId", "userid"),
                           field<&F::externalReference>("externalReference", "extkey"),
                           field<&F::type>("type", "type"),
                           field<&F::thirdPartyId>("thirdPartyId", "custid"),
                           field<&F::contactId>("contactId", "persid"),
                           field<&F::budget>("budget", "budget"),
                           field<&F::endingDate>("endingDate", "endingdate"),
                           field<&F::forecastPc>("forecastPc", "forecast"),
                           field<&F::status>("status", "status"),
                           field<&F::step>("step", "step"),
                           field<&F::reasonLossSuccess>("reasonLossSuccess", "cause"),
                           field<&F::lastQuotationJournalId>("lastQuotationJournalId", "jnl"),
                           field<&F::lastQuotationNumber>("lastQuotationNumber", "number"),
                       });
        r.rowColumns = {{"folderid", 10, nullptr, "actionFolderId"},
                        {"parentfold", 10, nullptr, "parentId"},
                        {"textfr", 20, nullptr, "text1"},
                        {"extkey", 20, nullptr, "externalReference"}};
        r.toStringLabels = {"actionFolderId", "parentId", "text1", "externalReference"};
        return r;
    }();
    return s;
}

}  // namespace neska
