#include "logic/business_logic/menu_report/pos_stat_inventory.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <system_error>
#include <unordered_map>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/business_logic/menu_report/report_run.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/dictionary/expression_solver.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/third_party.h"
#include "model/sheet/neska_sheet.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {

namespace {

using Type = SheetColumnType;

// The records the solver keeps for a first column: suppliers and journals are few, the
// documents of an item's rows are met once or twice.
constexpr size_t kInventoryRememberedRecords = 100000;
constexpr size_t kInventoryRememberedDocs = 1000;

// The beginnings of the chosen items' codes ("A1,B1"; an empty part begins every code).
std::vector<std::string> itemPrefixes(const IsolateArgs& args) {
    const std::string starts = reportTextArg(args, "itemIdStartsWith");
    std::vector<std::string> prefixes;
    if (starts.empty()) {
        prefixes.emplace_back();
    } else {
        size_t at = 0;
        for (;;) {
            const size_t comma = starts.find(',', at);
            prefixes.push_back(StringTools::trim(std::string_view(starts).substr(at, comma - at)));
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
    }
    return prefixes;
}

// The items chosen by the beginnings of their codes, by supplier, size grid and code; deleted
// items are never counted.
std::vector<Item> readItems(const IsolateArgs& args) {
    return reportValue(ItemLDAO::getListItemIdStartsWith(itemPrefixes(args)));
}

// The chosen items by code, read a page at a time as the rows, which come by code too, reach
// them: a catalogue of any size is never held whole.
class ItemsByCode {
public:
    static constexpr int64_t kPage = 1000;

    explicit ItemsByCode(std::vector<std::string> prefixes) : prefixes_(std::move(prefixes)) {}

    // The chosen item of that code, or null; each code is asked after the ones below it (the
    // store's order of texts, byte by byte), and an item is handed once.
    std::shared_ptr<Item> take(const std::string& itemId) {
        for (;;) {
            while (at_ < page_.size() && page_[at_].itemId < itemId) ++at_;
            if (at_ < page_.size()) {
                if (page_[at_].itemId != itemId) return nullptr;
                return std::make_shared<Item>(std::move(page_[at_++]));
            }
            if (lastPage_) return nullptr;
            page_ = reportValue(ItemLDAO::getPageItemIdStartsWith(prefixes_, after_, kPage));
            at_ = 0;
            lastPage_ = static_cast<int64_t>(page_.size()) < kPage;
            if (!page_.empty()) after_ = page_.back().itemId;
        }
    }
    // From the first item again.
    void restart() {
        page_.clear();
        at_ = 0;
        after_.reset();
        lastPage_ = false;
    }

private:
    std::vector<std::string> prefixes_;
    std::vector<Item> page_;
    size_t at_ = 0;
    std::optional<std::string> after_;
    bool lastPage_ = false;
};

// A row that moves stock in the figures: its coefficient, or 0 when it does not count.
int countedCoefficient(const DocRow& row) {
    const std::string& t = row.journalType;
    if (row.warehouseCode.empty() || (t != "SD" && t != "SB" && t != "CD" && t != "KM")) return 0;
    return JournalLDAO::getStockCoefficientFromType(t);
}

// Quantities keep their decimals (2.5 kg).
struct Quantities {
    double in = 0;
    double out = 0;
    double mvt = 0;
    void add(const DocRow& row, int c) {
        const std::string& t = row.journalType;
        if (t == "SD" || t == "SB") in += c * row.qty;
        else if (t == "CD") out += -c * row.qty;
        else if (t == "KM") mvt += c * row.qty;
    }
};

int64_t percent(double part, double whole) { return whole == 0 ? 0 : static_cast<int64_t>(part / whole * 100); }

std::string numberText(double v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}


void runItems(ReportRun& run, const std::vector<Item>& items, const std::function<void(const Item&, const std::vector<DocRow>&)>& each) {
    run.nextStep(static_cast<int64_t>(items.size()));
    const bool byColor = Use::get("COLOR");
    for (const Item& item : items) {
        run.subStep();
        const std::vector<DocRow> rows = reportValue(DocRowLDAO::getDocRowsByItemIdSync(item.itemId, byColor));
        if (!rows.empty()) each(item, rows);
    }
}

void summaryBody(ReportRun& run, const IsolateArgs& args) {
    const std::string firstColumn = reportTextArg(args, "firstColumn");
    const std::string firstColumnLabel = reportTextArg(args, "firstColumnLabel", firstColumn);
    const std::string symbol = CurrencyLDAO::symbol("");
    NeskaSheetArgs sheet;
    sheet.titles = {firstColumnLabel,
                    TS::l("1512^Q.pur"),
                    TS::l("1513^Q.sal"),
                    "%",
                    TS::l("1514^Q.mvt"),
                    TS::l("1515^Q.stk"),
                    "",
                    TS::lArgs("1516^purchases\nVat excl. {0}", {symbol}),
                    TS::lArgs("1517^sales\nVat excl. {0}", {symbol}),
                    "%",
                    TS::lArgs("1518^corrections\nVat excl. {0}", {symbol}),
                    TS::lArgs("1519^inventory\nVat excl. {0}", {symbol})};
    sheet.types = {Type::String, Type::Double, Type::Double, Type::Int,    Type::Double, Type::Double,
                   Type::String, Type::Double, Type::Double, Type::Int,    Type::Double, Type::Double};
    sheet.formats = {"", "#.##", "#.##", "###", "#.##", "#.##", "", "#.##", "#.##", "###", "#.##", "#.##"};
    sheet.keyColumnCount = 1;
    run.makeSheet(std::move(sheet));

    const std::vector<std::string> prefixes = itemPrefixes(args);
    const int64_t itemCount = reportValue(ItemLDAO::countItemIdStartsWith(prefixes));
    if (itemCount == 0) {
        run.noData();
        return;
    }
    ExpressionSolver solver(true);
    // The suppliers, documents and journals a first column names are read once each.
    solver.rememberRecords(kInventoryRememberedRecords, kInventoryRememberedDocs);
    const std::vector<std::string> used = {firstColumn};

    // The rows of every item come in one read ordered by item, each counted row added to the
    // running sums of its key at once, and the items are read alongside a page at a time: memory
    // holds one line per key and one page of items, never the rows nor the catalogue.
    struct Sums {
        double in = 0, out = 0, mvt = 0, purchases = 0, sales = 0, corrections = 0, inventory = 0;
    };
    std::unordered_map<std::string, Sums> byKey;
    ItemsByCode chosen(prefixes);
    std::shared_ptr<const Item> current;
    run.nextStep(itemCount);
    reportScan<DocRow>(
        [&](const auto& each) {
            return DocRowLDAO::scanByItem({"SD", "SB", "CD", "KM"}, Use::get("COLOR"),
                                          [&] {
                                              byKey.clear();
                                              chosen.restart();
                                              current.reset();
                                              run.process().subStep = 0;
                                          },
                                          each);
        },
        [&](const DocRow& row) {
            run.between();
            const int c = countedCoefficient(row);
            if (c == 0) return;
            if (!current || current->itemId != row.itemId) {
                std::shared_ptr<Item> listed = chosen.take(row.itemId);
                if (!listed) return;
                current = listed;
                run.subStep();
                // The item read is the rows' item: the solver need not read it again.
                if (std::string e = solver.updateObj("I", std::move(listed)); !e.empty()) throw std::runtime_error(e);
            }
            const Item& item = *current;
            if (std::string e = solver.updateObjsFromRow(row, used); !e.empty()) throw std::runtime_error(e);
            Quantities q;
            q.add(row, c);
            const std::string& t = row.journalType;
            Sums& s = byKey[solver.eval(firstColumn)];
            s.in += q.in;
            s.out += q.out;
            s.mvt += q.mvt;
            if (t == "SD" || t == "SB") s.purchases += c * row.amount;
            if (t == "CD") s.sales += -c * row.amount;
            if (t == "KM") s.corrections += row.amount != 0 ? c * row.amount : c * row.qty * item.purchasePrice;
            s.inventory += (q.in + q.mvt - q.out) * item.purchasePrice;
        });
    // Every item chosen is a step, those without counted rows too.
    run.process().subStep = itemCount;
    if (byKey.empty()) return;

    // The sheet keeps its lines in key order.
    for (auto it = byKey.begin(); it != byKey.end(); it = byKey.erase(it)) {
        const Sums& s = it->second;
        run.addRow({it->first, s.in, s.out, int64_t{0}, s.mvt, 0.0, "", s.purchases, s.sales, int64_t{0}, s.corrections,
                    s.inventory});
    }
    std::vector<SheetRow> result = run.sheet().data().toVector();
    double totals[12] = {};
    for (const SheetRow& r : result)
        for (int i : {1, 2, 4, 7, 8, 10, 11}) totals[i] += r[i].asDouble();
    result.push_back({"TOTAL", totals[1], totals[2], int64_t{0}, totals[4], 0.0, "", totals[7], totals[8], int64_t{0},
                      totals[10], totals[11]});
    for (SheetRow& r : result) {
        const double in = r[1].asDouble(), out = r[2].asDouble(), mvt = r[4].asDouble();
        if (in + out + mvt == 0) continue;
        r[3] = percent(out, in);
        r[5] = in + mvt - out;
        r[9] = percent(r[8].asDouble(), r[7].asDouble());
    }
    run.replaceRows(std::move(result), 0);
}

void detailBody(ReportRun& run, const IsolateArgs& args) {
    const size_t n = Use::get("SIZE") ? static_cast<size_t>(std::max<int64_t>(0, Count::get("SIZE"))) : 0;
    NeskaSheetArgs sheet;
    sheet.titles = {TS::l("238^Supplier"), TS::l("1538^Size grid"), TS::l("783^Item code"), TS::l("615^Item name"),
                    TS::l("283^Color"),    TS::l("1539^IN"),        TS::l("1540^OUT"),      "%",
                    TS::l("1541^MVT"),     TS::l("1542^STK"),       TS::l("1543^Amount stk"),
                    ""};
    sheet.types = {Type::String, Type::String, Type::String, Type::String, Type::String, Type::Double,
                   Type::Double, Type::Int,    Type::Double, Type::Double, Type::Double, Type::String};
    sheet.formats = {"", "", "", "", "", "#.##", "#.##", "###", "#.##", "#.##", "#.##", ""};
    for (size_t j = 1; j <= n; ++j) {
        sheet.titles.push_back(std::to_string(j));
        sheet.types.push_back(Type::String);
        sheet.formats.emplace_back();
    }
    run.makeSheet(std::move(sheet));

    const std::vector<Item> items = readItems(args);
    if (items.empty()) {
        run.noData();
        return;
    }
    std::optional<std::string> supplierId;
    std::string supplierCode;
    std::optional<std::string> lastGrid;
    Quantities total;
    double totalAmount = 0;
    auto emptyCells = [n](std::vector<std::string> sizes) {
        SheetRow r = {"", "", "", "", "", 0.0, 0.0, int64_t{0}, 0.0, 0.0, 0.0, ""};
        sizes.resize(n);
        for (std::string& s : sizes) r.emplace_back(std::move(s));
        return r;
    };
    // Each supplier and size grid read once, however their items come.
    std::map<std::string, std::string> supplierCodes;
    std::map<std::string, std::optional<SizeGrid>> grids;
    runItems(run, items, [&](const Item& item, const std::vector<DocRow>& rows) {
        if (!supplierId || *supplierId != item.supplierThirdPartyId) {
            supplierId = item.supplierThirdPartyId;
            auto known = supplierCodes.find(*supplierId);
            if (known == supplierCodes.end()) {
                std::optional<ThirdParty> supplier = supplierId->empty()
                                                         ? std::nullopt
                                                         : reportValue(ThirdPartyLDAO::getByThirdPartyIdSync(*supplierId));
                known = supplierCodes.emplace(*supplierId, supplier ? supplier->thirdPartyCode : *supplierId).first;
            }
            supplierCode = known->second;
        }
        bool first = true;
        Quantities run_;
        std::vector<double> perSize(n, 0.0);
        std::optional<std::string> color;
        auto flush = [&] {
            const double stk = run_.in + run_.mvt - run_.out;
            const double amount = stk * item.purchasePrice;
            SheetRow r = {supplierCode, item.sizeGridId, item.itemId, item.names.empty() ? "" : item.names.front(),
                          *color, run_.in, run_.out, percent(run_.out, run_.in), run_.mvt, stk, amount, ""};
            for (double q : perSize) r.emplace_back(q == 0 || item.sizeGridId.empty() ? std::string() : numberText(q));
            run.addRow(std::move(r));
            total.in += run_.in;
            total.out += run_.out;
            total.mvt += run_.mvt;
            totalAmount += amount;
            run_ = Quantities{};
            perSize.assign(n, 0.0);
        };
        for (const DocRow& row : rows) {
            const int c = countedCoefficient(row);
            if (c == 0) continue;
            if (first) {
                first = false;
                if (!item.sizeGridId.empty() && (!lastGrid || *lastGrid != item.sizeGridId)) {
                    run.addRow(emptyCells({}));
                    auto held = grids.find(item.sizeGridId);
                    if (held == grids.end())
                        held = grids.emplace(item.sizeGridId, reportValue(SizeGridLDAO::getBySizeGridIdSync(item.sizeGridId))).first;
                    const std::optional<SizeGrid>& grid = held->second;
                    std::vector<std::string> names;
                    if (grid) names = grid->sizes;
                    else
                        for (size_t j = 1; j <= n; ++j) names.push_back(std::to_string(j));
                    run.addRow(emptyCells(std::move(names)));
                }
                lastGrid = item.sizeGridId;
            }
            if (color && *color != row.colorId) flush();
            color = row.colorId;
            run_.add(row, c);
            for (size_t j = 0; j < n && j < row.qtys.size(); ++j) perSize[j] += c * row.qtys[j];
        }
        if (color) flush();
    });
    if (run.sheet().rowCount() == 0) return;
    SheetRow r = {"TOTAL", "", "", "", "", total.in, total.out, percent(total.out, total.in), total.mvt,
                  total.in + total.mvt - total.out, totalAmount, ""};
    for (size_t j = 0; j < n; ++j) r.emplace_back("");
    run.addRow(std::move(r));
}

std::vector<std::string> inventorySteps() { return {TS::l("1509^Selection"), TS::l("1510^Computing")}; }

}  // namespace

BaseBL PosStatInventory::definition() {
    BaseBL bl;
    bl.isolate = &PosStatInventory::_isolate;
    bl.processType = 1;
    bl.taskCode = kTaskCode;
    bl.taskLabel = [] { return TS::l("1511^Statistics inventory"); };
    bl.steps = inventorySteps;
    return bl;
}

void PosStatInventory::_isolate(IsolateArgs& args) { ReportRun::run(args, summaryBody, {.traceInSummary = true}); }

BaseBL PosStatInventoryDetail::definition() {
    BaseBL bl;
    bl.isolate = &PosStatInventoryDetail::_isolate;
    bl.processType = 1;
    bl.taskCode = kTaskCode;
    bl.taskLabel = [] { return TS::l("1537^Statistics inventory detail"); };
    bl.steps = inventorySteps;
    return bl;
}

void PosStatInventoryDetail::_isolate(IsolateArgs& args) {
    ReportRun::run(args, detailBody, {.traceInSummary = true});
}

}  // namespace neska
