// The analytic-code screen over the master-data flow.

#include "screens/ui_gen/master_data/ui_gen_analytics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "model/dictionary/tables/dic_analytics.h"
#include "model/om_api/analytics.h"
#include "model/om_api/analytics_structure.h"
#include "model/services/maps.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/ui_gen.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"

namespace neska {

namespace {

// U+00A8 in UTF-8: the plan's pieces are cut at the whole character, never at a byte of it.
constexpr const char* kPlanSeparator = "\u00A8";

const TextStyle kAnalyticsTitle{.color = 0xFF000000, .fontSize = 16, .fontWeight = 700};
const TextStyle kAnalyticsBody{.color = 0xFF898989, .fontSize = 14};

// A code without names gives an empty text, since front() may not be called on an empty vector.
std::string analyticsFirstName(const Analytics& a) { return a.names.empty() ? std::string() : a.names.front(); }

// Ties the analytic codes to the shared flow for the form record, save, delete and drop-down.
// There is no list or card function here, unlike in AgentPosTraits: UiGenAnalytics builds those
// itself because a list also needs an entity, a level and a parent code.
struct AnalyticsTraits {
    using Record = Analytics;
    static const char* tableName() { return "Analytics"; }
    static const char* screenClass() { return "UiGenAnalytics"; }
    static const char* recordName() { return "analytics"; }
    static const char* formRecordName() { return "Analytics"; }
    static std::string singular() { return TS::l("124^analytics"); }
    static std::string saveNotFound(std::int64_t id) { return "ERROR: Analytics id " + std::to_string(id) + ": not found"; }
    static std::string deleteNotFound(std::int64_t id) {
        return TS::l("128^Analytics id " + std::to_string(id) + " not found");
    }
    static std::string duplicateMessage() { return TS::l("127^This code already exist"); }
    static std::string dropdownNotFound(std::int64_t id) { return "Analytics " + std::to_string(id) + " not found"; }
    static Result<std::optional<Analytics>> get(std::int64_t id) { return AnalyticsLDAO::get(id); }
    static Result<Analytics> create() { return AnalyticsLDAO::create(); }
    static Result<std::optional<Analytics>> sameKey(const Analytics& a) { return AnalyticsLDAO::getSameKeyObject(a); }
    static std::string save(Analytics& a) { return AnalyticsLDAO::save(a); }
    static std::string remove(Analytics& a) { return AnalyticsLDAO::delete_(a); }
    static std::string dropdownText(const Analytics& a) { return a.analyticsId; }
};

using AnalyticsFlow = MasterDataFlow<AnalyticsTraits>;

// The entity's label, or its letter when the map has none.
std::string entityLabel(const std::string& entity) {
    for (const auto& [code, label] : Maps::entities())
        if (code == entity) return label;
    return entity;
}

// Levels are kept as text, so the number is parsed, raised by one and written back: "1" gives "2",
// and " 2 " gives "3". Text that is not a number counts as 0 and gives "1".
std::string nextLevel(const std::string& level) {
    return std::to_string(NumericTools::parseInt(StringTools::trim(level)).value_or(0) + 1);
}

// The code of the record of that local id; "" for 0 or none.
Result<std::string> codeOfId(std::int64_t id) {
    if (id == 0) return std::string();
    Result<std::optional<Analytics>> found = AnalyticsLDAO::get(id);
    // A failed read is passed on as a failure, so it cannot be taken for a code without a parent.
    if (!found.ok()) return failure(found.error());
    return found.value() ? found.value()->analyticsId : std::string();
}

std::string levelName(const AnalyticsStructure& s) { return s.names.empty() ? std::string() : s.names.front(); }

// The child list's search: its text becomes the query of the form's first list.
std::string searchChildren(const GenControls& controls) {
    const std::string text = Field::stringGet(controls, UiGenAnalytics::kSearch);
    for (const GenControlPtr& c : controls)
        if (c && c->controlType == GenControlType::list) {
            // The vector came by value but holds pointers, so this changes the same list control
            // the form shows. Only the first list gets the query; null entries are skipped.
            c->query = text;
            break;
        }
    // Returned whether or not a list was found, and also for an empty search text, which clears
    // the query.
    return "{CMD:UPDATE_CONTROLS}";
}

}  // namespace

// A caller may hand in its own state to share it. A null pointer is replaced by a new object, so
// shown_ starts out non-null and can be used without a test.
UiGenAnalytics::UiGenAnalytics(std::string name, std::shared_ptr<MasterDataShown> shown)
    : GenListForm(std::move(name)), shown_(shown ? std::move(shown) : std::make_shared<MasterDataShown>()) {}

// Packs the plan into the screen name, from which planOfName reads it back. Entity "A" and level
// "2" give the analytics name, "A" and "2" with the separator between them.
std::string UiGenAnalytics::getTableName(const std::string& entity, const std::string& level) {
    return UiGen::analytics + kPlanSeparator + entity + kPlanSeparator + level;
}

std::pair<std::string, std::string> UiGenAnalytics::planOfName(const std::string& name) {
    const std::vector<std::string> pieces = StringTools::split(name, kPlanSeparator);
    // Exactly three pieces are accepted, the first being the analytics name and the others not
    // empty. An entity holding the separator would make four pieces and be refused. Refusal is a
    // pair of empty strings, which callers test for.
    if (pieces.size() != 3 || pieces[0] != UiGen::analytics || pieces[1].empty() || pieces[2].empty()) return {};
    return {pieces[1], pieces[2]};
}

// Without a parent the plan comes from the screen name. With one the name is ignored: a parent of
// entity "A" at level "1" gives "A" and "2". Both failures return empty strings, but only a parent
// that cannot be read sets lastError, so callers clear it first and use noPlanText when it is
// still empty.
std::pair<std::string, std::string> UiGenAnalytics::_getEntityLevel(const std::string& name, std::int64_t parentId) {
    if (parentId == 0) return planOfName(name);
    Result<std::optional<Analytics>> parent = AnalyticsLDAO::get(parentId);
    if (!parent.ok() || !parent.value()) {
        // error() is read only when the read failed; a read that found nothing gets its own text
        // with the id.
        lastError = parent.ok() ? "ERROR genFormGetControls: the parent Analytics id " + std::to_string(parentId) +
                                      " does not exist"
                                : parent.error();
        LogService::error(lastError);
        return {};
    }
    return {parent.value()->entity, nextLevel(parent.value()->level)};
}

// The expected form of the name is made by getTableName with placeholders, so the message follows
// the format if that changes.
std::string UiGenAnalytics::noPlanText() const {
    return "ERROR " + tableName + ": no analytic plan is named (" + getTableName("<entity>", "<level>") + ")";
}

GenCardPtr UiGenAnalytics::_getGenCard(const Analytics& a) {
    // The third line shows the raw plan and the parent's code, such as "A 2 A10". For a code
    // without a parent it ends in a space.
    GenControls column{Field::textControl(a.analyticsId, {.textStyle = kAnalyticsTitle}),
                       Field::textControl(analyticsFirstName(a), {.textStyle = kAnalyticsBody}),
                       Field::textControl(a.entity + " " + a.level + " " + a.parentId, {.textStyle = kAnalyticsBody})};
    return GenCard::make({GenCardColumn::variableWidth(std::move(column), 100)}, a.id);
}

Task<std::string> UiGenAnalytics::genListGetTitle(GenRequest r) {
    lastError.clear();
    const auto [entity, level] = _getEntityLevel(tableName, r.parentId);
    // Without a plan the title falls back to the plain word; a parent that could not be read still
    // leaves its message in lastError.
    if (entity.empty() || level.empty()) co_return TS::l("124^analytics");
    co_return TS::l("124^analytics") + " " + entityLabel(entity) + " " + level;
}

Task<GenCards> UiGenAnalytics::genListGetCards(GenRequest r) {
    lastError.clear();
    const auto [entity, level] = _getEntityLevel(tableName, r.parentId);
    // An empty lastError means the screen name held no plan; otherwise it tells why the parent
    // could not be read.
    if (entity.empty() || level.empty()) co_return getErrorCards(lastError.empty() ? noPlanText() : lastError);
    const auto [isDeleted, search] = MasterDataCommon::deletedFilter(r.filter);
    // The request names the parent by local id, but codes refer to their parent by its code, so
    // the id is turned into that code for the query. Parent id 0 gives an empty code.
    Result<std::string> parentCode = codeOfId(r.parentId);
    if (!parentCode.ok()) co_return getErrorCards(parentCode.error());
    Result<std::vector<Analytics>> page = AnalyticsLDAO::getList(
        entity, level,
        {.count = r.count, .filter = search, .isDeleted = isDeleted, .offset = r.offset, .parentId = parentCode.value()});
    if (!page.ok()) co_return getErrorCards(page.error());
    GenCards cards;
    cards.reserve(page->size());
    for (const Analytics& a : page.value()) cards.push_back(_getGenCard(a));
    co_return cards;
}

Task<GenCardPtr> UiGenAnalytics::genListGetCard(GenRequest r) {
    Result<std::optional<Analytics>> found = AnalyticsLDAO::get(r.objectId);
    if (!found.ok()) co_return getErrorCard(found.error());
    if (!found.value())
        co_return getErrorCard(tableName + ".genListGetCard: analytics id " + std::to_string(r.objectId) + " not found");
    co_return _getGenCard(*found.value());
}

// The record's id only picks the verb. Entity and level come from the parent or the screen name,
// so the record itself is not read.
Task<std::string> UiGenAnalytics::genFormGetTitle(GenRequest r) {
    const std::string action = TS::l(r.objectId != 0 ? "44^modify" : "43^add");
    const auto [entity, level] = _getEntityLevel(tableName, r.parentId);
    if (entity.empty() || level.empty()) co_return action + " " + TS::l("124^analytics");
    co_return action + " " + TS::l("124^analytics") + " " + entityLabel(entity) + " " + level;
}

Task<std::string> UiGenAnalytics::genGetDropdownDisplay(GenRequest r) { co_return AnalyticsFlow::dropdown(r.objectId); }

Task<GenControls> UiGenAnalytics::genFormGetControls(GenRequest r) {
    lastError.clear();
    // The plan is settled first, because the values of a new code, the level's structure and the
    // child list below all depend on it.
    const auto [entity, level] = _getEntityLevel(tableName, r.parentId);
    if (entity.empty() || level.empty()) co_return getErrorControls(lastError.empty() ? noPlanText() : lastError);
    // For storage errors once the plan is known: the message goes to lastError and the log, and
    // the form becomes that single text.
    const auto fail = [this](const std::string& message) {
        lastError = message;
        LogService::error(message);
        return GenControls{GenControl::text(message)};
    };
    GenControls error;
    std::optional<Analytics> code = AnalyticsFlow::formRecord(*this, r.objectId, error);
    if (!code) co_return error;
    // Only a new code takes its place from the request; a stored one keeps its own. Adding under a
    // parent "A10" of entity "A" and level "1" sets entity "A", level "2" and parentId "A10".
    if (r.objectId == 0) {
        Result<std::string> parentCode = codeOfId(r.parentId);
        if (!parentCode.ok()) co_return fail(parentCode.error());
        code->entity = entity;
        code->level = level;
        code->parentId = parentCode.value();
    }
    // Done before the controls are made, and again in genFormSave before they are written back, so
    // both steps work on a record resized in the same way.
    AnalyticsLDAO::resize(*code);
    Result<AnalyticsStructure> structure = AnalyticsStructureLDAO::getByEntityLevelCreate(entity, level);
    if (!structure.ok()) co_return fail(structure.error());
    shown_->remember(code->id, code->deleted);

    DicAnalytics dic;
    FieldDictionary fields(dic, &*code);
    GenControls controls;
    Field::beginRow(controls);
    controls.push_back(Field::textControl(levelName(structure.value())));
    // A deleted code gets no Save. Its one button is the delete button under another label, so
    // restoring takes the same path as deleting.
    if (code->deleted) {
        GenControlPtr undelete = GenControl::buttonDelete();
        undelete->label = TS::l("75^Undelete");
        controls.push_back(std::move(undelete));
    } else {
        controls.push_back(GenControl::buttonSave());
        controls.push_back(GenControl::buttonDelete());
    }
    Field::finishRow(controls);
    // These stay in the list although invisible: genFormSave does not work out the plan again but
    // reads it from the controls, so without them a new code would lose its entity and level.
    for (const char* hidden : {"entity", "level"}) {
        GenControlPtr c = fields.control(hidden);
        c->isReadOnly = true;
        c->isVisible = false;
        controls.push_back(std::move(c));
    }
    Field::beginStick(controls);
    if (structure->isChildOfPreviousLevel) {
        GenControlPtr parent = fields.control("parentId");
        // A parent that is already known is fixed. The field is open only when it is empty, as for
        // a new code added without a parent on a level that needs one.
        parent->isReadOnly = !code->parentId.empty();
        controls.push_back(std::move(parent));
    }
    GenControlPtr id = fields.control("analyticsId");
    id->isReadOnly = r.objectId != 0;
    // Copied rather than moved, since id is used once more below for its field name.
    controls.push_back(id);
    const int languages = static_cast<int>(Count::get("ANA_LANG"));
    for (GenControlPtr& c : fields.controlsLanguage(languages, "COMPANY_LANG")) controls.push_back(std::move(c));
    controls.push_back(fields.control("comment", {.maxLines = 2}));
    Field::finishStick(controls);
    // Comes after the code and name controls are in the list, and takes the same language count
    // they were made with.
    MasterDataCommon::attachCodeAndNames(controls, id->fieldName, languages);

    const std::string below = nextLevel(level);
    Result<AnalyticsStructure> next = AnalyticsStructureLDAO::getByEntityLevelCreate(entity, below);
    if (!next.ok()) co_return fail(next.error());
    // Codes of the next level do not hang under this one, so the form ends here without a child
    // list.
    if (!next->isChildOfPreviousLevel) co_return controls;
    // An unsaved code has no id yet for the child list to use as its parent, so a text asks for
    // the save first.
    if (r.objectId == 0) {
        controls.push_back(Field::textControl(TS::lArgs("125^Please save the {0} before adding a {1}",
                                                        {DynValue(levelName(structure.value())),
                                                         DynValue(levelName(next.value()))})));
        co_return controls;
    }
    Field::beginRow(controls);
    GenControlPtr title = UiTools::textSmall(levelName(next.value()));
    title->widthPercentage = 49;
    controls.push_back(std::move(title));
    GenControlPtr search = GenControl::textField(
        kSearch, TS::l("126^Search"), {.initialValue = GenValue(std::string()), .maxLength = 40, .widthPercentage = 49});
    // The search runs through the field's validate hook, which expects a task; ready wraps the
    // finished text in one.
    search->validate = [](GenControls list, PageRef) { return ready(searchChildren(list)); };
    controls.push_back(std::move(search));
    Field::finishRow(controls, {.resizeWidthPc = false});
    // Names the plan one level down and passes this code's id as the parent, from which
    // _getEntityLevel derives the children's level. It must stay the first list in the form, as
    // searchChildren stops at the first one it meets.
    controls.push_back(GenControl::list(getTableName(entity, below), code->id));
    co_return controls;
}

Task<std::int64_t> UiGenAnalytics::genFormSave(GenRequest r) {
    // The lambda captures nothing: the flow supplies the record and the controls, and a non-empty
    // text returned from it is an error.
    co_return AnalyticsFlow::save(*this, r, [](Analytics& code, GenControls& controls) -> std::string {
        AnalyticsLDAO::resize(code);
        DicAnalytics dic;
        FieldDictionary fields(dic, &code);
        // The hidden entity and level carry the plan into a new code.
        return fields.saveControlsToObj(controls, false);
    });
}

Task<std::int64_t> UiGenAnalytics::genFormDelete(GenRequest r) {
    // The flow shares ownership of both this form and shown_, so neither goes away while the
    // removal is waiting.
    const std::int64_t id = co_await AnalyticsFlow::remove(shared_from_this(), std::move(r), shown_);
    co_return id;
}

}  // namespace neska
