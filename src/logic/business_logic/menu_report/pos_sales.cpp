#include "logic/business_logic/menu_report/pos_sales.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/services/date_tools.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "logic/business_logic/menu_report/report_run.h"
#include "model/dictionary/expression_solver.h"
#include "model/om_api/base_om.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/sheet/neska_sheet.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"

namespace neska {

namespace {

constexpr size_t kFigures = 8;
// The records the solver keeps: a catalogue's items and third parties; the rows of a document
// come together, so few documents.
constexpr size_t kSalesRememberedRecords = 200000;
constexpr size_t kSalesRememberedDocs = 1000;
// The rows come by document: their documents are read this many at a time.
constexpr int64_t kDocsPerRead = 500;
// The item codes asked in one read.
constexpr size_t kItemsPerRead = 500;

// The journal of each code met, read once.
class JournalCache {
public:
    const Journal* get(const std::string& journalId) {
        if (journalId.empty()) return nullptr;
        auto it = journals_.find(journalId);
        if (it == journals_.end()) it = journals_.emplace(journalId, reportValue(JournalLDAO::getByJournalIdSync(journalId))).first;
        return it->second ? &*it->second : nullptr;
    }

private:
    std::map<std::string, std::optional<Journal>> journals_;
};

bool isCustomerJournal(const Journal* journal) { return journal && !journal->type.empty() && journal->type[0] == 'C'; }

// The journals read: those chosen, or, when none is, every journal the launcher offers.
std::vector<std::string> journalsToRead(std::vector<std::string> chosen, ReportRun& run) {
    std::erase(chosen, std::string());
    if (!chosen.empty()) return chosen;
    for (const Journal& j : reportValue(JournalLDAO::getJournalsOfTypesSync({"CD"}))) chosen.push_back(j.journalId);
    run.addSummaryLine(TS::l("3687^No journal chosen: every journal of sales at the point of sale"));
    return chosen;
}

SheetRow figuresRow(SheetCell first, const std::vector<double>& figures) {
    SheetRow row;
    row.reserve(kFigures + 1);
    row.push_back(std::move(first));
    for (double f : figures) row.emplace_back(f);
    return row;
}

// The sale price of an item in a journal, per size, asked once per run: it reads the discount
// period and the discounted prices, the same for every row of the item. Found by hash: a row
// asks it for an item met anywhere in a large catalogue.
class PriceCache {
public:
    double get(const Item& item, const Journal* journal, int64_t sizeIndex) {
        Key key{item.itemId, journal ? journal->journalId : std::string(), sizeIndex};
        if (auto it = prices_.find(key); it != prices_.end()) return it->second;
        const double price = reportValue(ItemPriceLDAO::getPrice(item, journal, sizeIndex));
        // Bounded: a catalogue larger than this is asked again rather than held whole.
        if (prices_.size() >= kAtMost) prices_.clear();
        prices_.emplace(std::move(key), price);
        return price;
    }

private:
    static constexpr size_t kAtMost = 200000;
    struct Key {
        std::string itemId;
        std::string journalId;
        int64_t sizeIndex = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            const size_t h = std::hash<std::string>{}(k.itemId) * 31 + std::hash<std::string>{}(k.journalId);
            return h * 31 + std::hash<int64_t>{}(k.sizeIndex);
        }
    };
    std::unordered_map<Key, double, KeyHash> prices_;
};

// The items read before the rows, by code, found by hash for each row.
using SoldItems = std::unordered_map<std::string, std::shared_ptr<BaseOM>>;

// The columns of a row the sums read, and those of an item its prices read (and its supplier,
// for an "S." first column).
const std::vector<std::string>& summedRowColumns() {
    static const std::vector<std::string> columns = {"id",     "doc_id",            "itemId", "indexOfSize",
                                                     "qty",    "amountVatIncluded", "amount", "vatPc"};
    return columns;
}
const std::vector<std::string>& pricedItemColumns() {
    static const std::vector<std::string> columns = {"id",          "itemId",       "sizeGridId",    "salePrice",
                                                     "salePrices",  "finalPrice",   "finalPrices",   "purchasePrice",
                                                     "purchasePrices", "supplierThirdPartyId"};
    return columns;
}

// The items the period's rows sell, read in a few statements (of the columns named, every one
// for none) rather than one by one by the solver; a catalogue larger than the solver keeps is
// left to it. Of two items of one code the first by local id is kept, as the solver keeps it.
SoldItems readItemsSold(const std::vector<std::string>& ids, const std::vector<std::string>& columns) {
    SoldItems sold;
    if (ids.size() > kSalesRememberedRecords) return sold;
    sold.reserve(ids.size());
    for (size_t at = 0; at < ids.size(); at += kItemsPerRead) {
        const std::vector<std::string> chunk(ids.begin() + static_cast<std::ptrdiff_t>(at),
                                             ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), at + kItemsPerRead)));
        std::vector<Item> items;
        // An item is large: growing the list would move every one read before.
        items.reserve(chunk.size());
        reportValue(ItemLDAO::scanColumnsFilter({{"itemId", chunk}, {"deleted", false}}, columns, [&] { items.clear(); },
                                                [&](Item& item) {
                                                    items.push_back(std::move(item));
                                                    return true;
                                                }));
        for (Item& item : items) {
            if (item.itemId.empty() || sold.contains(item.itemId)) continue;
            std::string id = item.itemId;
            sold.emplace(std::move(id), std::make_shared<Item>(std::move(item)));
        }
    }
    return sold;
}

void salesBody(ReportRun& run, const IsolateArgs& args) {
    const std::vector<std::string> journals = journalsToRead(reportListArg(args, "journals"), run);
    const std::string firstColumn = reportTextArg(args, "firstColumn");
    const std::string firstColumnLabel = reportTextArg(args, "firstColumnLabel", firstColumn);
    const DateTime now = DateTime::now();
    const DateTime from = DateTools::from(reportDateArg(args, "dateFrom", now));
    const DateTime to = DateTools::to(reportDateArg(args, "dateTo", now));

    NeskaSheetArgs sheet;
    sheet.titles = {firstColumnLabel,
                    TS::l("1521^(a) Net\nVAT incl."),
                    TS::l("1522^(b) Brut\nVAT incl."),
                    TS::l("1523^(c) Discount"),
                    "%\n(c/b)",
                    TS::l("1524^(d) Purchase\nVAT excl."),
                    TS::l("1525^Coefficient\n(a/d)"),
                    TS::l("1526^(e) Net\nVAT excl."),
                    TS::l("1527^Margin\n(e-d)")};
    sheet.types = {SheetColumnType::String};
    sheet.types.resize(kFigures + 1, SheetColumnType::Double);
    sheet.formats = {""};
    sheet.formats.resize(kFigures + 1, "#.##");
    sheet.keyColumnCount = 1;
    run.makeSheet(sheet);

    const DocRowSDAO::RowsAndItems sold = reportValue(DocRowLDAO::getItemIdsForJournals(journals, from, to));
    const int64_t rowCount = sold.rowCount;
    if (rowCount == 0) {
        run.noData();
        return;
    }
    run.nextStep(rowCount);

    ExpressionSolver solver(true);
    // A document's rows, an item's sales: each record is read once, not once per row.
    solver.rememberRecords(kSalesRememberedRecords, kSalesRememberedDocs);
    const std::vector<std::string> used = {firstColumn, "D.date", "I.familyCode"};
    std::map<std::string, double> perMode;
    std::vector<std::string> modeOrder;
    for (const DocPayment& p : reportValue(DocLDAO::createPayments("")))
        if (perMode.emplace(p.paymentModeCode, 0.0).second) modeOrder.push_back(p.paymentModeCode);
    std::vector<int64_t> docIds;
    std::set<int64_t> noted;
    std::vector<double> total(kFigures, 0.0);
    JournalCache journalCache;
    PriceCache prices;
    // The discounted prices of every item in one read rather than one query per item sold.
    if (std::string e = ItemPriceLDAO::preloadDiscountedPrices(); !e.empty()) throw std::runtime_error(e);
    // Rows and items are read from the few columns the sums and the key need; documents whole.
    const SoldItems soldItems = readItemsSold(sold.itemIds, reportColumnsRead(solver, "I", firstColumn, pricedItemColumns()));
    const std::vector<std::string> rowColumns = reportColumnsRead(solver, "R", firstColumn, summedRowColumns());
    // The highest document id asked so far in a batch read.
    int64_t docsReadTo = 0;
    const std::vector<std::string> docJournals = journals.size() <= kItemsPerRead ? journals : std::vector<std::string>{};
    static const Doc kNoDoc;
    static const Item kNoItem;

    // The rows are read one by one, never all held; a reading started again after a lock starts
    // the sums again.
    reportScan<DocRow>(
        [&](const auto& each) {
            return DocRowLDAO::scanColumnsForJournals(
                journals, from, to, rowColumns,
                [&] {
                    run.makeSheet(sheet);
                    run.process().subStep = 0;
                    docIds.clear();
                    noted.clear();
                    total.assign(kFigures, 0.0);
                    docsReadTo = 0;
                },
                each);
        },
        [&](const DocRow& row) {
            run.subStep();
            if (row.doc_id > docsReadTo) {
                std::vector<Doc> docs = reportValue(DocLDAO::getListFromIdSync(row.doc_id, kDocsPerRead, docJournals));
                docsReadTo = docs.empty() ? row.doc_id : docs.back().id;
                solver.rememberDocs(std::move(docs));
            }
            // The row's item handed to the solver, which then reads none (nor looks one up).
            if (!row.itemId.empty())
                if (const auto it = soldItems.find(row.itemId); it != soldItems.end() && solver.obj("I") != it->second.get())
                    if (std::string e = solver.updateObj("I", it->second); !e.empty()) throw std::runtime_error(e);
            if (std::string e = solver.updateObjsFromRow(row, used); !e.empty()) throw std::runtime_error(e);
            const auto* docObj = dynamic_cast<const Doc*>(solver.obj("D"));
            const auto* itemObj = dynamic_cast<const Item*>(solver.obj("I"));
            const Doc& doc = docObj ? *docObj : kNoDoc;
            const Item& item = itemObj ? *itemObj : kNoItem;
            if (!doc.date || *doc.date < from || *doc.date > to) return;
            // Only the documents of a summed row bring their payments.
            if (noted.insert(doc.id).second) docIds.push_back(doc.id);

            const std::string key = solver.eval(firstColumn);
            const Journal* journal = journalCache.get(doc.journalId);
            const int64_t sizeIndex = row.indexOfSize - 1;
            double price = prices.get(item, journal, sizeIndex);
            const bool vatIncludedPrices = !journal || journal->isVatIncluded;
            // A sale price is without VAT: the row's VAT brings it beside the net VAT included.
            if (isCustomerJournal(journal) && !journal->isVatIncluded) price *= 1 + row.vatPc / 100;
            if (price == 0 && !row.itemId.empty())
                LogService::warning(TS::lArgs("1528^Item {0} has no {1}¨sale or final price",
                                              {row.itemId, vatIncludedPrices ? TS::l("1529^final price")
                                                                             : TS::l("1530^sale price")}));
            const double purchasePrice = reportValue(ItemPriceLDAO::getPurchasePrice(item, sizeIndex));
            if (purchasePrice == 0 && !row.itemId.empty())
                LogService::warning(TS::lArgs("1531^Item {0} has no purchase price", {row.itemId}));

            const double a = row.amountVatIncluded;
            const double b = row.qty * price;
            const double c = price == 0 ? 0 : b - a;
            const double d = row.qty * purchasePrice;
            const double e = row.amount;
            const std::vector<double> figures = {a, b, c, 0, d, 0, e, e - d};
            for (size_t i = 0; i < kFigures; ++i) total[i] += figures[i];
            run.addRow(figuresRow(key, figures));
        });

    // Percent and coefficient of the summed figures; the total comes last and is not merged.
    std::vector<SheetRow> result = run.sheet().data().toVector();
    result.push_back(figuresRow(TS::l("1148^TOTAL"), total));
    for (SheetRow& r : result) {
        const double b = r[2].asDouble();
        const double d = r[5].asDouble();
        r[4] = b != 0 ? r[3].asDouble() / b * 100 : 0.0;
        r[6] = d != 0 ? r[1].asDouble() / d : 0.0;
    }

    // The payments of the summed documents, found by their ids a few hundred at a time; a mode
    // met first comes in the order of the documents.
    for (size_t at = 0; at < docIds.size(); at += kItemsPerRead) {
        const size_t end = std::min(docIds.size(), at + kItemsPerRead);
        std::vector<DynValue> ids(docIds.begin() + static_cast<std::ptrdiff_t>(at),
                                  docIds.begin() + static_cast<std::ptrdiff_t>(end));
        std::vector<DocPayment> payments =
            reportValue(DocPaymentLDAO::getListFilter(0, {{"doc_id", std::move(ids)}, {"deleted", false}}));
        std::stable_sort(payments.begin(), payments.end(),
                         [](const DocPayment& a, const DocPayment& b) { return a.doc_id < b.doc_id; });
        for (const DocPayment& p : payments) {
            auto [it, added] = perMode.emplace(p.paymentModeCode, 0.0);
            if (added) modeOrder.push_back(p.paymentModeCode);
            it->second += p.amount;
        }
    }
    const std::vector<double> zeros(kFigures, 0.0);
    result.push_back(figuresRow(" ", zeros));
    result.push_back(figuresRow(TS::l("1532^Payment details"), zeros));
    LookupCodeLDAO modes("PAYMODE");
    for (const std::string& code : modeOrder) {
        const double amount = perMode[code];
        if (amount == 0) continue;
        std::vector<double> figures = zeros;
        figures[0] = amount;
        result.push_back(figuresRow(reportValue(modes.getAlpha(code, 1)), figures));
    }
    run.replaceRows(std::move(result), 0);
}

}  // namespace

BaseBL PosSales::definition() {
    BaseBL bl;
    bl.isolate = &PosSales::_isolate;
    bl.processType = 1;
    bl.taskCode = kTaskCode;
    bl.taskLabel = [] { return TS::l("1520^POS sales"); };
    bl.steps = [] { return std::vector<std::string>{TS::l("1509^Selection"), TS::l("1510^Computing")}; };
    return bl;
}

void PosSales::_isolate(IsolateArgs& args) { ReportRun::run(args, salesBody); }

}  // namespace neska
