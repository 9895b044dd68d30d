// The colour screen over the master-data flow, opened under its colour grid.

#include "screens/ui_gen/master_data/ui_gen_color.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "logic/services/count.h"
#include "model/dictionary/tables/dic_color.h"
#include "model/om_api/color.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "store/dao_client/color_grid_ldao.h"
#include "store/dao_client/color_ldao.h"

namespace neska {

namespace {

// Lists, edits, saves and deletes the colours of one colour grid. The grid comes in as a local id
// in parentId and is turned into its code, which the list filters by and each saved colour must
// carry. ColorTraits supplies the shared flow with record access, messages and the card, while the
// list and the form controls are built here. The form notes its record in shown_, and the deletion
// passes that on to the flow.
const TextStyle kColorTitle{.color = 0xFF000000, .fontSize = 16, .fontWeight = 700};
const TextStyle kColorBody{.color = 0xFF898989, .fontSize = 14};

// The code of the grid of that local id; "" when there is none or it cannot be read.
std::string colorGridCodeOf(std::int64_t parentId) {
    // Parent 0 and a failed read both end as "", the latter with a log line. Callers cannot tell
    // them apart, which is why the list reads the code itself and can show the error.
    if (parentId == 0) return "";
    Result<std::string> code = ColorGridLDAO::getColorGridIdFrom_id(parentId);
    if (!code.ok()) {
        LogService::error(code.error());
        return "";
    }
    return code.value();
}

// The list, which needs the grid, and the drop-down, which keeps the base text, are the screen's own.
struct ColorTraits {
    using Record = Color;
    static const char* tableName() { return "Color"; }
    static const char* screenClass() { return "UiGenColor"; }
    static const char* recordName() { return "color"; }
    static const char* formRecordName() { return "color"; }
    static std::string singular() { return TS::l("824^color"); }
    static std::string saveNotFound(std::int64_t id) { return "ERROR: Color " + std::to_string(id) + ": not found"; }
    static std::string deleteNotFound(std::int64_t id) { return TS::lArgs("826^Color id {0} not found", {DynValue(id)}); }
    // The holder is the record that already owns the code, so the message names its code and grid,
    // not those of the colour being saved.
    static std::string duplicateMessage(const Color& holder) {
        return TS::lArgs("825^The code '{0}' already exist for the color grid '{1}'",
                         {DynValue(holder.colorId), DynValue(holder.colorGridId)});
    }
    static Result<std::optional<Color>> get(std::int64_t id) { return ColorLDAO::get(id); }
    static Result<Color> create() { return ColorLDAO::create(); }
    static Result<std::optional<Color>> sameKey(const Color& c) { return ColorLDAO::getSameKeyObject(c); }
    static std::string save(Color& c) { return ColorLDAO::save(c); }
    static std::string remove(Color& c) { return ColorLDAO::delete_(c); }
    static GenCardPtr card(const Color& c) { return UiGenColor::_getGenCard(c); }
};

using ColorFlow = MasterDataFlow<ColorTraits>;

int colorLanguageCount() { return static_cast<int>(Count::get("ART_LANG")); }

}  // namespace

UiGenColor::UiGenColor() : GenListForm("Color") {}

std::string UiGenColor::of(std::int64_t parentId) {
    if (parentId == 0) return "";
    return TS::lArgs("822^of {0}", {DynValue(colorGridCodeOf(parentId))});
}

std::string UiGenColor::checkColorId(const std::string& colorId) {
    // "RED-1" is refused and "RED1" passes. An empty code passes too, as only forbidden characters
    // are looked for.
    if (colorId.find_first_of("-\r\n") != std::string::npos) return kBadColorId;
    return "";
}

Task<std::string> UiGenColor::genListGetTitle(GenRequest r) {
    std::string title = TS::l("823^colors");
    if (r.parentId != 0) title += " " + of(r.parentId);
    co_return title;
}

Task<GenCards> UiGenColor::genListGetCards(GenRequest r) {
    if (r.parentId == 0) {
        // The missing parent is shown as a red card with id 0, which belongs to no stored colour.
        GenControls message{Field::textControl("ERROR: UiGenColor.genListGetCards requires a parentId",
                                               {.textStyle = TextStyle{.color = 0xFFFF0000, .fontWeight = 700}})};
        co_return GenCards{GenCard::make({GenCardColumn::variableWidth(std::move(message), 100)}, 0)};
    }
    const auto [isDeleted, search] = MasterDataCommon::deletedFilter(r.filter);
    // Read directly and not through colorGridCodeOf(), so that a failure reaches the user as an
    // error card and not as the list of an empty grid code.
    Result<std::string> grid = ColorGridLDAO::getColorGridIdFrom_id(r.parentId);
    if (!grid.ok()) co_return getErrorCards(grid.error());
    Result<std::vector<Color>> page = ColorLDAO::getList(
        grid.value(), {.count = r.count, .filter = search, .isDeleted = isDeleted, .offset = r.offset, .asListed = true});
    if (!page.ok()) co_return getErrorCards(page.error());
    GenCards cards;
    cards.reserve(page->size());
    for (const Color& c : page.value()) cards.push_back(_getGenCard(c));
    co_return cards;
}

Task<GenCardPtr> UiGenColor::genListGetCard(GenRequest r) { co_return ColorFlow::listCard(r.objectId); }

GenCardPtr UiGenColor::_getGenCard(const Color& c) {
    // A colour without names gets an empty second line, because front() must not be called on an
    // empty list.
    GenControls column{Field::textControl(c.colorId, {.textStyle = kColorTitle}),
                       Field::textControl(c.names.empty() ? std::string() : c.names.front(), {.textStyle = kColorBody})};
    return GenCard::make({GenCardColumn::variableWidth(std::move(column), 100)}, c.id);
}

Task<std::string> UiGenColor::genFormGetTitle(GenRequest r) {
    std::string title = ColorFlow::formTitle(r.objectId);
    if (r.objectId != 0 && r.parentId != 0) title += " " + of(r.parentId);
    co_return title;
}

Task<GenControls> UiGenColor::genFormGetControls(GenRequest r) {
    if (r.parentId == 0) co_return GenControls{GenControl::text("ERROR: genFormGetControls requires parentId != 0")};
    GenControls error;
    // On failure the flow has put its explanation into error, which is then the whole form.
    std::optional<Color> color = ColorFlow::formRecord(*this, r.objectId, error);
    if (!color) co_return error;
    // Only a new colour takes the parent's grid. A stored one shows its own, and the save refuses
    // it if the two differ.
    if (r.objectId == 0) color->colorGridId = colorGridCodeOf(r.parentId);
    shown_->remember(color->id, color->deleted);
    DicColor dic;
    FieldDictionary fields(dic, &*color);
    // One name per item language: the record holds as many.
    const int languages = colorLanguageCount();
    GenControls controls;
    GenControlPtr grid = fields.control("colorGridId");
    grid->isReadOnly = true;
    controls.push_back(grid);
    GenControlPtr code = fields.control("colorId");
    // The code can be typed only while the colour is new.
    code->isReadOnly = r.objectId != 0;
    controls.push_back(code);
    for (GenControlPtr& c : fields.controlsLanguage(languages, "ART_LANG")) controls.push_back(std::move(c));
    // Comes after the code and the name controls have been added, since it works on the list as
    // built so far.
    MasterDataCommon::attachCodeAndNames(controls, code->fieldName, languages, "ART_LANG");
    MasterDataCommon::addButtons(controls, color->deleted, r.objectId == 0);
    co_return controls;
}

Task<std::int64_t> UiGenColor::genFormSave(GenRequest r) {
    lastError.clear();
    if (r.parentId == 0) {
        lastError = "ERROR: UiGenColor.genFormSave requires a parentId != 0";
        LogService::error(lastError);
        co_return 0;
    }
    // The callback below gets its own copies of the grid code and the new flag, so it does not
    // depend on the request while the flow runs.
    const std::string gridCode = colorGridCodeOf(r.parentId);
    const bool isNew = r.objectId == 0;
    co_return ColorFlow::save(*this, r, [gridCode, isNew](Color& color, GenControls& controls) -> std::string {
        if (isNew) color.colorGridId = gridCode;
        // A colour stored in grid G1 but opened under G2 is refused before any control is applied.
        // A new colour has just been given the code and passes.
        if (color.colorGridId != gridCode)
            return "ERROR: colorId '" + color.colorId + "' colorGridId '" + color.colorGridId +
                   "' cannot be replaced by '" + gridCode + "'";
        // Kept from before the controls overwrite the record; otherwise a changed code could not
        // be recognised below.
        const std::string storedCode = color.colorId;
        DicColor dic;
        FieldDictionary fields(dic, &color);
        if (std::string e = fields.saveControlsToObj(controls); !e.empty()) return e;
        // The grid is the one the screen was opened under, whatever its read-only control holds.
        color.colorGridId = gridCode;
        // Only a changed code is checked, so a stored "A-B" can still have its names edited. For a
        // new colour the code normally differs from the one it was created with and is checked
        // here. A refusal puts the earlier code back into the record.
        if (color.colorId != storedCode)
            if (std::string e = checkColorId(color.colorId); !e.empty()) {
                color.colorId = storedCode;
                return e;
            }
        return "";
    });
}

Task<std::int64_t> UiGenColor::genFormDelete(GenRequest r) {
    // The shared pointer to this screen goes along with the request, so the object can outlive its
    // caller while the deletion is awaited.
    const std::int64_t id = co_await ColorFlow::remove(shared_from_this(), std::move(r), shown_);
    co_return id;
}

}  // namespace neska
