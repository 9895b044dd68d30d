// The colour-grid screen over the master-data flow.

#include "screens/ui_gen/master_data/ui_gen_color_grid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "logic/services/count.h"
#include "model/dictionary/tables/dic_color_grid.h"
#include "model/om_api/color_grid.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/color_grid_ldao.h"

namespace neska {

namespace {

// Lists, edits, saves and deletes colour grids, and shows the colours of a stored grid inside its
// form. Nearly every operation goes to the shared flow, for which ColorGridTraits supplies record
// access, messages, display text and card. The form is built here: code and names first, then the
// buttons, then a search field over an embedded colour list. Typing in that field runs
// searchColors(), which passes the text to the list control. The form also notes its record in
// shown_ for the deletion.
const TextStyle kColorGridTitle{.color = 0xFF000000, .fontSize = 16, .fontWeight = 700};
const TextStyle kColorGridBody{.color = 0xFF898989, .fontSize = 14};

// The guard is needed because front() on an empty vector is undefined. Card, drop-down text and
// duplicate message all rely on it.
std::string colorGridFirstName(const ColorGrid& g) { return g.names.empty() ? std::string() : g.names.front(); }

struct ColorGridTraits {
    using Record = ColorGrid;
    static const char* tableName() { return "ColorGrid"; }
    static const char* screenClass() { return "UiGenColorGrid"; }
    static const char* recordName() { return "colorGrid"; }
    static const char* formRecordName() { return "colorGrid"; }
    static std::string singular() { return TS::l("269^grid of colors"); }
    static std::string saveNotFound(std::int64_t id) { return "ERROR: ColorGrid " + std::to_string(id) + ": not found"; }
    static std::string deleteNotFound(std::int64_t id) {
        return TS::lArgs("272^Color grid id {0} not found", {DynValue(id)});
    }
    // Describes the grid that already holds the code: holder G1 named Winter fills the two places
    // with "G1" and "Winter".
    static std::string duplicateMessage(const ColorGrid& holder) {
        return TS::lArgs("271^The code '{0}' already exist for the grid color '{1}'",
                         {DynValue(holder.colorGridId), DynValue(colorGridFirstName(holder))});
    }
    static std::string dropdownNotFound(std::int64_t id) { return "colorGrid " + std::to_string(id) + " not found"; }
    static Result<std::optional<ColorGrid>> get(std::int64_t id) { return ColorGridLDAO::get(id); }
    static Result<ColorGrid> create() { return ColorGridLDAO::create(); }
    static Result<std::vector<ColorGrid>> list(bool isDeleted, const std::string& search, std::int64_t offset,
                                               std::int64_t count) {
        return ColorGridLDAO::getList({.count = count, .filter = search, .isDeleted = isDeleted, .offset = offset});
    }
    static Result<std::optional<ColorGrid>> sameKey(const ColorGrid& g) { return ColorGridLDAO::getSameKeyObject(g); }
    static std::string save(ColorGrid& g) { return ColorGridLDAO::save(g); }
    static std::string remove(ColorGrid& g) { return ColorGridLDAO::delete_(g); }
    // Grid G1 named Winter reads "G1 - Winter". Without a name the separator stays, giving "G1 -
    // ".
    static std::string dropdownText(const ColorGrid& g) { return g.colorGridId + " - " + colorGridFirstName(g); }
    static GenCardPtr card(const ColorGrid& g) { return UiGenColorGrid::_getGenCard(g); }
};

using ColorGridFlow = MasterDataFlow<ColorGridTraits>;

// Wraps a ready text as a task. The text is taken by value so that the coroutine owns it for as
// long as it lives.
Task<std::string> colorGridAnswer(std::string text) { co_return text; }

}  // namespace

UiGenColorGrid::UiGenColorGrid() : GenListForm(GenListForms::colorGrid) {}

Task<std::string> UiGenColorGrid::genListGetTitle(GenRequest) { co_return TS::l("268^grids of colors"); }

Task<GenCards> UiGenColorGrid::genListGetCards(GenRequest r) { co_return ColorGridFlow::listCards(r); }

Task<GenCardPtr> UiGenColorGrid::genListGetCard(GenRequest r) { co_return ColorGridFlow::listCard(r.objectId); }

Task<std::string> UiGenColorGrid::genFormGetTitle(GenRequest r) { co_return ColorGridFlow::formTitle(r.objectId); }

// The grid's text for id 0 too is its not-found text.
Task<std::string> UiGenColorGrid::genGetDropdownDisplay(GenRequest r) {
    if (r.objectId == 0) co_return ColorGridTraits::dropdownNotFound(0);
    co_return ColorGridFlow::dropdown(r.objectId);
}

GenCardPtr UiGenColorGrid::_getGenCard(const ColorGrid& g) {
    GenControls column{Field::textControl(g.colorGridId, {.textStyle = kColorGridTitle}),
                       Field::textControl(colorGridFirstName(g), {.textStyle = kColorGridBody})};
    return GenCard::make({GenCardColumn::variableWidth(std::move(column), 100)}, g.id);
}

// Not a coroutine itself: the controls are changed during the call, and only the answer is wrapped
// in a task. The vector is a copy, but its pointers lead to the same controls as the caller's, so
// the new query is seen there.
Task<std::string> UiGenColorGrid::searchColors(GenControls controls) {
    const std::string text = Field::stringGet(controls, kSearch);
    // Null entries are skipped, and only list controls of the "Color" table get the text. An empty
    // search text is passed on as well, replacing the earlier query.
    for (const GenControlPtr& c : controls)
        if (c && c->controlType == GenControlType::list && c->childTableName == "Color") c->query = text;
    return colorGridAnswer("{CMD:UPDATE_CONTROLS}");
}

Task<GenControls> UiGenColorGrid::genFormGetControls(GenRequest r) {
    GenControls error;
    std::optional<ColorGrid> grid = ColorGridFlow::formRecord(*this, r.objectId, error);
    if (!grid) co_return error;
    // Must come before the dictionary is bound and the name controls are made, because it may
    // change the record they read. The save does the same before it writes the controls back.
    if (std::string e = ColorGridLDAO::resize(*grid); !e.empty()) co_return getErrorControls(e);
    shown_->remember(grid->id, grid->deleted);
    DicColorGrid dic;
    FieldDictionary fields(dic, &*grid);
    const int languages = static_cast<int>(Count::get("USER_LANG"));
    GenControls controls;
    // Paired with finishStick() below: what is pushed between the two, the code and the names,
    // forms the group. The buttons stay outside it.
    Field::beginStick(controls);
    GenControlPtr code = fields.control("colorGridId");
    // The code can be entered only for a new grid; afterwards it is fixed, as colours refer to
    // their grid by this code.
    code->isReadOnly = r.objectId != 0;
    code->isNotEmpty = true;
    controls.push_back(code);
    for (GenControlPtr& c : fields.controlsLanguage(languages, "COMPANY_LANG")) controls.push_back(std::move(c));
    Field::finishStick(controls);
    MasterDataCommon::attachCodeAndNames(controls, code->fieldName, languages);
    MasterDataCommon::addButtons(controls, grid->deleted, r.objectId == 0);
    // Colours are added once the grid is stored.
    if (r.objectId != 0) {
        // Title and search field share one row at 49 percent each, 98 in total, and finishRow() is
        // told not to resize these widths.
        Field::beginRow(controls);
        GenControlPtr title = UiTools::textSmall(TS::l("270^Colors"));
        title->widthPercentage = 49;
        controls.push_back(std::move(title));
        controls.push_back(GenControl::textField(
            kSearch, TS::l("126^Search"), {.initialValue = GenValue(std::string()), .maxLength = 40, .widthPercentage = 49}));
        Field::finishRow(controls, {.resizeWidthPc = false});
        // Looked up by name, since the field was pushed without keeping a pointer to it. The
        // callback captures nothing and works on the controls it is handed, so it does not tie
        // itself to this screen object.
        if (GenControlPtr search = Field::getControl(controls, kSearch))
            search->validate = [](GenControls list, PageRef) { return searchColors(std::move(list)); };
        // The grid's id becomes the parent of the embedded list. It is not 0 inside this branch,
        // and the colour screen answers a parent of 0 with an error card.
        controls.push_back(GenControl::list("Color", r.objectId));
    }
    co_return controls;
}

Task<std::int64_t> UiGenColorGrid::genFormSave(GenRequest r) {
    co_return ColorGridFlow::save(*this, r, [](ColorGrid& grid, GenControls& controls) -> std::string {
        // A failed resize ends the callback before any control value has touched the record.
        if (std::string e = ColorGridLDAO::resize(grid); !e.empty()) return e;
        DicColorGrid dic;
        FieldDictionary fields(dic, &grid);
        // The dictionary's error text is the callback's own result; an empty one means that the
        // values were taken over.
        return fields.saveControlsToObj(controls);
    });
}

Task<std::int64_t> UiGenColorGrid::genFormDelete(GenRequest r) {
    // Passes the same shown_ that genFormGetControls() filled, so the flow can tell which state of
    // the grid the form displayed.
    const std::int64_t id = co_await ColorGridFlow::remove(shared_from_this(), std::move(r), shown_);
    co_return id;
}

}  // namespace neska
