// The delivery form of a customer order of 200 lines, each of an item sold in eight sizes with
// stock in every size (1,000 ordered, more in stock, so each size proposes its 1,000): the form built, one typed quantity checked (every quantity read back), and
// the delivery generated as the form runs it, a background job on a worker with its own session
// and connection. Run by hand:
//   build-<name>/bench/doc_deliver_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "logic/services/isolate_tools.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/third_party.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/doc/ui_gen_doc_deliver.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"
#include "support/inline_page.h"

using namespace neska;

namespace {

const int kLines = bench::sized(200, 10);
// Has to equal the number of sizes listed in the grid G8, since the stock and order rows get this
// many quantities each.
constexpr int kSizes = 8;
// One order for each generation, so that each delivers from an order not delivered before.
const int kOrders = bench::sized(5, 1);
constexpr const char* kFolder = "benchdocdeliver";

// Also tells prepare() whether the data is there: it is empty until the orders are stored. The
// position in it is the order in which BM_DeliverGenerate uses them up.
std::vector<std::int64_t> orderIds;

// forOrders names the journal whose orders this one delivers, and is empty for the order journal
// itself. Both journals use warehouse A, where prepare() puts the stock.
void journal(const char* id, const char* type, const char* forOrders) {
    Journal j;
    j.journalId = id;
    j.name = std::string("Journal ") + id;
    j.names = {j.name};
    j.type = type;
    j.warehouseCode = "A";
    j.journalIdOrder = forOrders;
    j.sysUId = std::string("uid-jnl-") + id;
    bench::check(JournalSDAO().justSaveSync(j), "journal");
}

void prepare() {
    // The folder is opened and filled once for the whole run, so what one benchmark changes in it
    // is seen by those after it.
    if (!orderIds.empty()) return;
    bench::openFolder(kFolder);
    bench::check(Use::save("SIZE", true), "the option SIZE");
    journal("ORD", "CO", "");
    journal("DLV", "CD", "ORD");
    SizeGrid grid;
    grid.sizeGridId = "G8";
    grid.sizes = {"XXS", "XS", "S", "M", "L", "XL", "XXL", "3XL"};
    grid.sysUId = "uid-grid-G8";
    bench::check(SizeGridSDAO().justSaveSync(grid), "size grid");
    ThirdParty customer;
    customer.thirdPartyId = "C1";
    customer.thirdPartyCode = "C1";
    customer.name = "Garage Dupont";
    customer.sysUId = "uid-tp-C1";
    bench::check(ThirdPartySDAO().justSaveSync(customer), "customer");
    // Items, stock, orders and rows go into one transaction. The lambda returns the first error
    // text it meets, and an empty text when everything was saved.
    bench::check(SqliteService::runInTransaction([&]() -> std::string {
                     for (int i = 0; i < kLines; ++i) {
                         const std::string code = bench::code("SH", i, 4);
                         Item item;
                         item.itemId = code;
                         item.names = {"Shirt " + code};
                         item.sizeGridId = "G8";
                         item.stockMethod = 1;
                         item.sysUId = "uid-item-" + code;
                         if (std::string e = ItemSDAO().justSaveSync(item); !e.empty()) return e;
                         Inventory stock;
                         stock.itemId = code;
                         stock.warehouseCode = "A";
                         // Enough for all the generations together: five orders take 5 x 1,000 =
                         // 5,000 of each size out of 100,000. The total below has to be the sum of
                         // the sizes, 800,000.
                         stock.stockQtys.assign(kSizes, 100000.0);
                         stock.stockQty = 100000.0 * kSizes;
                         stock.sysUId = "uid-stk-" + code;
                         if (std::string e = InventoryLDAO::justSaveSync(stock); !e.empty()) return e;
                     }
                     for (int k = 0; k < kOrders; ++k) {
                         Doc order;
                         order.docId = "ORDER" + std::to_string(k);
                         order.sysUId = "uid-order-" + std::to_string(k);
                         order.journalId = "ORD";
                         order.journalType = "CO";
                         order.number = k + 1;
                         order.date = DateTime::local(2025, 3, 4, 10, 0);
                         order.thirdPartyId = "C1";
                         order.thirdPartyCode = "C1";
                         order.thirdPartyName = "Garage Dupont";
                         if (std::string e = DocLDAO::justSaveSync(order); !e.empty()) return e;
                         // The id exists only once the order is saved, and the rows below need it
                         // as their doc_id, so the head has to be stored first.
                         orderIds.push_back(order.id);
                         for (int i = 0; i < kLines; ++i) {
                             DocRow row;
                             row.doc_id = order.id;
                             row.journalId = "ORD";
                             row.journalType = "CO";
                             row.number = order.number;
                             row.date = order.date;
                             row.rowOrder = i + 1;
                             row.itemId = bench::code("SH", i, 4);
                             row.name = "Shirt " + row.itemId;
                             // Eight sizes of 1,000 make the row's qty of 8,000. The delivered
                             // quantities start at zero, which leaves the full 1,000 of each size
                             // to propose.
                             row.qtys.assign(kSizes, 1000.0);
                             row.dlvs.assign(kSizes, 0.0);
                             row.qty = 1000.0 * kSizes;
                             row.unitPrice = 12.5;
                             // Built from the order's docId so that it stays unique across orders,
                             // as in ORDER0-R1 and ORDER1-R1; the sysUId derives from it.
                             row.docRowId = order.docId + "-R" + std::to_string(i + 1);
                             row.sysUId = "uid-row-" + row.docRowId;
                             if (std::string e = DocRowSDAO().justSaveSync(row); !e.empty()) return e;
                         }
                     }
                     return "";
                 }),
                 "the orders");
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");
}

// A page whose background job runs as the window's does: on a worker thread that rebuilds the
// session (its own connection to the folder) from the environment map; the flow waits for it.
class WorkerPage : public bench::InlinePage {
public:
    Task<void> runInBackground(std::function<void()> job) override {
        // Taken on the calling thread, before the worker starts, because it describes the session
        // of the thread that asks.
        const IsolateArgs environment = IsolateTools::createArgsFromEnvironment();
        std::exception_ptr error;
        // The lambda holds references to locals of this coroutine, which is sound because join()
        // comes before it ends. The join also makes the worker's write to error visible here, and
        // the failure is then thrown again on the calling thread, where the flow can catch it.
        std::thread worker([&] { error = detail::runJobWithSession(environment, job); });
        worker.join();
        if (error) std::rethrow_exception(error);
        co_return;
    }
};

GenControls buildForm(UiGenDocDeliver& screen, std::int64_t orderId) {
    GenRequest r;
    r.objectId = orderId;
    return bench::answerOf(screen.genFormGetControls(r));
}

// Picks the quantity fields by the two name prefixes. The pointers are copied, not the controls,
// so a change made through the result is seen in the form too.
std::vector<GenControlPtr> quantityControls(const GenControls& controls) {
    std::vector<GenControlPtr> out;
    for (const GenControlPtr& c : controls)
        if (c->fieldName.starts_with("iqty-") || c->fieldName.starts_with("fqty-")) out.push_back(c);
    return out;
}

void BM_DeliverFormBuild(benchmark::State& state) {
    prepare();
    UiGenDocDeliver screen;
    for (auto _ : state) {
        const GenControls controls = buildForm(screen, orderIds.front());
        // A full form has 200 x 8 = 1,600 quantity fields. Fewer would mean that a size was left
        // out and that the time measured is for a smaller form.
        if (quantityControls(controls).size() != static_cast<size_t>(kLines * kSizes))
            state.SkipWithError("not every size is offered");
        benchmark::DoNotOptimize(controls);
    }
    state.counters["lines"] = kLines;
}

void BM_DeliverQuantityCheck(benchmark::State& state) {
    prepare();
    UiGenDocDeliver screen;
    const GenControls controls = buildForm(screen, orderIds.front());
    const std::vector<GenControlPtr> quantities = quantityControls(controls);
    // A field from the middle, index 800 of 1,600. Its new value is set once, before the loop, so
    // each round checks the same form with a 7 in place of the proposed quantity.
    const GenControlPtr typed = quantities[quantities.size() / 2];
    typed->value = GenValue(std::string("7"));
    for (auto _ : state) {
        const std::string answer = bench::answerOf(typed->validate(controls, PageRef()));
        if (answer != "{CMD:UPDATE_CONTROLS}") state.SkipWithError(answer.c_str());
        benchmark::DoNotOptimize(answer);
    }
}

// Each round delivers what its own order proposes (every size of every line) from a form built
// first (not timed).
void BM_DeliverGenerate(benchmark::State& state) {
    prepare();
    UiGenDocDeliver screen;
    WorkerPage page;
    // Starts at 0 on each call of this function, so one call may make at most kOrders rounds.
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (next == orderIds.size()) {
            state.SkipWithError("more rounds than orders");
            break;
        }
        const GenControls controls = buildForm(screen, orderIds[next++]);
        const GenControlPtr button = Field::getControl(controls, UiGenDocDeliver::kGenerate);
        state.ResumeTiming();
        const std::string answer = bench::answerOf(button->validate(controls, page.ref()));
        // Going back with a refresh is the answer of a finished delivery; another answer is
        // reported as the error text and ends the rounds.
        if (answer != "{CMD:GO_BACK_REFRESH}") {
            state.SkipWithError(answer.c_str());
            break;
        }
    }
}

}  // namespace

BENCHMARK(BM_DeliverFormBuild)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_DeliverQuantityCheck)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
// Registered last because it delivers the first order too, which both benchmarks above build their
// form from. The fixed count keeps the library from calling the function several times to find a
// number of rounds, which would start again at orders already delivered.
BENCHMARK(BM_DeliverGenerate)->Unit(benchmark::kMillisecond)->Apply([](benchmark::internal::Benchmark* b) {
    b->Iterations(kOrders);
});

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
