/*
 * Maps the settings of a journal to their server keys, from its numbering and payment rules to its
 * stock warnings, print layouts and booking targets. The code here only describes the settings and
 * applies none of them. The description is built on the first call of recordSchema and is shared
 * from then on, so a change to the field list takes effect wherever journals are handled through
 * their schema.
 */
#include "model/om_api/journal.h"

namespace neska {

const RecordSchema& Journal::recordSchema() {
    // The static is initialised by the first caller, and other threads that arrive meanwhile wait
    // for it. If building throws, the static stays uninitialised and the next call tries again.
    // The lambda is there because the schema needs several statements before it becomes const.
    static const RecordSchema s = [] {
        using J = Journal;
        // "jnl" appears here as the table name and again as the key of journalId. The links to
        // other journals have longer keys: "jnlorder", "jnlmvt", "jnlinv" and "jnlcred". Take care
        // with the look-alikes: isHidden is carried by "s_deleted", warnNegativeStockSettings by
        // "warnstktyp" and warnNegativeStockType by "warnstkid", while "intrastata" and
        // "intrastatd" differ only in the last letter, for arrival and delivery. Spellings such as
        // "vatinclud" and "isstatuss" are the literal keys, so correcting one here alone would
        // break the match with the server.
        RecordSchema r("Journal", "jnl",
                       {
                           field<&J::journalId>("journalId", "jnl"),
                           field<&J::type>("type", "type"),
                           field<&J::name>("name", "name"),
                           field<&J::names>("names", "names"),
                           field<&J::displayOrder>("displayOrder", "order"),
                           field<&J::isHidden>("isHidden", "s_deleted"),
                           field<&J::isVatIncluded>("isVatIncluded", "vatinclud"),
                           field<&J::isSubscription>("isSubscription", "subscript"),
                           field<&J::initialStatus>("initialStatus", "statusinit"),
                           field<&J::foreColorCode>("foreColorCode", "forecolor"),
                           field<&J::backColor>("backColor", "backcolor"),
                           field<&J::isNoInvoicing>("isNoInvoicing", "noinvoice"),
                           field<&J::isNoUpdateBackorders>("isNoUpdateBackorders", "noupdbo"),
                           field<&J::journalIdOrder>("journalIdOrder", "jnlorder"),
                           field<&J::journalIdAdjustment>("journalIdAdjustment", "jnlmvt"),
                           field<&J::journalIdInvoice>("journalIdInvoice", "jnlinv"),
                           field<&J::journalIdCreditNote>("journalIdCreditNote", "jnlcred"),
                           field<&J::number>("number", "number"),
                           field<&J::maxQty>("maxQty", "maxqty"),
                           field<&J::isItemCommentCopied>("isItemCommentCopied", "artmemo"),
                           field<&J::isTodaysDate>("isTodaysDate", "dateofday"),
                           field<&J::isThirdPartyMandatory>("isThirdPartyMandatory", "inputthird"),
                           field<&J::isNoInputThirdParty>("isNoInputThirdParty", "nothird"),
                           field<&J::isNotInPosToolbar>("isNotInPosToolbar", "notposjnl"),
                           field<&J::isCashdrawOpenClose>("isCashdrawOpenClose", "cashfollow"),
                           field<&J::cashdrawStartingCash>("cashdrawStartingCash", "startcash"),
                           field<&J::counterSaleThirdPartyId>("counterSaleThirdPartyId", "poscustid"),
                           field<&J::isInputPayment>("isInputPayment", "inputpay"),
                           field<&J::isPaymentRequired>("isPaymentRequired", "unpaid"),
                           field<&J::isNotAskPayment>("isNotAskPayment", "noaskpay"),
                           field<&J::isRoundTo5Cents>("isRoundTo5Cents", "round5"),
                           field<&J::isRoundTo5CentsAllPaymentMode>("isRoundTo5CentsAllPaymentMode", "round5all"),
                           field<&J::depositMinPc>("depositMinPc", "deposit"),
                           field<&J::posBankTransferAccountCode>("posBankTransferAccountCode", "posaccfin"),
                           field<&J::posExpenseAccountCode>("posExpenseAccountCode", "posaccexp"),
                           field<&J::posIncomeAccountCode>("posIncomeAccountCode", "posaccrec"),
                           field<&J::isIntrastatArrival>("isIntrastatArrival", "intrastata"),
                           field<&J::isIntrastatDelivery>("isIntrastatDelivery", "intrastatd"),
                           field<&J::warehouseCode>("warehouseCode", "stkid"),
                           field<&J::isWarnNegativeStock>("isWarnNegativeStock", "warningstk"),
                           field<&J::warnNegativeStockSettings>("warnNegativeStockSettings", "warnstktyp"),
                           field<&J::warnNegativeStockType>("warnNegativeStockType", "warnstkid"),
                           field<&J::isWarnNegStockWithCustOrders>("isWarnNegStockWithCustOrders", "warnstkco"),
                           field<&J::isWarnNegStockWithSuppOrders>("isWarnNegStockWithSuppOrders", "warnstkso"),
                           field<&J::layouts>("layouts", "layouts"),
                           field<&J::layoutDescriptions>("layoutDescriptions", "laydescs"),
                           field<&J::layoutIfStatuss>("layoutIfStatuss", "isstatuss"),
                           field<&J::layoutNewStatuss>("layoutNewStatuss", "newstatuss"),
                           field<&J::layoutConditions>("layoutConditions", "layoutons"),
                           field<&J::layoutPostPrints>("layoutPostPrints", "postprints"),
                           field<&J::layoutCopys>("layoutCopys", "laycopys"),
                           field<&J::layoutAttachments>("layoutAttachments", "attachs"),
                           field<&J::layoutSendAttachments>("layoutSendAttachments", "lattachs"),
                           field<&J::bookingJournal>("bookingJournal", "accountjnl"),
                           field<&J::bookingCompany>("bookingCompany", "accountsoc"),
                           field<&J::structuredCommunicationPrefix>("structuredCommunicationPrefix", "vcsprefix"),
                       });
        // Of the many settings only these four are shown. The column for warehouseCode uses
        // "stkid", the key that rows, stock positions and stock limits also use for their
        // warehouse.
        r.rowColumns = {{"jnl", 8, nullptr, "journalId"},
                        {"type", 4, nullptr, "type"},
                        {"name", 20, nullptr, "name"},
                        {"stkid", 5, nullptr, "warehouseCode"}};
        // Holds the same four members as the columns, under their member names. A member that is
        // renamed in the field list has to be renamed in both places, as the compiler doesn't
        // compare the strings.
        r.toStringLabels = {"journalId", "type", "name", "warehouseCode"};
        return r;
    }();
    return s;
}

}  // namespace neska
