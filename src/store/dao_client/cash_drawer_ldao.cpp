/*
 * Works out what the point-of-sale cash drawer holds since its last opening, both as figures and
 * as a proposed closing, and records two sample operations. Both calculations take the same path:
 * find the last opening, load the documents after it with cashDrawerDocsAfter, count them in
 * cashDrawerCountDocs and add up the cash in cashDrawerExpected. A change to one of these steps
 * therefore moves both results together. On SQLite the payment lines and discounts are read in
 * bulk beforehand; on the object database they are read document by document. A failed step ends
 * the calculation with its error instead of partial figures.
 */
#include "store/dao_client/cash_drawer_ldao.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "model/om_api/journal.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/payment_mode_hooks.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/cash_drawer_sdao.h"
#include "store/objectdb_dao/cash_drawer_idao.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

// Ties the SQLite and object database DAOs to the shared table code. The calls below hand it
// generic lambdas, so one call text serves either DAO, and a method used in such a lambda has to
// exist on both.
struct CashDrawerOps : TableLDAO<CashDrawerOps, Doc, CashDrawerSDAO, CashDrawerIDAO> {
    static constexpr const char* kClassName = "CashDrawerLDAO";
};

// Code of the extra last line in the sales and orders lists, which collects payments whose mode is
// not a point-of-sale mode.
constexpr const char* kCashDrawerUnknownMode = "?";

// The sign gives the usual direction of the money, +1 into the drawer and -1 out of it. The
// counting below does not use it: there the amount itself carries the sign.
struct CashDrawerSign {
    const char* code;
    int sign;
    const char* handLabel;  // null: not in the hand-entry list
};

// The order of the labelled rows is the order of the hand-entry list. AC has a sign although
// isCountedCashOperation leaves it out, so a row here does not mean that the operation is counted.
constexpr std::array<CashDrawerSign, 9> kCashDrawerSigns = {{
    {"FC", 1, nullptr},
    {"CL", 1, nullptr},
    {"AC", 1, nullptr},
    {"DD", -1, "1104^Expense"},
    {"PF", -1, "1105^Supplier payment"},
    {"TB", -1, "1106^Transfer to bank"},
    {"RD", 1, "1107^Income"},
    {"PC", 1, "1108^Customer payment"},
    {"FB", 1, "1109^Transfer from bank"},
}};

std::string cashDrawerMoney(double value) { return NumericTools::formatFixed(value, 2); }

// The document's payment lines; a load that fails is the error, never "no lines".
Result<const std::vector<DocPayment>*> cashDrawerLinesOf(const Doc& doc) {
    try {
        return &doc.docPayments();
    } catch (const std::exception& e) {
        LogService::error(std::string("CashDrawerLDAO: payments of ") + DocLDAO::getJnlNumber(doc) + ": " + e.what());
        return failure(e.what());
    }
}

// The hook has to be installed before the figures or the closing are asked for. Without it the
// caller gets an error, not an empty list that would look like a folder without modes.
Result<std::vector<PaymentMode>> cashDrawerPosModes() {
    if (!PaymentModeHooks::posModes) return failure(PaymentModeHooks::kNotInstalled);
    return PaymentModeHooks::posModes();
}

// A sum of amounts of two decimals, counted in whole cents: each amount is first rounded to its
// cents as a two-decimal field is stored (SQLite stores 12.345 as 12.35, the object database keeps
// 12.345), then added as an integer. The sum is the same on both engines and in any order, where
// adding the doubles would give 30 + 12.345 = 42.344999... and so 42.34.
class CentSum {
public:
    // The product is rounded to the nearest integer, not truncated: 1.15 * 100.0 gives
    // 114.99999999999999 as a double, which a plain cast would turn into 114 cents instead of 115.
    void add(double amount) { cents_ += std::llround(NumericTools::round2(amount) * 100.0); }
    double value() const { return static_cast<double>(cents_) / 100.0; }

private:
    int64_t cents_ = 0;
};

// The cash that the documents put into or take out of the drawer, and the payments of the
// ordinary documents by mode; sums in cents. The figures and the closing both count through here
// so that they can never disagree.
struct CashDrawerCount {
    CentSum cashPayments;
    CentSum cashIn;
    CentSum cashOut;
    std::map<std::string, CentSum> paidByMode;
};

// The sales and orders figures are filled too when a statistics record is given, with the
// discounts of the documents (by local id) read beforehand.
Result<CashDrawerCount> cashDrawerCountDocs(const std::vector<Doc>& docs, const std::string& cashCode,
                                            const std::vector<PaymentMode>& modes, StatCashDrawer* stat,
                                            const std::map<int64_t, double>* discounts = nullptr) {
    CashDrawerCount count;
    // The statistics' sums, in cents too: written into the record at the end.
    std::vector<CentSum> salesPaid(stat ? stat->salesPayments.size() : 0);
    std::vector<CentSum> ordersPaid(stat ? stat->ordersPayments.size() : 0);
    CentSum salesNet, salesDiscount, ordersNet, ordersDiscount;
    for (const Doc& doc : docs) {
        // An operation ends with the continue below, so its lines do not enter paidByMode. The
        // closing amounts of the modes other than cash thus come from ordinary documents alone.
        if (!doc.posOperation.empty()) {
            // An opening is skipped because its cash enters the sum separately, as the starting
            // cash.
            if (!CashDrawerLDAO::isCountedCashOperation(doc.posOperation)) continue;
            Result<double> amount = DocLDAO::amountCash(doc);
            if (!amount.ok()) return failure(amount.error());
            const std::string what = " (" + doc.posOperation + " " + DocLDAO::getJnlNumber(doc) + ")";
            // The amount's sign decides, not the operation code: an RD of -5.00 goes to cashOut. A
            // zero amount also lands there and changes nothing.
            if (amount.value() > 0.0) {
                count.cashIn.add(amount.value());
                LogService::info("  + " + cashDrawerMoney(amount.value()) + what);
            } else {
                count.cashOut.add(amount.value());
                LogService::info("  - " + cashDrawerMoney(amount.value()) + what);
            }
            continue;
        }
        const bool isSale = doc.journalType == "CD";
        const bool isOrder = doc.journalType == "CO";
        // Documents of other journal types are left out of the sales and orders figures, yet their
        // payment lines below still count towards the drawer's cash.
        if (stat && (isSale || isOrder)) {
            Result<double> discount = 0.0;
            // With a map, a document that is missing from it had no discounted row and keeps the
            // discount 0.0. Without a map, the rows are read here for this one document.
            if (discounts) {
                const auto found = discounts->find(doc.id);
                if (found != discounts->end()) discount = found->second;
            } else {
                discount = CashDrawerLDAO::_cashDrawerGetDiscountAmount(doc);
            }
            if (!discount.ok()) return failure(discount.error());
            ++(isSale ? stat->salesCount : stat->ordersCount);
            (isSale ? salesNet : ordersNet).add(doc.amountToPay);
            (isSale ? salesDiscount : ordersDiscount).add(discount.value());
        }
        Result<const std::vector<DocPayment>*> lines = cashDrawerLinesOf(doc);
        if (!lines.ok()) return failure(lines.error());
        for (const DocPayment& line : *lines.value()) {
            // Skipping zero lines also avoids an error in the log for an unknown mode in which
            // nothing was paid.
            if (line.amount == 0.0) continue;
            // Cash is recognised by the mode code alone, before the search through modes, so this
            // sum is the same with and without a statistics record.
            if (line.paymentModeCode == cashCode) count.cashPayments.add(line.amount);
            count.paidByMode[line.paymentModeCode].add(line.amount);
            if (!stat) continue;
            // Starts at the slot after the last mode, which stands for unknown modes. With three
            // modes the known ones use positions 0 to 2, and a code that is not found stays at 3,
            // the "?" line.
            size_t position = modes.size();
            for (size_t i = 0; i < modes.size(); ++i) {
                if (modes[i].code == line.paymentModeCode) {
                    position = i;
                    break;
                }
            }
            if (position == modes.size()) {
                LogService::error("ERROR: document " + doc.journalId + " " +
                                  (doc.date ? doc.date->toIso8601() : std::string("null")) + " " +
                                  cashDrawerMoney(line.amount) + " : payment mode '" + line.paymentModeCode +
                                  "' unknown");
            }
            if (isSale) salesPaid[position].add(line.amount);
            if (isOrder) ordersPaid[position].add(line.amount);
        }
    }
    // The sums stay in cents until all documents are counted and become amounts once, here.
    if (stat) {
        for (size_t i = 0; i < salesPaid.size(); ++i) stat->salesPayments[i].amount = salesPaid[i].value();
        for (size_t i = 0; i < ordersPaid.size(); ++i) stat->ordersPayments[i].amount = ordersPaid[i].value();
        stat->salesNetTotal = salesNet.value();
        stat->salesDiscount = salesDiscount.value();
        stat->ordersNetTotal = ordersNet.value();
        stat->ordersDiscount = ordersDiscount.value();
    }
    return count;
}

// The cash the drawer should hold: the same sum for the figures and the closing.
double cashDrawerExpected(double startingCash, const CashDrawerCount& count) {
    CentSum expected;
    for (double amount : {startingCash, count.cashPayments.value(), count.cashIn.value(), count.cashOut.value()})
        expected.add(amount);
    return expected.value();
}

// The documents after the date that the drawer counts: no longer new, as a ticket still being
// rung up has not settled its payments.
// On SQLite their payment lines come along in one read: a day of sales would otherwise ask once
// per document. The object database reads the documents whole by the index `date`, and each
// document's lines when they are counted.
Result<std::vector<Doc>> cashDrawerDocsAfter(const DateTime& date) {
    // The payment lines are not read here; cashDrawerLinesOf gets them from each document during
    // the count.
    if (!SessionService::isSqlite())
        return CashDrawerOps::list("getDocumentsForStats",
                                   [&](const auto& s) { return s.getDocumentsForStats(date); });
    // Two reads, heads first and then payment lines, are joined in memory by the document's local
    // id.
    Result<SqlRows> heads = CashDrawerSDAO().getDocumentHeadsForStats(date);
    if (!heads.ok()) return failure(heads.error());
    Result<std::vector<Doc>> docs = std::vector<Doc>{};
    docs->reserve(heads->size());
    for (const SqlRow& head : heads.value()) {
        // Only the fields that the counting and its log lines need are filled. Such a document is
        // good for counting but must not be saved back.
        Doc& doc = docs->emplace_back();
        doc.id = head.integer("id");
        doc.journalId = head.text("journalId");
        doc.journalType = head.text("journalType");
        doc.number = head.integer("number");
        // The column holds milliseconds while DateTime takes microseconds, hence the factor 1000.
        // A head without an integer date leaves the document's date empty, which the log shows as
        // "null".
        if (const DynValue* at = head.find("date"); at && at->isInt())
            doc.date = DateTime::fromEpochMicros(at->asInt() * 1000);
        doc.posOperation = head.text("posOperation");
        doc.amountToPay = head.real("amountToPay");
    }
    Result<SqlRows> rows = CashDrawerSDAO().getPaymentsForStats(date);
    if (!rows.ok()) return failure(rows.error());
    std::map<int64_t, std::vector<DocPayment>> lines;
    for (const SqlRow& row : rows.value()) {
        DocPayment line;
        line.doc_id = row.integer("doc_id");
        line.paymentModeCode = row.text("paymentModeCode");
        line.amount = row.real("amount");
        // std::move is only a cast here; the line is emptied inside push_back, after its doc_id
        // has served as the key.
        lines[line.doc_id].push_back(std::move(line));
    }
    for (Doc& doc : docs.value()) {
        auto found = lines.find(doc.id);
        // The list is set even when it is empty, so that each document carries its lines before
        // the counting asks for them.
        doc.setDocPayments(found == lines.end() ? std::vector<DocPayment>{} : std::move(found->second));
    }
    return docs;
}

// The discount of each sale and order after the date, as _cashDrawerGetDiscountAmount counts it,
// from one read of the discounted rows.
Result<std::map<int64_t, double>> cashDrawerDiscounts(const DateTime& date, const std::vector<Doc>& docs) {
    Result<SqlRows> rows = CashDrawerSDAO().getDiscountedRowsForStats(date);
    if (!rows.ok()) return failure(rows.error());
    // The map points into docs, so that vector must not be changed while the map is in use.
    std::map<int64_t, const Doc*> byId;
    for (const Doc& doc : docs) byId.emplace(doc.id, &doc);
    std::map<int64_t, double> discounts;
    // Whether prices include VAT, by journal: looked up once per journal, not per row.
    std::map<std::string, bool> vatIncluded;
    for (const SqlRow& row : rows.value()) {
        const auto doc = byId.find(row.integer("doc_id"));
        // The rows come from a separate read, so one may belong to a document that is not in the
        // list; it is passed over.
        if (doc == byId.end()) continue;
        auto included = vatIncluded.find(doc->second->journalId);
        if (included == vatIncluded.end()) {
            std::shared_ptr<const Journal> journal;
            try {
                // A journal that cannot be loaded is an error, while a null journal counts as
                // prices without VAT.
                journal = doc->second->journal();
            } catch (const std::exception& e) {
                LogService::error(std::string("CashDrawerLDAO.cashDrawerDiscounts: ") + e.what());
                return failure(e.what());
            }
            included = vatIncluded.emplace(doc->second->journalId, journal && journal->isVatIncluded).first;
        }
        // Example without VAT in the price: 2 pieces at 10.00 with 8.1 % VAT give a gross of
        // 21.62; a row amount of 19.46 leaves a discount of 2.16. With VAT already included the
        // gross stays 20.00, and an amount of 18.00 leaves 2.00.
        double gross = row.real("qty") * row.real("unitPrice");
        if (!included->second) gross *= 1.0 + row.real("vatPc") / 100.0;
        discounts[doc->first] += NumericTools::round2(gross - row.real("amountVatIncluded"));
    }
    // Terms already rounded to cents can still drift when added as doubles, as 0.1 + 0.2 gives
    // 0.30000000000000004, so each total is rounded once more.
    for (auto& [id, discount] : discounts) discount = NumericTools::round2(discount);
    return discounts;
}

// The agent's name, else its code: the agents that come from the server carry no name.
}  // namespace

// The code has to match exactly, including upper case: "dd" gives 0, not -1.
int CashDrawerLDAO::cashDrawerGetOperationSign(const std::string& code) {
    for (const CashDrawerSign& s : kCashDrawerSigns) {
        if (code == s.code) return s.sign;
    }
    return 0;
}

// Rows without a label are skipped. The labels are translated at each call, as the table holds
// only their untranslated keys.
std::vector<CashDrawerOperation> CashDrawerLDAO::cashDrawerGetOperations() {
    std::vector<CashDrawerOperation> operations;
    for (const CashDrawerSign& s : kCashDrawerSigns) {
        if (s.handLabel) operations.push_back({s.code, TS::l(s.handLabel)});
    }
    return operations;
}

// Anything but the three codes returns true, even an empty or unknown one, so the caller must
// first make sure that the document is a cash operation at all.
bool CashDrawerLDAO::isCountedCashOperation(const std::string& posOperation) {
    return posOperation != "FC" && posOperation != "CL" && posOperation != "AC";
}

// Position alone makes a mode the cash mode. The list has to arrive in mode order, since sorting
// it otherwise would turn another mode's payments into drawer cash.
Result<std::string> CashDrawerLDAO::cashModeCode(const std::vector<PaymentMode>& posModes) {
    if (posModes.empty()) return failure("CashDrawerLDAO: no point-of-sale payment mode, so no cash mode");
    return posModes.front().code;
}

Result<std::optional<Doc>> CashDrawerLDAO::cashDrawerGetLastOpening() {
    return CashDrawerOps::guarded<std::optional<Doc>>(
        "cashDrawerGetLastOpening", [](const auto& s) { return s.cashDrawerGetLastOpening(); });
}

Result<bool> CashDrawerLDAO::cashDrawerIsOpen() {
    return CashDrawerOps::guarded<bool>("cashDrawerIsOpen",
                                        [](const auto& s) { return s.cashDrawerIsOpen(); });
}

// Prepares all payment lines at zero, then looks for the last opening, and only then loads and
// counts documents. Thanks to this order a drawer that was never opened still gets its complete
// set of lines.
Result<StatCashDrawer> CashDrawerLDAO::cashDrawerGetStat() {
    Result<std::vector<PaymentMode>> modes = cashDrawerPosModes();
    if (!modes.ok()) return failure(modes.error());
    Result<std::string> cashCode = cashModeCode(modes.value());
    if (!cashCode.ok()) return failure(cashCode.error());

    StatCashDrawer stat;
    // Gives both lists the layout that cashDrawerCountDocs indexes into: the modes in order, then
    // the "?" line. Leaving out the last one would make a payment in an unknown mode write past
    // the end.
    for (std::vector<DocPayment>* list : {&stat.salesPayments, &stat.ordersPayments}) {
        for (const PaymentMode& mode : modes.value()) {
            Result<DocPayment> line = DocPaymentLDAO::create();
            if (!line.ok()) return failure(line.error());
            line->paymentModeCode = mode.code;
            list->push_back(std::move(line).value());
        }
        Result<DocPayment> unknown = DocPaymentLDAO::create();
        if (!unknown.ok()) return failure(unknown.error());
        unknown->paymentModeCode = kCashDrawerUnknownMode;
        list->push_back(std::move(unknown).value());
    }

    Result<std::optional<Doc>> opening = cashDrawerGetLastOpening();
    if (!opening.ok()) return failure(opening.error());
    // Without a dated opening there is no starting point, so the figures stay at zero.
    // cashDrawerComputeClosing differs here: it goes on from the start of today.
    if (!opening.value() || !opening.value()->date) return stat;
    const Doc& open = *opening.value();
    LogService::info("   last cash drawer opening: " + open.date->toIso8601());
    Result<double> starting = DocLDAO::amountCash(open);
    if (!starting.ok()) return failure(starting.error());
    Result<std::string> agent = AgentPosLDAO::nameOrCode(open.agentCode);
    if (!agent.ok()) return failure(agent.error());
    stat.startingCash = NumericTools::round2(starting.value());
    stat.agentName = std::move(agent).value();
    stat.openingDate = open.date;

    Result<std::vector<Doc>> docs = cashDrawerDocsAfter(*open.date);
    if (!docs.ok()) return failure(docs.error());
    LogService::info("   " + std::to_string(docs->size()) + " documents since last opening");
    // On SQLite the discounted rows of every document come in one read; on the object database
    // each sale or order reads its rows (by the index of its rows).
    std::optional<std::map<int64_t, double>> discounts;
    if (SessionService::isSqlite()) {
        Result<std::map<int64_t, double>> read = cashDrawerDiscounts(*open.date, docs.value());
        if (!read.ok()) return failure(read.error());
        discounts = std::move(read).value();
    }
    Result<CashDrawerCount> count = cashDrawerCountDocs(docs.value(), cashCode.value(), modes.value(), &stat,
                                                        discounts ? &*discounts : nullptr);
    if (!count.ok()) return failure(count.error());

    stat.cashPayments = count->cashPayments.value();
    stat.cashIn = count->cashIn.value();
    stat.cashOut = count->cashOut.value();
    // Takes the same inputs as the closing's cash line: the opening's cash before rounding and the
    // counted sums.
    stat.expectedCash = cashDrawerExpected(starting.value(), count.value());
    return stat;
}

// The lines come from DocLDAO for the operation CL and are matched by mode code, not by position.
// Example: an opening of 1000, a sale paid with 50 in cash and 30 by another mode, and an expense
// of 10 give 1040 on the cash line and 30 on the other.
Result<std::vector<DocPayment>> CashDrawerLDAO::cashDrawerComputeClosing() {
    Result<std::vector<PaymentMode>> modes = cashDrawerPosModes();
    if (!modes.ok()) return failure(modes.error());
    Result<std::string> cashCode = cashModeCode(modes.value());
    if (!cashCode.ok()) return failure(cashCode.error());
    Result<std::vector<DocPayment>> lines = DocLDAO::createPayments("CL");
    if (!lines.ok()) return lines;

    Result<std::optional<Doc>> opening = cashDrawerGetLastOpening();
    if (!opening.ok()) return failure(opening.error());
    // Applies only when no dated opening is found; otherwise the opening's own date replaces it
    // below.
    DateTime start = DateTime::now().startOfDay();
    double startingCash = 0.0;
    if (opening.value() && opening.value()->date) {
        start = *opening.value()->date;
        LogService::info("   last cash drawer opening: " + start.toIso8601());
        Result<double> starting = DocLDAO::amountCash(*opening.value());
        if (!starting.ok()) return failure(starting.error());
        startingCash = starting.value();
    } else {
        LogService::info("   last cash drawer opening: none");
    }

    Result<std::vector<Doc>> docs = cashDrawerDocsAfter(start);
    if (!docs.ok()) return failure(docs.error());
    LogService::info("   " + std::to_string(docs->size()) + " documents after " + start.toIso8601());
    // Without a statistics record the count skips discounts and the sales and orders totals, so
    // the closing causes no reads of discounted rows.
    Result<CashDrawerCount> count = cashDrawerCountDocs(docs.value(), cashCode.value(), modes.value(), nullptr);
    if (!count.ok()) return failure(count.error());

    for (DocPayment& line : lines.value()) {
        // The cash line holds what should be in the drawer, starting cash and cash operations
        // included. The other modes hold just the payments since the start, and 0.0 where nothing
        // was paid.
        if (line.paymentModeCode == cashCode.value()) {
            line.setAmountComputed(cashDrawerExpected(startingCash, count.value()));
        } else {
            const auto paid = count->paidByMode.find(line.paymentModeCode);
            line.setAmountComputed(paid == count->paidByMode.end() ? 0.0 : paid->second.value());
        }
    }
    return lines;
}

// Used where the discounts were not read in bulk. A document without discounted rows gives 0.0,
// and a journal or rows that fail to load give the error.
Result<double> CashDrawerLDAO::_cashDrawerGetDiscountAmount(const Doc& doc) {
    std::shared_ptr<const Journal> journal;
    try {
        journal = doc.journal();
    } catch (const std::exception& e) {
        LogService::error(std::string("CashDrawerLDAO._cashDrawerGetDiscountAmount: ") + e.what());
        return failure(e.what());
    }
    const bool vatIncluded = journal && journal->isVatIncluded;
    Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDocSync(doc);
    if (!rows.ok()) return failure(rows.error());
    double discount = 0.0;
    for (const DocRow& row : rows.value()) {
        // Without this test a row whose stored amount differs from its gross merely by rounding
        // would add to the discount.
        if (row.discountPc == 0.0) continue;
        double gross = row.qty * row.unitPrice;
        if (!vatIncluded) gross *= 1.0 + row.vatPc / 100.0;
        discount += NumericTools::round2(gross - row.amountVatIncluded);
    }
    return NumericTools::round2(discount);
}

// Builds the document and its payment lines, puts the amount on the first line and saves. The
// first line is used because cashModeCode takes the first mode as cash. Nothing is stored when an
// earlier step fails.
Result<Doc> CashDrawerLDAO::cashDrawerAddOpening(const Journal& journal, const std::string& agentCode) {
    Result<Doc> made = DocLDAO::createInJournal(journal, agentCode, "FC");
    if (!made.ok()) return made;
    Doc doc = std::move(made).value();
    Result<std::vector<DocPayment>> lines = DocLDAO::createPayments("FC");
    if (!lines.ok()) return failure(lines.error());
    if (lines->empty()) return failure("CashDrawerLDAO.cashDrawerAddOpening: no point-of-sale payment mode");
    constexpr double kStartingCash = 1000.0;
    lines->front().amount = kStartingCash;
    doc.setDocPayments(std::move(lines).value());
    // save reports success with an empty string; any other text is the error.
    if (std::string e = DocLDAO::save(doc); !e.empty()) return failure(e);
    LogService::info("*** open cash drawer with " + NumericTools::formatFixed(kStartingCash, 1) + " on " +
                     (doc.date ? doc.date->toIso8601() : std::string("null")));
    return doc;
}

// Follows the same steps as cashDrawerAddOpening. The amount is negative because the count goes by
// its sign: after an opening of 1000.00 this expense leaves 990.00 expected in the drawer.
Result<Doc> CashDrawerLDAO::cashDrawerAddTransaction(const Journal& journal, const std::string& agentCode) {
    Result<Doc> made = DocLDAO::createInJournal(journal, agentCode, "DD");
    if (!made.ok()) return made;
    Doc doc = std::move(made).value();
    Result<std::vector<DocPayment>> lines = DocLDAO::createPayments("DD");
    if (!lines.ok()) return failure(lines.error());
    if (lines->empty()) return failure("CashDrawerLDAO.cashDrawerAddTransaction: no point-of-sale payment mode");
    constexpr double kAmount = -10.0;
    const std::string what = "sandwich";
    lines->front().amount = kAmount;
    lines->front().comment = what;
    doc.setDocPayments(std::move(lines).value());
    doc.comment = what;
    doc.posOperation = "DD";
    if (std::string e = DocLDAO::save(doc); !e.empty()) return failure(e);
    LogService::info("*** cash transaction DD " + NumericTools::formatFixed(kAmount, 1) + " " + what);
    return doc;
}

}  // namespace neska
