// The same work through the data access (the ...LDAO entry points) on both engines in one run:
// SQLite (argument 0) and the object database (argument 1), on one company folder that holds
// both. A setting read among 10,000 lookup codes; lookups by key, server id and sysUId among
// 1,000,000 lookup codes; a page of 50 of the codes' filter list at offsets 0 and 50,000; third
// parties and contacts (their block below). Later issues add their tables' rows. Run by hand:
//   build-<name>/bench/engines_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "model/om_api/contact.h"
#include "model/om_api/list_kinds.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/contact_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/services/store/sync_and_store_service.h"
#include "support/bench_folder.h"

using namespace neska;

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

// The engine of the benchmark's argument.
void useEngine(const benchmark::State& state) { SessionService::setSqlite(state.range(0) == 0); }

// Both engines filled once with the same codes, page by page.
void prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    bench::openFolder(kFolder);
    SyncAndStoreService::open(kFolder);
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
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
BENCHMARK(BM_SettingRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void BM_LookupByKey(benchmark::State& state) {
    prepare();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const std::string code = bench::code("C", static_cast<int>(pick(n++, kCodes)), 7);
        const Result<std::optional<LookupCode>> c = LookupCodeLDAO::getByTableIdCodeSyncStatic(kCodesTable, code);
        if (!c.ok() || !c.value()) state.SkipWithError("a code was not found");
        benchmark::DoNotOptimize(c);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
BENCHMARK(BM_LookupByKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void BM_LookupByServerId(benchmark::State& state) {
    prepare();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const int64_t id = kCodesTable * 10'000'000 + pick(n++, kCodes) + 1;
        const Result<std::optional<LookupCode>> c = LookupCodeLDAO::getByExternalId(id);
        if (!c.ok() || !c.value()) state.SkipWithError("a code was not found");
        benchmark::DoNotOptimize(c);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
BENCHMARK(BM_LookupByServerId)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void BM_LookupBySysUId(benchmark::State& state) {
    prepare();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const int i = static_cast<int>(pick(n++, kCodes));
        const std::string uid = "uid-" + bench::code("LC", static_cast<int>(kCodesTable) * 10'000'000 + i, 9);
        const Result<std::optional<LookupCode>> c = LookupCodeLDAO::getBySysUIdSync(uid);
        if (!c.ok() || !c.value()) state.SkipWithError("a code was not found");
        benchmark::DoNotOptimize(c);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
BENCHMARK(BM_LookupBySysUId)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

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
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
void BM_ListFirstPage(benchmark::State& state) { listPage(state, 0); }
void BM_ListPageAt50000(benchmark::State& state) { listPage(state, kDeepOffset); }
BENCHMARK(BM_ListFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ListPageAt50000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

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
    bench::openFolder(kFolder);
    SyncAndStoreService::open(kFolder);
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
    for (auto _ : state) {
        const Result<std::optional<ThirdParty>> t = lookup(static_cast<int>(pick(n++, kThirdParties)));
        if (!t.ok() || !t.value()) state.SkipWithError("a third party was not found");
        benchmark::DoNotOptimize(t);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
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
BENCHMARK(BM_ThirdPartyByCode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ThirdPartyByEmailOtherCase)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ThirdPartyByServerId)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void customerPage(benchmark::State& state, const std::string& search) {
    prepareThirdParties();
    useEngine(state);
    for (auto _ : state) {
        const Result<std::vector<ThirdParty>> page =
            ThirdPartyLDAO::getList(ThirdPartyType::customer, {.count = 20, .filter = search});
        if (!page.ok() || page->size() != 20) state.SkipWithError("the page is not full");
        benchmark::DoNotOptimize(page);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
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
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
BENCHMARK(BM_ContactImportMatch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        SessionService::setSqlite(true);
        SyncAndStoreService::close();
    });
}
