// The item form built from the dictionary, and saved back, in a folder of 100,000 items: 200
// dictionary controls of one item (20 lookups over lookup tables and the suppliers, 10 code
// drop-downs over lookup tables, 20 custom fields, 150 text, number, switch and repeated-field
// controls), as the item screen builds them and its save reads them back. Run by hand:
//   build-<name>/bench/field_dictionary_bench
// It works in a temporary folder of its own and removes it at the end.
//
// The form is built and saved on the window thread: a build must stay under 30 ms, a save under 5 ms.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "model/dictionary/tables/dic_item.h"
#include "model/om_api/item.h"
#include "model/om_api/third_party.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "store/dao_client/custom_field_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

const int kItems = bench::sized(100'000, 1'000);
// The chart of accounts: the lookup table that a form must not read whole.
const int kAccounts = bench::sized(5'000, 100);
constexpr int kDictionaryControls = 200;
constexpr int kLookups = 20;
constexpr int kCodeDropdowns = 10;
constexpr int kCustomFields = 20;
constexpr const char* kFolder = "benchfielddictionary";

constexpr const char* kItemsSql = R"(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1)
INSERT INTO [Item] ([id], [itemId], [stockMethod], [finalPrice], [salePrice], [deleted], [sysUId], [isToSynchronize])
SELECT i + 1, 'IT' || printf('%07d', i), 1, 9.95, 8.22, 0, 'uid-item-' || i, 0 FROM n)";

// The lookup fields of the form and the code the item holds in each.
const std::vector<std::pair<const char*, const char*>>& lookupFields() {
    static const std::vector<std::pair<const char*, const char*>> fields = {
        {"familyCode", "FAM1"},          {"unit", "PC"},
        {"bookingCategory", "GOODS"},    {"saleVatCodeNational", "21"},
        {"saleVatCodeCommunity", "0"},   {"saleVatCodeInternational", "0"},
        {"saleAccountNational", "700000"}, {"saleAccountCommunity", "700100"},
        {"saleAccountInternational", "700200"}, {"supplierThirdPartyId", "SUP001"},
        {"purchaseVatCodeNational", "21"}, {"purchaseVatCodeCommunity", "0"},
        {"purchaseVatCodeInternational", "0"}, {"purchaseAccountNational", "604000"},
        {"purchaseAccountCommunity", "604100"}, {"purchaseAccountInternational", "604200"},
        {"intrastatCode", "84713000"},   {"intrastatOriginCountryCode", "BE"},
        {"taxBebatCode", "BAT1"},        {"taxRecupelCode", "REC1"},
    };
    return fields;
}

// The code drop-downs: a field and its lookup table.
const std::vector<std::pair<const char*, const char*>>& codeDropdowns() {
    static const std::vector<std::pair<const char*, const char*>> fields = {
        {"familyCode", "ARTFAMILY"},       {"unit", "UNIT"},
        {"bookingCategory", "ARTACC"},     {"saleVatCodeNational", "VAT"},
        {"saleVatCodeCommunity", "VAT"},   {"purchaseVatCodeNational", "VAT"},
        {"intrastatOriginCountryCode", "COUNTRY"}, {"taxReprobelCode", "T_REPROBEL"},
        {"taxAuvibelCode", "T_AUVIBEL"},   {"taxFostPlusCode", "T_FOSTPLUS"},
    };
    return fields;
}

void addCode(const std::string& table, const std::string& code) {
    bench::check(LookupCodeLDAO(table).createIfNotExist(code, "Code " + code), ("code " + table + " " + code).c_str());
}

// The folder: its items, the lookup codes, a supplier and the custom fields of the items.
void prepareFolder() {
    bench::openFolder(kFolder);
    static bool filled = false;
    if (filled) return;
    bench::check(SqliteService::runInTransaction([] { return SqliteService::tryExecuteSqlSync(kItemsSql, {kItems}); }),
                 "the items");
    for (const auto& [field, code] : lookupFields()) {
        const DicField* f = DicItem().field(field);
        if (f && f->lookup != "ThirdParty") addCode(f->lookup, code);
    }
    for (const char* code : {"T1", "T2", "T3"})
        for (const char* table : {"T_REPROBEL", "T_AUVIBEL", "T_FOSTPLUS"}) addCode(table, code);
    for (const char* code : {"6", "12"}) addCode("VAT", code);
    LookupCodeLDAO accounts("ACCOUNT");
    if (accounts.lookupTableId() == 0) bench::check("no table ACCOUNT", "the chart of accounts");
    std::vector<LookupCode> chart;
    for (int i = 0; i < kAccounts; ++i) {
        LookupCode c = LookupCodeLDAO::create();
        c.lookupTableId = accounts.lookupTableId();
        c.code = bench::code("4", i, 5);
        c.valueAlphas[0] = c.code;
        c.valueAlphas[1] = "Account " + c.code;
        chart.push_back(std::move(c));
    }
    bench::check(LookupCodeLDAO::justSaveAllSync(chart), "the chart of accounts");
    ThirdParty supplier;
    supplier.thirdPartyId = "SUP001";
    supplier.sysUId = "uid-sup001";
    bench::check(ThirdPartyLDAO::justSaveSync(supplier), "the supplier");

    const char* types[] = {"C", "C", "M", "N", "N", "F", "D", "T", "L", "L"};
    for (int i = 0; i < kCustomFields; ++i) {
        CustomField f;
        f.apiTableId = "art";
        f.tableName = "Item";
        f.apiFieldName = "Custom" + std::to_string(i);
        f.fieldName = "x" + f.apiFieldName;
        f.apiFieldType = types[i % 10];
        f.apiFieldLength = 20;
        f.apiFieldDecimals = i % 10 == 4 || i % 10 == 5 ? 2 : 0;
        f.lookupTable = i == 1 ? "UNIT" : "";
        f.labels = {"Custom field " + std::to_string(i)};
        f.sysUId = "uid-cf-" + std::to_string(i);
        bench::check(CustomFieldLDAO::justSaveSync(f), "a custom field");
    }
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");
    filled = true;
}

// The item of the form, stored among the others: every lookup filled, lists long enough for the
// indexes of the form, a value in each custom field.
Item& formItem() {
    static Item item;
    static bool made = false;
    if (made) return item;
    item.itemId = "FORM0001";
    item.names = {"Shirt", "Chemise", "Hemd"};
    item.comment = "A long comment";
    item.salePrice = 12.5;
    item.saleQty = 0.125;
    item.purchasePrice = 6.1235;
    item.salePrices.assign(10, 12.5);
    item.finalPrices.assign(10, 15.13);
    item.purchasePrices.assign(10, 6.25);
    item.tariffQtys.assign(20, 0.1235);
    item.tariffCoefs.assign(20, 1.5);
    item.tariffSalePrices.assign(20, 11.0);
    item.tariffFinalPrices.assign(20, 13.31);
    item.tariffSalePriceMarginPcs.assign(20, 30.0);
    item.purchaseDelayInDay = 14;
    item.expensesMethod = 1;
    item.sysUId = "uid-form-item";
    for (const auto& [field, code] : lookupFields())
        bench::check(DicItem().field(field)->set(item, std::nullopt, std::string(code)), field);
    item.customs = R"({"custom0":"red","custom1":"PC","custom2":"note","custom3":4,"custom4":3.456,)"
                   R"("custom5":1.25,"custom6":"2024-05-01T00:00:00.000","custom8":"true","custom9":"false"})";
    bench::check(ItemLDAO::justSaveSync(item), "the form's item");
    made = true;
    return item;
}

// The 200 dictionary controls of the form and its custom fields, built as the item screen does.
GenControls buildForm(const DicItem& dic, Item& item) {
    FieldDictionary fd(dic, &item);
    GenControls form;
    form.reserve(kDictionaryControls + 1);
    for (const auto& [field, code] : lookupFields()) form.push_back(fd.control(field));
    for (const auto& [field, table] : codeDropdowns()) {
        const DicField* f = dic.field(field);
        form.push_back(Field::codeDropdownControl(std::get<std::string>(f->get(item, std::nullopt)),
                                                  std::string("+@") + field, f->label, table));
    }
    GenControls customs = fd.customControls();
    form.insert(form.end(), customs.begin(), customs.end());
    // The other fields, then the repeated ones by index, up to 200 dictionary controls.
    const std::size_t target = kDictionaryControls + 1;  // and the custom fields' separator
    for (const DicField& f : dic.fields()) {
        if (form.size() >= target) break;
        if (f.isList() || (f.type == "C" && !f.lookup.empty())) continue;
        form.push_back(fd.control(f.name));
    }
    for (std::int64_t index = 0; form.size() < target && index < 20; ++index) {
        for (const char* list : {"names", "salePrices", "finalPrices", "purchasePrices", "tariffQtys", "tariffCoefs",
                                 "tariffSalePrices", "tariffFinalPrices", "tariffSalePriceMarginPcs"}) {
            if (form.size() >= target) break;
            const DicField* f = dic.field(list);
            if (index >= f->count(item)) continue;
            form.push_back(fd.control(list, {.index = index}));
        }
    }
    return form;
}

bool isErrorControl(const GenControlPtr& c) { return c->controlType == GenControlType::text; }

void BM_BuildItemForm(benchmark::State& state) {
    prepareFolder();
    DicItem dic;
    Item& item = formItem();
    GenControls form = buildForm(dic, item);
    for (const GenControlPtr& c : form)
        if (isErrorControl(c)) state.SkipWithError(("an error control: " + c->label).c_str());
    if (form.size() != kDictionaryControls + 1) state.SkipWithError("the form is not 200 controls");
    for (auto _ : state) {
        GenControls built = buildForm(dic, item);
        benchmark::DoNotOptimize(built.data());
    }
    state.counters["controls"] = static_cast<double>(form.size() - 1);
    state.counters["lookups"] = kLookups;
    state.counters["codeDropdowns"] = kCodeDropdowns;
    state.counters["customFields"] = kCustomFields;
}

void BM_SaveItemForm(benchmark::State& state) {
    prepareFolder();
    DicItem dic;
    Item& item = formItem();
    const GenControls form = buildForm(dic, item);
    // The first save writes the custom fields in their stored forms; the later ones change nothing.
    bench::check(FieldDictionary(dic, &item).saveControlsToObj(form), "the first save");
    const Item before = item;
    for (auto _ : state) {
        // A new object per save, as the screen makes one for saving.
        FieldDictionary fd(dic, &item);
        std::string error = fd.saveControlsToObj(form);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    if (!dic.isSame(before, item) || before.customs != item.customs)
        state.SkipWithError("an unchanged save changed the record");
    state.counters["controls"] = static_cast<double>(form.size() - 1);
}

}  // namespace

BENCHMARK(BM_BuildItemForm)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_SaveItemForm)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
