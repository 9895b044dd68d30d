// The size-grid screen over the master-data flow.

#include "screens/ui_gen/master_data/ui_gen_size_grid.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "model/dictionary/tables/dic_size_grid.h"
#include "model/om_api/size_grid.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/size_grid_ldao.h"

namespace neska {

namespace {

const TextStyle kSizeGridTitle{.color = 0xFF000000, .fontSize = 16, .fontWeight = 700};
const TextStyle kSizeGridBody{.color = 0xFF898989, .fontSize = 12};
constexpr ArgbColor kSizeGridBlue = 0xFF1967D2;

std::string sizeGridFirstName(const SizeGrid& g) { return g.names.empty() ? std::string() : g.names.front(); }

struct SizeGridTraits {
    using Record = SizeGrid;
    static const char* tableName() { return "SizeGrid"; }
    static const char* screenClass() { return "UiGenSizeGrid"; }
    static const char* recordName() { return "sizeGrid"; }
    static const char* formRecordName() { return "sizeGrid"; }
    static std::string singular() { return TS::l("185^grid of sizes"); }
    static std::string saveNotFound(std::int64_t id) { return "ERROR: SizeGrid " + std::to_string(id) + ": not found"; }
    static std::string deleteNotFound(std::int64_t id) {
        return TS::lArgs("78^Size grid id {0} not found", {DynValue(id)});
    }
    static std::string duplicateMessage() { return TS::l("187^A size grid with the same code already exists"); }
    static std::string dropdownNotFound(std::int64_t id) { return "sizeGrid " + std::to_string(id) + " not found"; }
    static Result<std::optional<SizeGrid>> get(std::int64_t id) { return SizeGridLDAO::get(id); }
    static Result<SizeGrid> create() { return SizeGridLDAO::create(); }
    static Result<std::optional<SizeGrid>> sameKey(const SizeGrid& g) { return SizeGridLDAO::getSameKeyObject(g); }
    static std::string save(SizeGrid& g) { return SizeGridLDAO::save(g); }
    static std::string remove(SizeGrid& g) { return SizeGridLDAO::delete_(g); }
    static std::string dropdownText(const SizeGrid& g) { return g.sizeGridId + " - " + sizeGridFirstName(g); }
    static GenCardPtr card(const SizeGrid& g) { return UiGenSizeGrid::_getGenCard(g); }
};

using SizeGridFlow = MasterDataFlow<SizeGridTraits>;

// A grid comes cut to the configured counts; what lay beyond them is put back before a save.
template <class T>
void sizeGridKeepTail(std::vector<T>& shown, const std::vector<T>& stored) {
    for (std::size_t i = shown.size(); i < stored.size(); ++i) shown.push_back(stored[i]);
}

}  // namespace

UiGenSizeGrid::UiGenSizeGrid() : GenListForm(GenListForms::sizeGrid) {}

Task<std::string> UiGenSizeGrid::genListGetTitle(GenRequest) { co_return TS::l("184^grids of sizes"); }

// No deleted keyword here: "deleted" is searched like any text.
Task<GenCards> UiGenSizeGrid::genListGetCards(GenRequest r) {
    Result<std::vector<SizeGrid>> page = SizeGridLDAO::getList(r.count, r.filter, r.offset);
    if (!page.ok()) co_return getErrorCards(page.error());
    GenCards cards;
    cards.reserve(page->size());
    for (const SizeGrid& g : page.value()) cards.push_back(_getGenCard(g));
    co_return cards;
}

Task<GenCardPtr> UiGenSizeGrid::genListGetCard(GenRequest r) { co_return SizeGridFlow::listCard(r.objectId); }

Task<std::string> UiGenSizeGrid::genFormGetTitle(GenRequest r) { co_return SizeGridFlow::formTitle(r.objectId); }

Task<std::string> UiGenSizeGrid::genGetDropdownDisplay(GenRequest r) {
    if (r.objectId == 0) co_return SizeGridTraits::dropdownNotFound(0);
    co_return SizeGridFlow::dropdown(r.objectId);
}

GenCardPtr UiGenSizeGrid::_getGenCard(const SizeGrid& g) {
    std::vector<std::optional<std::string>> sizes(g.sizes.begin(), g.sizes.end());
    GenControls column{Field::textControl(g.sizeGridId, {.textStyle = kSizeGridTitle}),
                       Field::textControl(sizeGridFirstName(g) + "\n" + StringTools::concatenate(sizes, " - "),
                                          {.textStyle = kSizeGridBody})};
    std::vector<GenCardColumn> columns{GenCardColumn::variableWidth(std::move(column), 100)};
    if (g.isPurchasePricePerSize || g.isSalePricePerSize)
        columns.push_back(GenCardColumn::fixedWidth({GenControl::iconControl(GenIcon{"euro", kSizeGridBlue})}, 30));
    return GenCard::make(std::move(columns), g.id);
}

Task<GenControls> UiGenSizeGrid::genFormGetControls(GenRequest r) {
    GenControls error;
    std::optional<SizeGrid> grid = SizeGridFlow::formRecord(*this, r.objectId, error);
    if (!grid) co_return error;
    shown_->remember(grid->id, grid->deleted);
    DicSizeGrid dic;
    FieldDictionary fields(dic, &*grid);
    GenControls controls;
    GenControlPtr code = fields.control("sizeGridId");
    code->isReadOnly = r.objectId != 0;
    controls.push_back(code);
    const std::int64_t languages = Count::get("USER_LANG");
    for (std::int64_t i = 0; i < languages && i < static_cast<std::int64_t>(grid->names.size()); ++i)
        controls.push_back(fields.control("names", {.index = i}));
    controls.push_back(fields.control("isPurchasePricePerSize"));
    controls.push_back(fields.control("isSalePricePerSize"));
    Field::beginStick(controls);
    for (std::size_t j = 0; j < grid->sizes.size(); ++j) {
        GenControlPtr size = fields.control(
            "sizes", {.index = static_cast<std::int64_t>(j),
                      .label = TS::lArgs("186^Size {0}", {DynValue(static_cast<std::int64_t>(j + 1))})});
        size->maxLength = 10;
        controls.push_back(std::move(size));
    }
    Field::finishStick(controls);
    MasterDataCommon::addButtons(controls, grid->deleted, r.objectId == 0);
    co_return controls;
}

Task<std::int64_t> UiGenSizeGrid::genFormSave(GenRequest r) {
    co_return SizeGridFlow::save(*this, r, [](SizeGrid& grid, GenControls& controls) -> std::string {
        if (grid.id != 0) {
            Result<std::optional<SizeGrid>> stored = SizeGridLDAO::getAsStored(grid.id);
            if (!stored.ok()) return stored.error();
            if (stored.value()) {
                sizeGridKeepTail(grid.names, stored.value()->names);
                sizeGridKeepTail(grid.sizes, stored.value()->sizes);
                sizeGridKeepTail(grid.copyPriceToIndexs, stored.value()->copyPriceToIndexs);
                sizeGridKeepTail(grid.copyQtyToIndexs, stored.value()->copyQtyToIndexs);
                sizeGridKeepTail(grid.isHiddens, stored.value()->isHiddens);
            }
        }
        DicSizeGrid dic;
        FieldDictionary fields(dic, &grid);
        return fields.saveControlsToObj(controls);
    });
}

Task<std::int64_t> UiGenSizeGrid::genFormDelete(GenRequest r) {
    const std::int64_t id = co_await SizeGridFlow::remove(shared_from_this(), std::move(r), shown_);
    co_return id;
}

}  // namespace neska
