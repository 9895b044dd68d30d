// The same work through the data access (the ...LDAO entry points) on both engines in one run:
// SQLite (argument 0) and the object database (argument 1), on one company folder that holds
// both. A setting read among 10,000 lookup codes; lookups by key, server id and sysUId among
// 1,000,000 lookup codes; a page of 50 of the codes' filter list at offsets 0 and 50,000; then
// the rows of each table's store, in blocks of their own (agents and attachments, barcodes and
// colours, stock, items and prices, third parties, custom tables and analytics, the administration
// log, discounts and item orders, document payment lines and loyalty entries, document lists and the
// cash drawer, document heads and rows), and the backup and the restore of the whole folder. Run by hand:
//   build-<name>/bench/engines_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "logic/services/count.h"
#include "logic/services/db_tools.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "model/om_api/admin_log.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/analytics.h"
#include "model/om_api/analytics_structure.h"
#include "model/om_api/attachment.h"
#include "model/om_api/contact.h"
#include "model/om_api/custom_field.h"
#include "model/om_api/discount.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/item_price.h"
#include "model/om_api/journal.h"
#include "model/om_api/list_kinds.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/loyalty.h"
#include "model/om_api/status.h"
#include "model/om_api/third_party.h"
#include "model/om_client/item_order.h"
#include "store/dao_client/admin_log_ldao.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/cash_drawer_ldao.h"
#include "store/dao_client/color_ldao.h"
#include "store/dao_client/contact_ldao.h"
#include "store/dao_client/custom_field_ldao.h"
#include "store/dao_client/discount_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/loyalty_ldao.h"
#include "store/dao_client/status_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/doc_sdao.h"
#include "store/objectdb_dao/doc_idao.h"
#include "store/objectdb_dao/item_idao.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"
#include "support/bench_folder.h"

using namespace neska;
namespace fs = std::filesystem;

namespace {

constexpr const char* kFolder = "benchengines";
const int kSettings = bench::sized(10'000, 200);
const int kCodes = bench::sized(1'000'000, 2'000);
const int kDeepOffset = bench::sized(50'000, 1'000);
constexpr int64_t kCodesTable = 5;
constexpr int kPage = 500;

LookupCode codeOf(int64_t table, int i) {
    LookupCode c;
    c.lookupTableId = table;
    c.code = table == 1 ? bench::code("no_cache_bench_", i, 6) : bench::code("C", i, 7);
    c.lookupCodeId = bench::code("LC", static_cast<int>(table) * 10'000'000 + i, 9);
    c.valueAlphas = {c.code, table == 1 ? std::to_string(i) + ".0000000" : "Code " + std::to_string(i), ""};
    c.valueNumerics = {static_cast<double>(i)};
    c.externalIntId = table * 10'000'000 + i + 1;
    c.sysUId = "uid-" + c.lookupCodeId;
    return c;
}

// The engine of the benchmark's argument, named in its label: 0 SQLite, 1 the object database,
// 2 and 3 SQLite with the lookups read as the pieces of work below read them.
void useEngine(benchmark::State& state) {
    SessionService::setSqlite(state.range(0) != 1);
    state.SetLabel(state.range(0) == 0   ? "sqlite"
                   : state.range(0) == 1 ? "objectdb"
                   : state.range(0) == 2 ? "sqlite, ten reads a piece of work"
                                         : "sqlite, ten reads a piece of work, pieces back to back");
}

// With argument 2 or 3 a lookup is one of the reads of a piece of work of ten, as a scan's
// lookups, a preview's head and rows or a list page's records are, each piece in a read scope of
// its own (SqliteService::ReadScope: one read transaction for the reads of a piece, where each
// statement otherwise begins and ends one). next() comes before each lookup.
//   2: the pieces come apart in time, as the window's do (a scan, a preview, a page: a few a
//      second at most): the scopes' clock is moved on by kGap from one piece to the next
//      (ReadScope::setClockForTest; the CPU time measured is the reads' own), so the rest that the
//      bound takes after read transactions held back to back for ReadScope::kBound never falls in
//      the loop. This is how the program's reads inside a piece of work are read.
//   3: the pieces back to back on the real clock, as a report's run reads: after each kBound of
//      read transactions the reads of as long again run each on its own, so about half of them pay
//      their own read transaction.
class PiecesOfWork {
public:
    static constexpr int kReads = 10;
    static constexpr std::chrono::milliseconds kGap{100};
    explicit PiecesOfWork(const benchmark::State& state)
        : on_(state.range(0) >= 2), apart_(state.range(0) == 2) {
        if (apart_)
            SqliteService::ReadScope::setClockForTest([this] { return std::chrono::steady_clock::now() + moved_; });
    }
    ~PiecesOfWork() {
        scope_.reset();
        if (apart_) SqliteService::ReadScope::setClockForTest(nullptr);
    }
    PiecesOfWork(const PiecesOfWork&) = delete;
    PiecesOfWork& operator=(const PiecesOfWork&) = delete;
    void next() {
        if (!on_ || reads_++ % kReads != 0) return;
        scope_.reset();
        if (apart_) moved_ += kGap;
        scope_.emplace();
    }

private:
    bool on_;
    bool apart_;
    int64_t reads_ = 0;
    std::chrono::steady_clock::duration moved_{0};
    std::optional<SqliteService::ReadScope> scope_;
};

// The folder open on both engines, once.
void openOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    bench::openFolder(kFolder);
    SyncAndStoreService::open(kFolder);
}

// Both engines filled once with the same codes, page by page.
void prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    openOnce();
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        // The folder's counts of the codes' value columns, stored as a folder keeps them: a count
        // that is not stored is asked of the store again at each read of a code (Count).
        for (const char* count : {"COUNT_CODE_ALPHA", "COUNT_CODE_NUM", "COUNT_CODE_LOG"})
            bench::check(FolderHooks::saveSettingIsolate(count, DynValue(int64_t{count[11] == 'A' ? 6 : 5})), count);
        for (const auto& [table, count] : {std::pair<int64_t, int>{1, kSettings}, std::pair<int64_t, int>{kCodesTable, kCodes}}) {
            for (int at = 0; at < count; at += kPage) {
                std::vector<LookupCode> page;
                for (int i = at; i < at + kPage && i < count; ++i) page.push_back(codeOf(table, i));
                bench::check(LookupCodeLDAO::justSaveAllSync(page), "lookup codes");
            }
        }
    }
}

int64_t pick(int64_t n, int count) { return (n * 7919) % count; }

void BM_SettingRead(benchmark::State& state) {
    prepare();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const std::string key = bench::code("no_cache_bench_", static_cast<int>(pick(n++, kSettings)), 6);
        const Result<DynValue> v = FolderHooks::readSettingIsolate(key, DynValue(int64_t{0}));
        if (!v.ok()) state.SkipWithError(v.error().c_str());
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_SettingRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void BM_LookupByKey(benchmark::State& state) {
    prepare();
    useEngine(state);
    int64_t n = 0;
    PiecesOfWork pieces(state);
    for (auto _ : state) {
        pieces.next();
        const std::string code = bench::code("C", static_cast<int>(pick(n++, kCodes)), 7);
        const Result<std::optional<LookupCode>> c = LookupCodeLDAO::getByTableIdCodeSyncStatic(kCodesTable, code);
        if (!c.ok() || !c.value()) state.SkipWithError("a code was not found");
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_LookupByKey)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void BM_LookupByServerId(benchmark::State& state) {
    prepare();
    useEngine(state);
    int64_t n = 0;
    PiecesOfWork pieces(state);
    for (auto _ : state) {
        pieces.next();
        const int64_t id = kCodesTable * 10'000'000 + pick(n++, kCodes) + 1;
        const Result<std::optional<LookupCode>> c = LookupCodeLDAO::getByExternalId(id);
        if (!c.ok() || !c.value()) state.SkipWithError("a code was not found");
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_LookupByServerId)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void BM_LookupBySysUId(benchmark::State& state) {
    prepare();
    useEngine(state);
    int64_t n = 0;
    PiecesOfWork pieces(state);
    for (auto _ : state) {
        pieces.next();
        const int i = static_cast<int>(pick(n++, kCodes));
        const std::string uid = "uid-" + bench::code("LC", static_cast<int>(kCodesTable) * 10'000'000 + i, 9);
        const Result<std::optional<LookupCode>> c = LookupCodeLDAO::getBySysUIdSync(uid);
        if (!c.ok() || !c.value()) state.SkipWithError("a code was not found");
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_LookupBySysUId)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// A page of the filter list in the codes' fixed order (table, then code).
void listPage(benchmark::State& state, int64_t offset) {
    prepare();
    useEngine(state);
    for (auto _ : state) {
        const Result<std::vector<LookupCode>> page =
            LookupCodeLDAO::getListFilter({{"lookupTableId", kCodesTable}}, 50, offset);
        if (!page.ok() || page->size() != 50) state.SkipWithError("the page is not full");
        benchmark::DoNotOptimize(page);
    }
}
void BM_ListFirstPage(benchmark::State& state) { listPage(state, 0); }
void BM_ListPageAt50000(benchmark::State& state) { listPage(state, kDeepOffset); }
BENCHMARK(BM_ListFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ListPageAt50000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

// --- Point-of-sale agents and attachments ---
// The agent list of the till (every agent with a code, by display order then code, with the id,
// code and name it shows: AgentPosLDAO::getListed) among kAgents agents, and the attachments of
// one document among kAttachments attachments of kAttachments / 5 documents, through AgentPosLDAO
// and AttachmentLDAO.

const int kAgents = bench::sized(200, 50);
const int kAttachments = bench::sized(100'000, 2'000);
constexpr int kAttachmentsPerDoc = 5;

std::string attachedDocKey(int doc) { return bench::code("VF-", doc, 7); }

void prepareAgentsAndAttachments() {
    static bool done = false;
    if (done) return;
    done = true;
    prepare();
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        std::vector<AgentPos> agents;
        for (int i = 0; i < kAgents; ++i) {
            AgentPos a;
            a.sysUId = "uid-" + bench::code("AP", i, 6);
            a.agentPosId = bench::code("AP", i, 6);
            a.agentCode = i % 10 == 9 ? std::string() : bench::code("A", i, 4);
            a.name = "Agent " + std::to_string(i);
            a.displayOrder = i % 7;
            a.password = "pin";
            agents.push_back(std::move(a));
        }
        bench::check(AgentPosLDAO::justSaveAllSync(agents), "agents");
        for (int at = 0; at < kAttachments; at += kPage) {
            std::vector<Attachment> page;
            for (int i = at; i < at + kPage && i < kAttachments; ++i) {
                Attachment a;
                a.sysUId = "uid-" + bench::code("AT", i, 8);
                a.attachmentId = bench::code("AT", i, 8);
                a.table = "DOCHEAD";
                a.key = attachedDocKey(i / kAttachmentsPerDoc);
                a.name = bench::code("FILE-", kAttachmentsPerDoc - i % kAttachmentsPerDoc, 2) + ".PDF";
                a.path = "docs/" + a.attachmentId + ".pdf";
                page.push_back(std::move(a));
            }
            bench::check(AttachmentLDAO::justSaveAllSync(page), "attachments");
        }
    }
}

void BM_AgentList(benchmark::State& state) {
    prepareAgentsAndAttachments();
    useEngine(state);
    const size_t withCode = static_cast<size_t>(kAgents - kAgents / 10);
    for (auto _ : state) {
        const Result<std::vector<AgentPosLDAO::Listed>> agents = AgentPosLDAO::getListed();
        if (!agents.ok() || agents->size() != withCode) state.SkipWithError("the agent list is not whole");
        benchmark::DoNotOptimize(agents);
    }
}
BENCHMARK(BM_AgentList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void BM_AttachmentsOfADocument(benchmark::State& state) {
    prepareAgentsAndAttachments();
    useEngine(state);
    int64_t n = 0;
    const int docs = kAttachments / kAttachmentsPerDoc;
    for (auto _ : state) {
        const std::string key = attachedDocKey(static_cast<int>(pick(n++, docs)));
        const Result<std::vector<Attachment>> found = AttachmentLDAO::getListByTableKeySync("DOCHEAD", key);
        if (!found.ok() || found->size() != kAttachmentsPerDoc) state.SkipWithError("a document lacks attachments");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_AttachmentsOfADocument)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// --- Barcodes, batch numbers, colours and grids ---
// 100,000 barcodes (the scan's lookup by text) and the colours of one grid among 500 grids of 20
// colours, on both engines.

const int kBarcodes = bench::sized(100'000, 2'000);
const int kColorGrids = bench::sized(500, 20);
constexpr int kColorsPerGrid = 20;

void prepareBarcodesAndColors() {
    static bool done = false;
    if (done) return;
    done = true;
    // The folder of the codes' benchmarks when they ran first.
    if (!SyncAndStoreService::current()) {
        openOnce();
    }
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        for (int at = 0; at < kBarcodes; at += kPage) {
            std::vector<Barcode> page;
            for (int i = at; i < at + kPage && i < kBarcodes; ++i) {
                Barcode b;
                b.barcodeId = bench::code("BC", i, 8);
                b.barcode = bench::code("54", i, 11);
                b.itemId = bench::code("IT", i / 2, 6);
                b.qty = 1;
                b.sysUId = "uid-" + b.barcodeId;
                page.push_back(std::move(b));
            }
            bench::check(BarcodeLDAO::justSaveAllSync(page), "barcodes");
        }
        for (int g = 0; g < kColorGrids; ++g) {
            std::vector<Color> colors;
            for (int c = 0; c < kColorsPerGrid; ++c) {
                Color color;
                color.colorGridId = bench::code("CG", g, 4);
                color.colorId = bench::code("C", c, 2);
                color.names = {"Colour " + std::to_string(c)};
                color.sysUId = "uid-" + color.colorGridId + color.colorId;
                colors.push_back(std::move(color));
            }
            bench::check(ColorLDAO::justSaveAllSync(colors), "colours");
        }
    }
}

void BM_BarcodeScan(benchmark::State& state) {
    prepareBarcodesAndColors();
    useEngine(state);
    int64_t n = 0;
    PiecesOfWork pieces(state);
    for (auto _ : state) {
        pieces.next();
        const std::string text = bench::code("54", static_cast<int>(pick(n++, kBarcodes)), 11);
        const Result<std::optional<Barcode>> b = BarcodeLDAO::getFirstByBarcodeSync(text);
        if (!b.ok() || !b.value()) state.SkipWithError("a barcode was not found");
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_BarcodeScan)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void BM_ColorsOfAGrid(benchmark::State& state) {
    prepareBarcodesAndColors();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const std::string grid = bench::code("CG", static_cast<int>(pick(n++, kColorGrids)), 4);
        const Result<std::vector<Color>> colors = ColorLDAO::getList(grid);
        if (!colors.ok() || colors->size() != kColorsPerGrid) state.SkipWithError("a grid lacks colours");
        benchmark::DoNotOptimize(colors);
    }
}
BENCHMARK(BM_ColorsOfAGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// --- Stock positions (InventoryLDAO) ---
// 100,000 items with two positions each (warehouses A and B): 200,000 stock records on each
// engine. The item's stock table of the item preview, and the stock moves of a 1,000-row
// document (one item a row, in one transaction). Both take the items as their caller read them
// (the same 1,000 rows each time, going out and back in).

const int kStockItems = bench::sized(100'000, 1'000);
constexpr int kDocumentRows = 1'000;

void prepareStock() {
    static bool done = false;
    if (done) return;
    done = true;
    prepare();
    const std::vector<Item>& items = bench::stockedItems(kStockItems);
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        // The options the moves read, stored as a folder keeps them.
        bench::check(Use::save("SIZE", false), "option SIZE");
        bench::check(Use::save("LOTSER", false), "option LOTSER");
        for (int at = 0; at < kStockItems; at += kPage / 2) {
            std::vector<Inventory> page;
            for (int i = at; i < at + kPage / 2 && i < kStockItems; ++i)
                for (const char* warehouse : {"A", "B"}) {
                    Inventory p;
                    p.itemId = items[static_cast<size_t>(i)].itemId;
                    p.warehouseCode = warehouse;
                    p.stockQty = 10 + i % 7;
                    p.sysUId = "uid-stk-" + p.itemId + warehouse;
                    page.push_back(std::move(p));
                }
            bench::check(InventoryLDAO::justSaveAllSync(page), "stock records");
        }
    }
}

void BM_ItemStockTable(benchmark::State& state) {
    prepareStock();
    useEngine(state);
    const std::vector<Item>& items = bench::stockedItems(kStockItems);
    int64_t n = 0;
    for (auto _ : state) {
        const Item& item = items[static_cast<size_t>(pick(n++, kStockItems))];
        const Result<std::vector<std::vector<std::string>>> table = InventoryLDAO::getItemStock(item);
        if (!table.ok() || table->size() != 3) state.SkipWithError("the stock table is not whole");
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_ItemStockTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void BM_DocumentStockMoves(benchmark::State& state) {
    prepareStock();
    useEngine(state);
    const std::vector<Item>& items = bench::stockedItems(kStockItems);
    // A delivery, then a customer credit note of the same rows: the stock goes out and back in.
    Doc delivery;
    delivery.journalType = "CD";
    Doc credit;
    credit.journalType = "CC";
    std::vector<DocRow> rows;
    std::vector<Item> rowItems;
    for (int row = 0; row < kDocumentRows; ++row) {
        const Item& item = items[static_cast<size_t>(pick(row, kStockItems))];
        DocRow r;
        r.itemId = item.itemId;
        r.qty = 1;
        r.warehouseCode = "A";
        rows.push_back(std::move(r));
        rowItems.push_back(item);
    }
    bool out = true;
    for (auto _ : state) {
        const std::string e = InventoryLDAO::addRowsStock(out ? delivery : credit, rows, rowItems);
        if (!e.empty()) state.SkipWithError(e.c_str());
        out = !out;
    }
}
BENCHMARK(BM_DocumentStockMoves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

// --- Items and prices: 100,000 items on grids of 10 sizes, 120,000 prices ---

const int kItems = bench::sized(100'000, 2'000);
const int kPrices = bench::sized(120'000, 2'400);
// One item in five is "blue" (a common text); three items near the end of the code order hold
// "zqx" (a rare one).
const char* const kItemColumns[] = {"itemId", "names", "salePrice", "finalPrice",
                                    "isToSynchronize", "synchronizeError", "isHidden", "deleted"};

std::string itemCode(int i) { return bench::code("IT", static_cast<int>(pick(i, kItems)), 7); }

Item itemOf(int i) {
    Item item;
    item.itemId = itemCode(i);
    const bool blue = i % 5 == 0;
    const bool rare = i == kItems - 3 || i == kItems - 2 || i == kItems - 1;
    item.names = {std::string("Shirt ") + (blue ? "blue " : "grey ") + (rare ? "zqx " : "") + std::to_string(i),
                  "Chemise " + std::to_string(i)};
    item.familyCode = bench::code("F", i % 50, 2);
    item.analyticsIds = {bench::code("A", i % 7, 2), bench::code("B", i % 3, 2)};
    item.sizeGridId = "G10";
    item.salePrice = 10 + i % 90;
    item.salePrices.assign(10, item.salePrice);
    item.finalPrices.assign(10, item.salePrice * 1.21);
    item.purchasePrices.assign(10, item.salePrice / 2);
    item.stockMethod = 1 + i % 4;
    item.minStockQty = i % 10;
    item.externalIntId = i + 1;
    item.sysUId = "item-uid-" + std::to_string(i);
    return item;
}

ItemPrice priceOf(int i) {
    ItemPrice p;
    p.itemPriceId = bench::code("IP", i, 7);
    p.type = 1 + i % 7;
    p.itemIdFamilyCode = p.type % 2 == 0 ? itemCode(i % kItems) : bench::code("F", i % 50, 2);
    p.thirdPartyId = i % 4 == 0 ? bench::code("C", i % 500, 4) : "";
    p.qtyFrom = i % 3;
    p.price = 5 + i % 40;
    p.prices.assign(10, p.price);
    p.externalIntId = i + 1;
    p.sysUId = "price-uid-" + std::to_string(i);
    return p;
}

void prepareItems() {
    static bool done = false;
    if (done) return;
    done = true;
    openOnce();
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        for (int at = 0; at < kItems; at += kPage) {
            std::vector<Item> page;
            for (int i = at; i < at + kPage && i < kItems; ++i) page.push_back(itemOf(i));
            bench::check(ItemLDAO::justSaveAllSync(page), "items");
        }
        for (int at = 0; at < kPrices; at += kPage) {
            std::vector<ItemPrice> page;
            for (int i = at; i < at + kPage && i < kPrices; ++i) page.push_back(priceOf(i));
            bench::check(ItemPriceLDAO::justSaveAllSync(page), "prices");
        }
    }
}

void BM_ItemByItemId(benchmark::State& state) {
    prepareItems();
    useEngine(state);
    int64_t n = 0;
    PiecesOfWork pieces(state);
    for (auto _ : state) {
        pieces.next();
        const Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(itemCode(static_cast<int>(n++ % kItems)));
        if (!item.ok() || !item.value()) state.SkipWithError("an item was not found");
        benchmark::DoNotOptimize(item);
    }
}
BENCHMARK(BM_ItemByItemId)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// The item list's page of 20 as the list screen asks it (its card columns), for a text.
void itemListPage(benchmark::State& state, const std::string& search, size_t expected) {
    prepareItems();
    useEngine(state);
    for (auto _ : state) {
        const Result<std::vector<Item>> page = ItemLDAO::getList(
            {.search = search, .count = 20, .columns = {std::begin(kItemColumns), std::end(kItemColumns)}});
        if (!page.ok() || page->size() != expected) state.SkipWithError("the page is not as expected");
        benchmark::DoNotOptimize(page);
    }
}
void BM_ItemListFirstPage(benchmark::State& state) { itemListPage(state, "", 20); }
void BM_ItemSearchCommonText(benchmark::State& state) { itemListPage(state, "blue", 20); }
void BM_ItemSearchRareText(benchmark::State& state) { itemListPage(state, "zqx", 3); }
BENCHMARK(BM_ItemListFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ItemSearchCommonText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ItemSearchRareText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

// The entries of one item of one kind, as pricing and the item's price page read them.
void BM_PricesOfAnItem(benchmark::State& state) {
    prepareItems();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const Result<std::vector<ItemPrice>> list =
            ItemPriceLDAO::getListSync(0, itemCode(static_cast<int>((n++ * 2) % kItems)), 2);
        if (!list.ok()) state.SkipWithError(list.error().c_str());
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_PricesOfAnItem)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// --- Third parties and contacts: 100,000 third parties, each with one contact, on both engines.
// Lookups by code, by e-mail address in other capitals and by server id; the first page of 20 of
// the customer list by name, and the same page again with a search text (a list's reload as the
// user types); a contact import's match by server id.

const int kThirdParties = bench::sized(100'000, 2'000);
const char* const kThirdPartyCities[] = {"Brussel", "Gent", "Liege", "Namur", "Mons",
                                         "Leuven", "Brugge", "Hasselt", "Arlon", "Wavre"};

ThirdParty thirdPartyOf(int i) {
    ThirdParty t;
    t.thirdPartyId = bench::code("TP", i, 8);
    t.thirdPartyCode = bench::code("C", i, 7);
    // Names in another order than the local ids.
    t.name = "Party " + bench::code("", static_cast<int>(pick(i, kThirdParties)), 6);
    t.email = "Mail" + std::to_string(i) + "@Firm.BE";
    t.addrCity = kThirdPartyCities[i % 10];
    t.isCustomer = i % 4 != 0;
    t.isSupplier = i % 4 == 0;
    t.externalIntId = 500'000 + i;
    t.sysUId = "tp-" + t.thirdPartyId;
    return t;
}

Contact contactOfParty(int i) {
    Contact c;
    c.contactId = bench::code("P", i, 8);
    c.thirdPartyId = bench::code("TP", i, 8);
    c.name = "Person " + std::to_string(i);
    c.externalIntId = 900'000 + i;
    c.sysUId = "ct-" + c.contactId;
    return c;
}

void prepareThirdParties() {
    static bool done = false;
    if (done) return;
    done = true;
    // The folder of the codes, opened again at no cost when they were filled first; without
    // them when only this block runs (--benchmark_filter).
    openOnce();
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        for (int at = 0; at < kThirdParties; at += kPage) {
            std::vector<ThirdParty> parties;
            std::vector<Contact> contacts;
            for (int i = at; i < at + kPage && i < kThirdParties; ++i) {
                parties.push_back(thirdPartyOf(i));
                contacts.push_back(contactOfParty(i));
            }
            bench::check(ThirdPartyLDAO::justSaveAllSync(parties), "third parties");
            bench::check(ContactLDAO::justSaveAllSync(contacts), "contacts");
        }
    }
}

template <typename Lookup>
void thirdPartyLookup(benchmark::State& state, Lookup lookup) {
    prepareThirdParties();
    useEngine(state);
    int64_t n = 0;
    PiecesOfWork pieces(state);
    for (auto _ : state) {
        pieces.next();
        const Result<std::optional<ThirdParty>> t = lookup(static_cast<int>(pick(n++, kThirdParties)));
        if (!t.ok() || !t.value()) state.SkipWithError("a third party was not found");
        benchmark::DoNotOptimize(t);
    }
}
void BM_ThirdPartyByCode(benchmark::State& state) {
    thirdPartyLookup(state, [](int i) { return ThirdPartyLDAO::getByThirdPartyCode(bench::code("C", i, 7)); });
}
void BM_ThirdPartyByEmailOtherCase(benchmark::State& state) {
    thirdPartyLookup(state, [](int i) { return ThirdPartyLDAO::getByEmail("mail" + std::to_string(i) + "@firm.be"); });
}
void BM_ThirdPartyByServerId(benchmark::State& state) {
    thirdPartyLookup(state, [](int i) { return ThirdPartyLDAO::getByExternalIdSync(500'000 + i); });
}
BENCHMARK(BM_ThirdPartyByCode)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ThirdPartyByEmailOtherCase)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ThirdPartyByServerId)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void customerPage(benchmark::State& state, const std::string& search) {
    prepareThirdParties();
    useEngine(state);
    for (auto _ : state) {
        const Result<std::vector<ThirdParty>> page =
            ThirdPartyLDAO::getList(ThirdPartyType::customer, {.count = 20, .filter = search});
        if (!page.ok() || page->size() != 20) state.SkipWithError("the page is not full");
        benchmark::DoNotOptimize(page);
    }
}
void BM_CustomerListFirstPage(benchmark::State& state) { customerPage(state, ""); }
void BM_CustomerListSearchReload(benchmark::State& state) { customerPage(state, "hasselt"); }
BENCHMARK(BM_CustomerListFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_CustomerListSearchReload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

void BM_ContactImportMatch(benchmark::State& state) {
    prepareThirdParties();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const int i = static_cast<int>(pick(n++, kThirdParties));
        const Result<std::optional<Contact>> c = ContactLDAO::getLocalObject(contactOfParty(i));
        if (!c.ok() || !c.value()) state.SkipWithError("a contact was not matched");
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_ContactImportMatch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// --- Custom fields, analytic codes and statuses: their key lookups on both engines ---

const int kCustomFields = bench::sized(100'000, 1'000);
const int kAnalytics = bench::sized(100'000, 1'000);
const int kStatuses = bench::sized(1'000, 100);

// Both engines filled once with the same custom fields (100 per server table), analytic codes of
// one level (each under one of 100 parents; the level a child of the previous one) and statuses.
void prepareCodeTables() {
    static bool done = false;
    if (done) return;
    done = true;
    openOnce();
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        for (int at = 0; at < kCustomFields; at += kPage) {
            std::vector<CustomField> page;
            for (int i = at; i < at + kPage && i < kCustomFields; ++i) {
                CustomField f;
                f.apiTableId = bench::code("T", i / 100, 5);
                f.apiFieldName = bench::code("F", i % 100, 3);
                f.sysUId = "uid-" + f.apiTableId + f.apiFieldName;
                page.push_back(std::move(f));
            }
            bench::check(CustomFieldLDAO::justSaveAllSync(page), "custom fields");
        }
        AnalyticsStructure level;
        level.entity = "A";
        level.level = "2";
        level.isChildOfPreviousLevel = true;
        level.sysUId = "uid-level-2";
        bench::check(AnalyticsStructureLDAO::justSaveSync(level), "analytic level");
        for (int at = 0; at < kAnalytics; at += kPage) {
            std::vector<Analytics> page;
            for (int i = at; i < at + kPage && i < kAnalytics; ++i) {
                Analytics a;
                a.entity = "A";
                a.level = "2";
                a.analyticsId = bench::code("A", i, 6);
                a.parentId = bench::code("P", i % 100, 3);
                a.names = {"Code " + std::to_string(i)};
                a.sysUId = "uid-" + a.analyticsId;
                page.push_back(std::move(a));
            }
            bench::check(AnalyticsLDAO::justSaveAllSync(page), "analytic codes");
        }
        std::vector<Status> statuses;
        for (int i = 0; i < kStatuses; ++i) {
            Status st;
            st.entity = "D";
            st.journalType = bench::code("J", i / 10, 2);
            st.status = bench::code("S", i % 10, 2);
            st.displayOrder = i % 10;
            st.sysUId = "uid-status-" + std::to_string(i);
            statuses.push_back(std::move(st));
        }
        bench::check(StatusLDAO::justSaveAllSync(statuses), "statuses");
    }
}

void BM_CustomFieldByNames(benchmark::State& state) {
    prepareCodeTables();
    useEngine(state);
    int64_t n = 0;
    PiecesOfWork pieces(state);
    for (auto _ : state) {
        pieces.next();
        const int i = static_cast<int>(pick(n++, kCustomFields));
        const Result<std::optional<CustomField>> f = CustomFieldLDAO::getByApiTableIdApiFieldNameSync(
            bench::code("T", i / 100, 5), bench::code("F", i % 100, 3));
        if (!f.ok() || !f.value()) state.SkipWithError("a custom field was not found");
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(BM_CustomFieldByNames)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// The duplicate test of a new code: its level read, then the same key under its parent.
void BM_AnalyticsSameKey(benchmark::State& state) {
    prepareCodeTables();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const int i = static_cast<int>(pick(n++, kAnalytics));
        Analytics a;
        a.entity = "A";
        a.level = "2";
        a.analyticsId = bench::code("A", i, 6);
        a.parentId = bench::code("P", i % 100, 3);
        const Result<std::optional<Analytics>> same = AnalyticsLDAO::getSameKeyObject(a);
        if (!same.ok() || !same.value()) state.SkipWithError("the code was not found");
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK(BM_AnalyticsSameKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// A page of 50 codes of the level by code, as the code screen asks it.
void BM_AnalyticsLevelPage(benchmark::State& state) {
    prepareCodeTables();
    useEngine(state);
    for (auto _ : state) {
        const Result<std::vector<Analytics>> page = AnalyticsLDAO::getList("A", "2", {.count = 50});
        if (!page.ok() || page->size() != 50) state.SkipWithError("the page is not full");
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_AnalyticsLevelPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void BM_StatusByKey(benchmark::State& state) {
    prepareCodeTables();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const int i = static_cast<int>(pick(n++, kStatuses));
        const Result<std::optional<Status>> st = StatusLDAO::getByEntityJournalTypeStatusSync(
            "D", bench::code("J", i / 10, 2), bench::code("S", i % 10, 2));
        if (!st.ok() || !st.value()) state.SkipWithError("a status was not found");
        benchmark::DoNotOptimize(st);
    }
}
BENCHMARK(BM_StatusByKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// --- The administration log: an entry with its repeat count ---

const int kLogEntries = bench::sized(10'000, 200);
constexpr int kLogRepeated = 100;

AdminLog logEntry(const std::string& message) {
    AdminLog a;
    a.level = 5;
    a.message = message;
    a.source = "C";
    a.count = 1;
    a.created = DateTime::now();
    a.modified = a.created;
    return a;
}

// Both engines' logs hold kLogEntries entries of today, kLogRepeated of them the messages that
// come again.
void prepareLog() {
    openOnce();
    static bool done = false;
    if (done) return;
    done = true;
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        AdminLogLDAO::clearCache();
        for (int i = 0; i < kLogEntries; ++i)
            bench::check(AdminLogLDAO::saveOrUpdateCountSync(logEntry("ERR:event " + std::to_string(i))), "log entry");
    }
}

// A line logged again: its entry found among the day's entries and its count raised, in one write
// transaction (the path of every log line that reaches the administration log).
void BM_AdminLogRepeatCount(benchmark::State& state) {
    prepareLog();
    useEngine(state);
    AdminLogLDAO::clearCache();
    int64_t n = 0;
    for (auto _ : state) {
        const std::string message = "ERR:event " + std::to_string(pick(n++, kLogRepeated) * (kLogEntries / kLogRepeated));
        const std::string e = AdminLogLDAO::saveOrUpdateCountSync(logEntry(message));
        if (!e.empty()) state.SkipWithError(e.c_str());
    }
}
BENCHMARK(BM_AdminLogRepeatCount)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// --- Discounts and order-to-supplier lines ---
// 1,000 discounts on one criterion (the family): 999 on families no item has and a last one for
// every row, so that each priced row is judged against all of them, in a sale journal; 100,000
// lines of the order-to-supplier proposal, one in two to order, one in ten with the analytics
// code "A7" (the others "A70"). Both engines hold the same records.

const int kDiscountRules = bench::sized(1'000, 50);
const int kOrderLines = bench::sized(100'000, 2'000);

void prepareDiscountsAndLines() {
    static bool done = false;
    if (done) return;
    done = true;
    prepare();
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        bench::check(Use::saveSync("DISCOUNT_CRIT", true), "option DISCOUNT_CRIT");
        bench::check(Count::saveSync("CRIT_DISC", 1), "criteria count");
        bench::check(Settings::save("DISCOUNT_FIELD_1", "art.family"), "criterion 1");
        Journal journal;
        journal.journalId = "VF";
        journal.type = "CI";
        journal.isVatIncluded = true;
        journal.sysUId = "uid-journal-VF";
        bench::check(JournalLDAO::justSaveSync(journal), "journal");
        std::vector<Discount> discounts;
        for (int i = 0; i < kDiscountRules; ++i) {
            Discount d;
            d.discountId = bench::code("DI", i, 6);
            d.sysUId = "uid-" + d.discountId;
            const bool last = i == kDiscountRules - 1;
            d.type = last ? 0 : i % 3;
            d.evaluationOrder = i + 1;
            d.fieldValues = {last ? "" : bench::code("NOFAM", i, 6)};
            d.fieldValueMaxs = {""};
            d.discountPc = 5;
            d.dateFrom = DateTime::local(2020, 1, 1);
            d.dateTo = DateTime::local(2099, 12, 31);
            discounts.push_back(std::move(d));
        }
        bench::check(DiscountLDAO::justSaveAllSync(discounts), "discounts");
        for (int at = 0; at < kOrderLines; at += kPage) {
            std::vector<ItemOrder> lines;
            for (int i = at; i < at + kPage && i < kOrderLines; ++i) {
                ItemOrder l(i + 1, bench::code("IT", i, 6), "", "W1");
                l.isRowToOrder = true;
                l.toOrderQty = i % 2 ? 0 : 3;
                l.familyCode = bench::code("FAM", i % 50, 3);
                l.supplierThirdPartyId = bench::code("SUP", i % 100, 3);
                l.analyticsIds = {i % 10 ? "A70" : "A7", "B1"};
                l.stockMin = 5;
                lines.push_back(std::move(l));
            }
            bench::check(ItemOrderLDAO::saveListSync(lines, std::nullopt), "order lines");
        }
    }
}

// The discount of one row among the 1,000 rules (the row's item in memory, its journal read).
void BM_DiscountOfARow(benchmark::State& state) {
    prepareDiscountsAndLines();
    useEngine(state);
    DiscountLDAO::clearCache();
    Doc doc;
    doc.journalId = "VF";
    doc.date = DateTime::local(2024, 6, 1, 10);
    Item item;
    item.itemId = "IT000001";
    item.familyCode = "FAM001";
    for (auto _ : state) {
        const Result<DiscountPrice> price = DiscountLDAO::getDiscountPrice(doc, DocRow{}, &item);
        if (!price.ok() || price->discountPc != 5) state.SkipWithError("the last rule did not apply");
        benchmark::DoNotOptimize(price);
    }
}
BENCHMARK(BM_DiscountOfARow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// The first page of 20 of the order proposal: the lines to order, and those of one analytics code.
void orderPage(benchmark::State& state, const ItemOrderQuery& query) {
    prepareDiscountsAndLines();
    useEngine(state);
    for (auto _ : state) {
        const Result<std::vector<ItemOrder>> page = ItemOrderLDAO::getListOrderToSupplier(query);
        if (!page.ok() || page->size() != 20) state.SkipWithError("the page is not full");
        benchmark::DoNotOptimize(page);
    }
}
void BM_OrderProposalFirstPage(benchmark::State& state) { orderPage(state, {.onlyToOrder = true, .count = 20}); }
void BM_OrderProposalAnalyticsPage(benchmark::State& state) {
    orderPage(state, {.analyticsIds = {"A7"}, .onlyToOrder = true, .count = 20});
}
BENCHMARK(BM_OrderProposalFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_OrderProposalAnalyticsPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

// --- Document rows (DocRowLDAO) ---
// 1,000,000 rows of 100,000 documents (10 each), and one document of 1,000 rows, on both
// engines. Its rows read in order (getListOfDocSync), a row added to it with the totals a save of
// its head reads (getRowTotalsOfDoc), and its 1,000 rows saved in one transaction with those
// totals and the rows out of place (what a document save writes and reads of its rows).

const int kRowDocs = bench::sized(100'000, 500);
constexpr int kRowsPerDoc = 10;
constexpr int kBigDocRows = 1'000;

DocRow benchRow(int64_t docId, int64_t rowOrder, int i) {
    DocRow r;
    r.doc_id = docId;
    r.rowOrder = rowOrder;
    r.docRowId = bench::code("DR", i, 8);
    r.sysUId = "uid-" + r.docRowId;
    r.journalId = "VF";
    r.journalType = "CI";
    r.number = docId;
    r.date = DateTime::local(2024, 1 + static_cast<int>(docId % 12), 1 + static_cast<int>(docId % 28), 10);
    r.itemId = bench::code("IT", i % 5'000, 6);
    r.name = "Row " + std::to_string(i);
    r.qty = 1 + i % 3;
    r.unitPrice = 2.5;
    r.amount = r.qty * r.unitPrice;
    r.vatCode = i % 2 == 0 ? "21" : "6";
    r.vatPc = i % 2 == 0 ? 21 : 6;
    r.amountVatIncluded = r.amount * (1 + r.vatPc / 100);
    r.warehouseCode = "A";
    return r;
}

Doc bigDoc() {
    Doc doc;
    doc.id = kRowDocs + 1;
    doc.journalId = "VF";
    doc.journalType = "CI";
    doc.number = doc.id;
    doc.date = DateTime::local(2024, 6, 1, 10);
    return doc;
}

void prepareRows() {
    static bool done = false;
    if (done) return;
    done = true;
    prepare();
    const int total = kRowDocs * kRowsPerDoc;
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        bench::check(Use::save("SIZE", false), "option SIZE");
        for (int at = 0; at < total; at += kPage * 10) {
            std::vector<DocRow> page;
            for (int i = at; i < at + kPage * 10 && i < total; ++i)
                page.push_back(benchRow(1 + i / kRowsPerDoc, 1 + i % kRowsPerDoc, i));
            bench::check(DocRowLDAO::justSaveAllSync(page), "document rows");
        }
        const Doc doc = bigDoc();
        std::vector<DocRow> rows;
        for (int i = 0; i < kBigDocRows; ++i) {
            DocRow r = benchRow(doc.id, i + 1, total + i);
            r.date = doc.date;
            rows.push_back(std::move(r));
        }
        bench::check(DocRowLDAO::justSaveAllSync(rows), "the rows of the big document");
    }
}

void BM_RowsOfADocument(benchmark::State& state) {
    prepareRows();
    useEngine(state);
    const Doc doc = bigDoc();
    for (auto _ : state) {
        const Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDocSync(doc);
        if (!rows.ok() || rows->size() != kBigDocRows) state.SkipWithError("the document's rows are not whole");
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_RowsOfADocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

void BM_AddARowToADocument(benchmark::State& state) {
    prepareRows();
    useEngine(state);
    const Doc doc = bigDoc();
    std::vector<int64_t> added;
    for (auto _ : state) {
        Result<DocRow> row = DocRowLDAO::newWithDoc(doc);
        if (!row.ok()) {
            state.SkipWithError(row.error().c_str());
            break;
        }
        row->itemId = "IT000001";
        row->qty = 1;
        row->date = doc.date;
        row->journalType = doc.journalType;
        if (std::string e = DocRowLDAO::justSaveSync(row.value()); !e.empty()) state.SkipWithError(e.c_str());
        const Result<DocRowSDAO::RowTotals> totals = DocRowLDAO::getRowTotalsOfDoc(doc);
        if (!totals.ok()) state.SkipWithError(totals.error().c_str());
        added.push_back(row->id);
    }
    // The document back to its 1,000 rows.
    for (const int64_t id : added) DocRowLDAO::deleteSync(id);
}
BENCHMARK(BM_AddARowToADocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

void BM_SaveTheRowsOfADocument(benchmark::State& state) {
    prepareRows();
    useEngine(state);
    const Doc doc = bigDoc();
    Result<std::vector<DocRow>> read = DocRowLDAO::getListOfDocSync(doc);
    if (!read.ok() || read->size() != kBigDocRows) {
        state.SkipWithError("the document's rows are not whole");
        return;
    }
    std::vector<DocRow> rows = std::move(read).value();
    int64_t n = 0;
    for (auto _ : state) {
        for (DocRow& r : rows) r.qty = 1 + (n + r.rowOrder) % 3;
        ++n;
        if (std::string e = DocRowLDAO::justSaveAllSync(rows); !e.empty()) state.SkipWithError(e.c_str());
        const Result<DocRowSDAO::RowTotals> totals = DocRowLDAO::getRowTotalsOfDoc(doc);
        if (!totals.ok() || !totals->inPlace) state.SkipWithError("the totals were not read");
    }
}
BENCHMARK(BM_SaveTheRowsOfADocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

// --- Payments: a document's payment lines and a loyalty card's entries ---
// kPayLines payment lines of kPayLines / kLinesPerDoc documents, and kLoyaltyEntries loyalty
// entries of kLoyaltyCustomers customers (one entry in two still open), on both engines; a
// document's lines (DocPaymentLDAO::getListByDocSync, as a document loads them) and a customer's
// open entries (LoyaltyLDAO::getOpenOfThirdPartyId, as the third party's preview reads them).

const int kPayLines = bench::sized(100'000, 2'000);
constexpr int kLinesPerDoc = 4;
const int kLoyaltyEntries = bench::sized(100'000, 2'000);
const int kLoyaltyCustomers = bench::sized(1'000, 20);

std::string loyaltyCustomer(int i) { return bench::code("CUST", i, 5); }

void preparePayments() {
    static bool done = false;
    if (done) return;
    done = true;
    prepare();
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        for (int at = 0; at < kPayLines; at += kPage) {
            std::vector<DocPayment> page;
            for (int i = at; i < at + kPage && i < kPayLines; ++i) {
                DocPayment line;
                line.docPaymentId = bench::code("DP", i, 8);
                line.sysUId = "uid-" + line.docPaymentId;
                line.doc_id = i / kLinesPerDoc + 1;
                line.journalId = "TK";
                line.number = static_cast<int64_t>(i / kLinesPerDoc + 1);
                line.paymentModeCode = i % kLinesPerDoc ? "CARD" : "CASH";
                line.amount = 10 + i % 7;
                line.deleted = i % kLinesPerDoc == kLinesPerDoc - 1;  // one line in four given up
                page.push_back(std::move(line));
            }
            bench::check(DocPaymentLDAO::justSaveAllSync(page), "payment lines");
        }
        for (int at = 0; at < kLoyaltyEntries; at += kPage) {
            std::vector<Loyalty> page;
            for (int i = at; i < at + kPage && i < kLoyaltyEntries; ++i) {
                Loyalty entry;
                entry.sysUId = "uid-" + bench::code("LY", i, 8);
                entry.journalId = "TK";
                entry.number = i + 1;
                entry.thirdPartyId = loyaltyCustomer(i % kLoyaltyCustomers);
                entry.isOpen = (i / kLoyaltyCustomers) % 2 == 0;
                entry.amount = 5 + i % 11;
                entry.date = DateTime::local(2025, 1 + i % 12, 1 + i % 28, 12);
                page.push_back(std::move(entry));
            }
            bench::check(LoyaltyLDAO::justSaveAllSync(page), "loyalty entries");
        }
    }
}

void BM_PaymentsOfADocument(benchmark::State& state) {
    preparePayments();
    useEngine(state);
    int64_t n = 0;
    const int docs = kPayLines / kLinesPerDoc;
    Doc doc;
    for (auto _ : state) {
        doc.id = pick(n++, docs) + 1;
        const Result<std::vector<DocPayment>> lines = DocPaymentLDAO::getListByDocSync(doc);
        if (!lines.ok() || lines->size() != kLinesPerDoc - 1) state.SkipWithError("a document lacks its lines");
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_PaymentsOfADocument)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void BM_LoyaltyEntriesOfACustomer(benchmark::State& state) {
    preparePayments();
    useEngine(state);
    int64_t n = 0;
    const size_t open = static_cast<size_t>((kLoyaltyEntries / kLoyaltyCustomers + 1) / 2);
    for (auto _ : state) {
        const std::string customer = loyaltyCustomer(static_cast<int>(pick(n++, kLoyaltyCustomers)));
        const Result<std::vector<Loyalty>> entries = LoyaltyLDAO::getOpenOfThirdPartyId(customer);
        if (!entries.ok() || entries->size() != open) state.SkipWithError("a customer lacks open entries");
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_LoyaltyEntriesOfACustomer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// --- Document lists and the cash drawer ---
// 100,000 document heads, one every 5 minutes, in four journals (deliveries at the till, orders,
// invoices, credit notes); one in ten for "Dupont"; a drawer opened every 100 documents and closed
// 90 later. The invoices and credit notes of the last 1,000 documents are still to send over
// Peppol, from the start date on (the older ones were sent). The first page of 20 of the
// all-journals list, the same page searched for "dupont", the dashboard's count of the documents
// to send, and whether the drawer is open, through DocListLDAO and CashDrawerLDAO.

const int kDocHeads = bench::sized(100'000, 2'000);
const DateTime kDocFirstDate = DateTime::local(2024, 1, 1, 8, 0);

Doc docHeadOf(int i) {
    static const char* const journals[][2] = {{"TILL", "CD"}, {"ORD", "CO"}, {"VF", "CI"}, {"NC", "CC"}};
    Doc d;
    d.docId = bench::code("DH", i, 8);
    d.journalId = journals[i % 4][0];
    d.journalType = journals[i % 4][1];
    d.number = i / 4 + 1;
    d.date = kDocFirstDate.addSeconds(int64_t{300} * i);
    d.thirdPartyId = bench::code("TP", i % 5'000, 8);
    d.thirdPartyCode = bench::code("C", i % 5'000, 7);
    d.thirdPartyName = i % 10 == 3 ? "Dupont " + std::to_string(i % 97) : "Customer " + std::to_string(i % 5'000);
    d.yourReference = "REF " + std::to_string(i);
    if (i % 100 == 0) d.posOperation = "FC";
    if (i % 100 == 90) d.posOperation = "CL";
    const bool peppol = d.journalType == "CI" || d.journalType == "CC";
    d.isToSendToPeppol = peppol;
    d.peppolTechnicalStatus = peppol && i < kDocHeads - 1'000 ? 3 : 0;
    d.sysUId = "dh-" + d.docId;
    return d;
}

void prepareDocHeads() {
    static bool done = false;
    if (done) return;
    done = true;
    openOnce();
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        bench::check(FolderHooks::saveSettingIsolate("COMPANY_PEPPOL_START_DATE",
                                                     DynValue(*docHeadOf(kDocHeads - 1'000).date)),
                     "the Peppol start date");
        for (int at = 0; at < kDocHeads; at += kPage) {
            std::vector<Doc> docs;
            for (int i = at; i < at + kPage && i < kDocHeads; ++i) docs.push_back(docHeadOf(i));
            bench::check(DocLDAO::justSaveAllSync(docs), "document heads");
        }
    }
}

void docListPage(benchmark::State& state, const std::string& search) {
    prepareDocHeads();
    useEngine(state);
    for (auto _ : state) {
        const Result<std::vector<Doc>> page = DocListLDAO::getDocuments(20, 0, std::nullopt, search);
        if (!page.ok() || page->size() != 20) state.SkipWithError("the page is not full");
        benchmark::DoNotOptimize(page);
    }
}
void BM_DocListFirstPage(benchmark::State& state) { docListPage(state, ""); }
void BM_DocListSearch(benchmark::State& state) { docListPage(state, "dupont"); }
BENCHMARK(BM_DocListFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_DocListSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

void BM_PeppolToSendCount(benchmark::State& state) {
    prepareDocHeads();
    useEngine(state);
    for (auto _ : state) {
        const Result<int64_t> count = DocListLDAO::countDocToSendOrRejectedByPeppol(false);
        if (!count.ok() || count.value() != 500) state.SkipWithError("the count is not 500");
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_PeppolToSendCount)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void BM_CashDrawerIsOpen(benchmark::State& state) {
    prepareDocHeads();
    useEngine(state);
    for (auto _ : state) {
        const Result<bool> open = CashDrawerLDAO::cashDrawerIsOpen();
        if (!open.ok() || open.value()) state.SkipWithError("the drawer is open");
        benchmark::DoNotOptimize(open);
    }
}
BENCHMARK(BM_CashDrawerIsOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// --- Document heads: 100,000 heads in four journals, the same on both engines ---
// A head by its key (docId), by journal and number and by server id, each a
// different head at each call (the journal-and-number cache of the data access keeps only the
// last one). Other blocks may add rows to these heads: head i is headOf(i).

const int kHeads = bench::sized(100'000, 2'000);
const char* const kDocHeadJournals[] = {"HA", "HB", "HC", "HD"};

Doc headOf(int i) {
    Doc d;
    d.docId = bench::code("HH", i, 8);
    d.journalId = kDocHeadJournals[i % 4];
    d.journalType = "CI";
    d.number = i / 4 + 1;
    d.date = DateTime::local(2020, 1, 1).addSeconds(static_cast<int64_t>(pick(i, kHeads)) * 600);
    d.thirdPartyId = bench::code("TP", i % 1000, 8);
    d.thirdPartyName = "Party " + std::to_string(i % 1000);
    d.totalVatCodes = {"21"};
    d.totalVatPcs = {21};
    d.totalBaseAmounts = {100};
    d.totalVatAmounts = {21};
    d.amountToPay = 121;
    d.externalIntId = 3'000'000 + i;
    d.sysUId = "hh-" + d.docId;
    return d;
}

void prepareHeads() {
    static bool done = false;
    if (done) return;
    done = true;
    openOnce();
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        for (int at = 0; at < kHeads; at += kPage) {
            std::vector<Doc> heads;
            for (int i = at; i < at + kPage && i < kHeads; ++i) heads.push_back(headOf(i));
            bench::check(DocLDAO::justSaveAllSync(heads), "document heads");
        }
    }
}

template <typename Lookup>
void docHeadLookup(benchmark::State& state, Lookup lookup) {
    prepareHeads();
    useEngine(state);
    int64_t n = 0;
    PiecesOfWork pieces(state);
    for (auto _ : state) {
        pieces.next();
        const int i = static_cast<int>(pick(n++, kHeads));
        const Result<std::optional<Doc>> d = lookup(i);
        if (!d.ok() || !d.value() || d.value()->docId != bench::code("HH", i, 8))
            state.SkipWithError("a head was not found");
        benchmark::DoNotOptimize(d);
    }
}
void BM_DocHeadByDocId(benchmark::State& state) {
    docHeadLookup(state, [](int i) { return DocLDAO::getByDocIdSync(bench::code("HH", i, 8)); });
}
void BM_DocHeadByJournalNumber(benchmark::State& state) {
    docHeadLookup(state, [](int i) { return DocLDAO::getByJournalIdNumberSync(kDocHeadJournals[i % 4], i / 4 + 1); });
}
void BM_DocHeadByServerId(benchmark::State& state) {
    docHeadLookup(state, [](int i) { return DocLDAO::getByExternalIdSync(3'000'000 + i); });
}
// Each engine's store alone, without the data access above it (the log line of each lookup, the
// choice of the engine and the guard of the read): /0 the SQLite store, /1 the object store, each
// made once, as the data access keeps its thread's SQLite store. What a lookup costs above its
// store is the same work on both engines.
template <typename Lookup>
void docHeadStoreLookup(benchmark::State& state, Lookup lookup) {
    prepareHeads();
    const DocSDAO sqliteStore;
    const DocIDAO objectStore;
    docHeadLookup(state, [&, onSqlite = state.range(0) == 0](int i) {
        return onSqlite ? lookup(sqliteStore, i) : lookup(objectStore, i);
    });
}
void BM_DocHeadStoreByDocId(benchmark::State& state) {
    docHeadStoreLookup(state, [](const auto& store, int i) { return store.getByKeySync(bench::code("HH", i, 8)); });
}
void BM_DocHeadStoreByJournalNumber(benchmark::State& state) {
    docHeadStoreLookup(state, [](const auto& store, int i) {
        return store.getByJournalIdNumberSync(kDocHeadJournals[i % 4], i / 4 + 1);
    });
}
void BM_DocHeadStoreByServerId(benchmark::State& state) {
    docHeadStoreLookup(state, [](const auto& store, int i) { return store.getByExternalIdSync(3'000'000 + i); });
}
BENCHMARK(BM_DocHeadStoreByDocId)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_DocHeadStoreByJournalNumber)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_DocHeadStoreByServerId)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_DocHeadByDocId)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_DocHeadByJournalNumber)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_DocHeadByServerId)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// --- SQLite's own floor under the key lookups and lists above ---
// The same statement as the store's, prepared once on a connection of its own to the folder's main
// file, with the store's cache size: each iteration binds the key, steps to the row (a list's to
// each of its rows) and touches every column where SQLite holds it (no record filled), then
// resets. What a lookup costs above this is the data access's. With range 1 the file is also
// mapped into memory (PRAGMA mmap_size), which the store does not do: a disk that fails a read
// would then end the program with a signal instead of answering the read's error. With range 2
// all the lookups run in one read transaction, which the store does not hold either: each
// statement otherwise begins a read transaction and ends it (the write-ahead log's read lock taken
// and given back, two system calls, and the log's header read again), and a connection that kept
// one open would not see the other connections' commits, nor let a checkpoint pass its snapshot.
// That range shows what the read transaction costs each lookup.
fs::path sqliteMainFile();

// rowsWanted: the rows the lookup reads (0: all that the statement gives, at least one).
template <typename Bind>
void rawLookup(benchmark::State& state, const char* sql, Bind bind, int rowsWanted = 1) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(sqliteMainFile().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        state.SkipWithError("the main file cannot be opened");
        sqlite3_close(db);
        return;
    }
    const std::string pragmas = std::string("PRAGMA cache_size = -32768;") +
                                (state.range(0) == 1 ? "PRAGMA mmap_size = 4294967296;" : "") +
                                (state.range(0) == 2 ? "BEGIN;" : "");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    state.SetLabel(state.range(0) == 1   ? "mapped"
                   : state.range(0) == 2 ? "one read transaction"
                                         : "as the store reads");
    for (auto _ : state) {
        bind(st);
        int rows = 0;
        int64_t touched = 0;
        // A lookup of one record stops at its row, as the store's does; a list reads them all.
        for (int rc = sqlite3_step(st); rc == SQLITE_ROW; rc = rowsWanted == 1 ? SQLITE_DONE : sqlite3_step(st)) {
            ++rows;
            for (int c = 0, columns = sqlite3_column_count(st); c < columns; ++c) {
                switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER: touched += sqlite3_column_int64(st, c); break;
                    case SQLITE_FLOAT: touched += static_cast<int64_t>(sqlite3_column_double(st, c)); break;
                    case SQLITE_NULL: break;
                    default:
                        benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                        touched += sqlite3_column_bytes(st, c);
                }
            }
        }
        if (rows == 0 || (rowsWanted > 0 && rows != rowsWanted)) {
            state.SkipWithError("the rows are not those of the lookup");
            break;
        }
        benchmark::DoNotOptimize(touched);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (state.range(0) == 2) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Each lookup's key of the n-th iteration, as its benchmark above draws it.
template <typename Key>
auto textKey(Key key) {
    return [key, n = int64_t{0}](sqlite3_stmt* st) mutable {
        const std::string k = key(n++);
        sqlite3_bind_text(st, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    };
}

void BM_RawItemByItemId(benchmark::State& state) {
    prepareItems();
    rawLookup(state, "SELECT * FROM [Item] WHERE [itemId] = ? AND [deleted] = 0 LIMIT 1",
              textKey([](int64_t n) { return itemCode(static_cast<int>(n % kItems)); }));
}
void BM_RawThirdPartyByCode(benchmark::State& state) {
    prepareThirdParties();
    rawLookup(state, "SELECT * FROM [ThirdParty] WHERE [thirdPartyCode] = ? AND [deleted] = 0 LIMIT 1",
              textKey([](int64_t n) { return bench::code("C", static_cast<int>(pick(n, kThirdParties)), 7); }));
}
void BM_RawThirdPartyByEmailOtherCase(benchmark::State& state) {
    prepareThirdParties();
    rawLookup(state,
              "SELECT * FROM [ThirdParty] WHERE [email] = ? COLLATE NOCASE AND [deleted] = 0 ORDER BY [id] ASC "
              "LIMIT 1",
              textKey([](int64_t n) { return "mail" + std::to_string(pick(n, kThirdParties)) + "@firm.be"; }));
}
void BM_RawLookupByKey(benchmark::State& state) {
    prepare();
    rawLookup(state,
              "SELECT * FROM [LookupCode] WHERE [lookupTableId] = ? AND [code] = ? AND [deleted] = 0 LIMIT 1",
              [n = int64_t{0}](sqlite3_stmt* st) mutable {
                  const std::string code = bench::code("C", static_cast<int>(pick(n++, kCodes)), 7);
                  sqlite3_bind_int64(st, 1, kCodesTable);
                  sqlite3_bind_text(st, 2, code.data(), static_cast<int>(code.size()), SQLITE_TRANSIENT);
              });
}
void BM_RawDocHeadByDocId(benchmark::State& state) {
    prepareHeads();
    rawLookup(state, "SELECT * FROM [Doc] WHERE [docId] = ? AND [deleted] = 0 LIMIT 1",
              textKey([](int64_t n) { return bench::code("HH", static_cast<int>(pick(n, kHeads)), 8); }));
}
void BM_RawThirdPartyByServerId(benchmark::State& state) {
    prepareThirdParties();
    rawLookup(state, "SELECT * FROM [ThirdParty] WHERE [externalIntId] = ? LIMIT 1",
              [n = int64_t{0}](sqlite3_stmt* st) mutable {
                  sqlite3_bind_int64(st, 1, 500'000 + pick(n++, kThirdParties));
              });
}
void BM_RawLookupByServerId(benchmark::State& state) {
    prepare();
    rawLookup(state, "SELECT * FROM [LookupCode] WHERE [externalIntId] = ? LIMIT 1",
              [n = int64_t{0}](sqlite3_stmt* st) mutable {
                  sqlite3_bind_int64(st, 1, kCodesTable * 10'000'000 + pick(n++, kCodes) + 1);
              });
}
void BM_RawLookupBySysUId(benchmark::State& state) {
    prepare();
    rawLookup(state, "SELECT * FROM [LookupCode] WHERE [sysUId] = ? LIMIT 1", textKey([](int64_t n) {
                  return "uid-" + bench::code("LC", static_cast<int>(kCodesTable) * 10'000'000 +
                                                        static_cast<int>(pick(n, kCodes)), 9);
              }));
}
void BM_RawBarcodeScan(benchmark::State& state) {
    prepareBarcodesAndColors();
    rawLookup(state, "SELECT * FROM [Barcode] WHERE [barcode] = ? AND [deleted] = 0 ORDER BY [id] ASC LIMIT 1",
              textKey([](int64_t n) { return bench::code("54", static_cast<int>(pick(n, kBarcodes)), 11); }));
}
void BM_RawCustomFieldByNames(benchmark::State& state) {
    prepareCodeTables();
    rawLookup(
        state, "SELECT * FROM [CustomField] WHERE [apiTableId] = ? AND [apiFieldName] = ? AND [deleted] = 0",
        [n = int64_t{0}](sqlite3_stmt* st) mutable {
            const int i = static_cast<int>(pick(n++, kCustomFields));
            const std::string table = bench::code("T", i / 100, 5);
            const std::string field = bench::code("F", i % 100, 3);
            sqlite3_bind_text(st, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, field.data(), static_cast<int>(field.size()), SQLITE_TRANSIENT);
        },
        0);
}
void BM_RawAgentList(benchmark::State& state) {
    prepareAgentsAndAttachments();
    rawLookup(state,
              "SELECT [id], [agentCode], [name] FROM [AgentPos] WHERE [deleted] = 0 AND [agentCode] != '' ORDER BY "
              "[displayOrder] ASC, [agentCode] ASC, [id] ASC",
              [](sqlite3_stmt*) {}, kAgents - kAgents / 10);
}
void BM_RawDocHeadByJournalNumber(benchmark::State& state) {
    prepareHeads();
    rawLookup(state, "SELECT * FROM [Doc] WHERE [journalId] = ? AND [number] = ? AND [deleted] = ? LIMIT 1",
              [n = int64_t{0}](sqlite3_stmt* st) mutable {
                  const int i = static_cast<int>(pick(n++, kHeads));
                  sqlite3_bind_text(st, 1, kDocHeadJournals[i % 4], -1, SQLITE_STATIC);
                  sqlite3_bind_int64(st, 2, i / 4 + 1);
                  sqlite3_bind_int64(st, 3, 0);
              });
}
// The two lists read every row they give, as the store does.
void BM_RawColorsOfAGrid(benchmark::State& state) {
    prepareBarcodesAndColors();
    rawLookup(
        state, "SELECT * FROM [Color] WHERE [colorGridId] = ? AND [deleted] = ? ORDER BY [colorId] ASC, [id] ASC",
        [n = int64_t{0}](sqlite3_stmt* st) mutable {
            const std::string grid = bench::code("CG", static_cast<int>(pick(n++, kColorGrids)), 4);
            sqlite3_bind_text(st, 1, grid.data(), static_cast<int>(grid.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 2, 0);
        },
        kColorsPerGrid);
}
void BM_RawListFirstPage(benchmark::State& state) {
    prepare();
    rawLookup(state,
              "SELECT * FROM [LookupCode] WHERE [lookupTableId] = ? ORDER BY [lookupTableId] ASC, [code] ASC, "
              "[id] ASC LIMIT ?",
              [](sqlite3_stmt* st) {
                  sqlite3_bind_int64(st, 1, kCodesTable);
                  sqlite3_bind_int64(st, 2, 50);
              },
              50);
}
void BM_RawDocHeadByServerId(benchmark::State& state) {
    prepareHeads();
    rawLookup(state, "SELECT * FROM [Doc] WHERE [externalIntId] = ? LIMIT 1",
              [n = int64_t{0}](sqlite3_stmt* st) mutable { sqlite3_bind_int64(st, 1, 3'000'000 + pick(n++, kHeads)); });
}
BENCHMARK(BM_RawItemByItemId)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RawThirdPartyByCode)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RawThirdPartyByEmailOtherCase)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RawLookupByKey)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RawDocHeadByDocId)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RawThirdPartyByServerId)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RawLookupByServerId)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RawLookupBySysUId)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RawBarcodeScan)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RawCustomFieldByNames)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RawAgentList)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RawDocHeadByJournalNumber)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RawDocHeadByServerId)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RawColorsOfAGrid)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RawListFirstPage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);


// --- Backup and restore of the whole folder ---
// The folder as the blocks above left it (1,000,000 lookup codes and every other block's records,
// the same on both engines). The object database: DbTools::backup (its compacted copy, synced,
// then named) and DbTools::restore (the copy beside the database read back and checked, the swap,
// the reopening and the two settings). SQLite: its online backup of the folder's main database
// into a new file, and the backup copied back the same way into the main database, which the
// folder then opens again.

fs::path sqliteMainFile() { return FileTools::getDbDirSync(kFolder) / (std::string(kFolder) + ".db"); }
fs::path sqliteBackupFile(int n) { return FileTools::getDbBackupDirSync(kFolder) / ("sqlite-" + std::to_string(n) + ".db"); }

void clearBackups() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(FileTools::getDbBackupDirSync(kFolder))) fs::remove(e.path(), ec);
}

void sqliteBackupTo(const fs::path& target) {
    SQLite::Database source(sqliteMainFile().string(), SQLite::OPEN_READONLY);
    SQLite::Database copy(target.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    SQLite::Backup(copy, source).executeStep();
}

void BM_BackupWholeDatabase(benchmark::State& state) {
    prepare();
    useEngine(state);
    int n = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            sqliteBackupTo(sqliteBackupFile(++n));
        } else {
            const std::string error = DbTools::backup();
            if (!error.empty()) state.SkipWithError(error.c_str());
        }
        state.PauseTiming();
        for (const auto& e : fs::directory_iterator(FileTools::getDbBackupDirSync(kFolder)))
            bytes = static_cast<int64_t>(fs::file_size(e.path()));
        clearBackups();
        state.ResumeTiming();
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_BackupWholeDatabase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);

void BM_RestoreWholeDatabaseWithReopen(benchmark::State& state) {
    prepare();
    useEngine(state);
    clearBackups();
    fs::path backup;
    if (state.range(0) == 0) {
        backup = sqliteBackupFile(0);
        sqliteBackupTo(backup);
    } else {
        bench::check(DbTools::backup(), "backup");
        backup = fs::directory_iterator(FileTools::getDbBackupDirSync(kFolder))->path();
    }
    for (auto _ : state) {
        if (state.range(0) == 0) {
            {
                SQLite::Database source(backup.string(), SQLite::OPEN_READONLY);
                SQLite::Database main(sqliteMainFile().string(), SQLite::OPEN_READWRITE);
                SQLite::Backup(main, source).executeStep();
            }
            SqliteService::close();
            if (!SqliteService::open(kFolder)) state.SkipWithError(SqliteService::lastError.c_str());
        } else {
            const std::string error = DbTools::restore(backup.string());
            if (!error.empty()) state.SkipWithError(error.c_str());
        }
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(backup)) / 1e6;
    clearBackups();
}
BENCHMARK(BM_RestoreWholeDatabaseWithReopen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);

// --- The import of 100,000 items in pages of 500, and the folder's files and opening ---
// The imported items (codes "IMP..." that no other block reads) stay in the folder until the next
// run of the import, which takes them away first: each run stores the same items into the same
// folder, the items block's 100,000 items in it (made first, whatever order the runs come in).
// Kept from one run to the next, a repeated run (REPETITIONS) stored them again beside the
// earlier ones, into a table and a text index 100,000 rows larger each time.

const int kImportItems = bench::sized(100'000, 1'000);

std::string importedCode(const std::string& prefix, int i) { return bench::code(prefix.c_str(), i, 7); }

// The items an earlier run imported with that prefix, taken away for good.
void removeImported(const std::string& prefix) {
    if (SessionService::isSqlite()) {
        // The codes of the prefix lie between it and the prefix with its last letter the next one.
        std::string after = prefix;
        ++after.back();
        bench::check(SqliteService::tryExecuteSqlSync("DELETE FROM [Item] WHERE [itemId] >= ? AND [itemId] < ?",
                                                      {prefix, after}),
                     "the imported items taken away");
        return;
    }
    const ItemIDAO store;
    bench::check(UnitOfWork::run([&] {
                     for (int i = 0; i < kImportItems; ++i) {
                         const Result<int64_t> id = ItemLDAO::get_idFromItemIdSync(importedCode(prefix, i));
                         if (!id.ok()) return id.error();
                         if (id.value() > 0) store.deleteSync(id.value());
                     }
                     return std::string();
                 }),
                 "the imported items taken away");
}

void BM_ImportItemsInPagesOf500(benchmark::State& state) {
    prepareItems();
    useEngine(state);
    const std::string prefix = state.range(0) == 0 ? "IMPS" : "IMPO";
    removeImported(prefix);
    for (auto _ : state) {
        for (int at = 0; at < kImportItems; at += kPage) {
            state.PauseTiming();
            std::vector<Item> page;
            page.reserve(kPage);
            for (int i = at; i < at + kPage; ++i) {
                Item item;
                item.itemId = importedCode(prefix, i);
                item.names = {"Imported item " + std::to_string(i)};
                item.familyCode = "F" + std::to_string(i % 50);
                item.salePrice = 1 + i % 97;
                item.externalIntId = 50'000'000 + (state.range(0) == 0 ? 0 : kImportItems) + i;
                item.sysUId = "uid-" + item.itemId;
                page.push_back(std::move(item));
            }
            state.ResumeTiming();
            if (std::string e = ItemLDAO::justSaveAllSync(page); !e.empty()) {
                state.SkipWithError(e.c_str());
                return;
            }
        }
    }
    state.counters["items_per_s"] = benchmark::Counter(kImportItems, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportItemsInPagesOf500)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The folder's database closed and opened again (on the object database its environment with the
// catalogue of every collection), and the size of its file.
void BM_OpenTheFolderDatabase(benchmark::State& state) {
    prepare();
    useEngine(state);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            SqliteService::close();
            if (!SqliteService::open(kFolder)) state.SkipWithError(SqliteService::lastError.c_str());
        } else {
            SyncAndStoreService::close();
            SyncAndStoreService::open(kFolder);
        }
    }
    const fs::path file = state.range(0) == 0 ? sqliteMainFile() : SyncAndStoreService::get().file();
    state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
    if (state.range(0) == 1) state.counters["collections"] = static_cast<double>(companyCollections().size());
}
BENCHMARK(BM_OpenTheFolderDatabase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        SessionService::setSqlite(true);
        SyncAndStoreService::close();
    });
}
