// The lookup-table screen: the definitions from which the lookup-code form is built.

#include "screens/ui_gen/master_data/ui_gen_lookup_table.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "logic/services/settings_service.h"
#include "model/om_api/lookup_code.h"
#include "model/services/maps.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/lookup_table_ldao.h"

namespace neska {

namespace {

// Lets a user list, open, create, change, delete and undelete the definitions of lookup tables.
// The form is generated from one definition: its arrays decide how many titles, lengths and
// pictures are shown, and the same arrays decide how many controls are read back. The control
// names built when the form is shown must therefore match those used in saving. The plain list,
// title, dropdown and delete requests go through the shared master-data flow, which comes back to
// this screen's static methods through a traits struct. Failures end up as text in lastError, with
// 0 as the returned id.
constexpr const char* kScreen = "UiGenLookupTable";
const TextStyle kTableTitle{.color = 0xFF000000, .fontSize = 16, .fontWeight = 700};
const TextStyle kTableFields{.color = 0xFF898989, .fontSize = 12};

// Binds the shared flow to this record type. The removal and the card lead back to the screen's
// own static methods, so the refusals and the look of a card are defined in one place.
struct LookupTableTraits {
    using Record = LookupTable;
    static const char* tableName() { return "LookupTable"; }
    static const char* screenClass() { return kScreen; }
    static const char* recordName() { return "lookupTable"; }
    static std::string singular() { return TS::l("401^Lookup table"); }
    // The message is logged here as well as returned, while the dropdown's counterpart below only
    // returns its text.
    static std::string deleteNotFound(std::int64_t id) {
        const std::string message = "ERROR: UiGenLookupTable.genFormDelete UiGenLookupTable.genFormDelete: LookupTable id " +
                                    std::to_string(id) + " not found";
        LogService::error(message);
        return message;
    }
    static std::string dropdownNotFound(std::int64_t id) { return std::to_string(id) + " not found"; }
    static Result<std::optional<LookupTable>> get(std::int64_t id) { return LookupTableLDAO::get(id); }
    // Despite its name this toggles: a table that is already deleted is undeleted by the same
    // call.
    static std::string remove(LookupTable& table) { return UiGenLookupTable::_deleteOrUndelete(table); }
    static std::string dropdownText(const LookupTable& table) { return table.name; }
    static GenCardPtr card(const LookupTable& table) { return UiGenLookupTable::_getGenCard(table); }
};

using LookupTableFlow = MasterDataFlow<LookupTableTraits>;

// Builds a control's name with a zero-based index: "titA#" and 0 give "titA#0". The form and the
// reading of it both use this function, so a changed prefix must change in both.
std::string tableIndexed(const char* fieldName, std::size_t i) { return fieldName + std::to_string(i); }

// Labels count from 1 while control names count from 0, so the control "lenA#0" is labelled with
// number 1.
std::string tableNumbered(const char* literal, std::size_t i) {
    return TS::lArgs(literal, {DynValue(std::to_string(i + 1))});
}

// The setting's number is one higher than the index: i = 0 reads "COMPANY_LANG1". A value that is
// not a string gives an empty label part instead of an error.
std::string tableLanguage(std::size_t i) {
    const DynValue v = SettingsService::getSettingIsolateSync("COMPANY_LANG" + std::to_string(i + 1), DynValue(""));
    return v.isString() ? v.asString() : std::string();
}

// A length as typed: empty is 0 and decimals are dropped, whichever decimal mark the user types;
// any other text is refused, so that no length is lost silently.
std::string tableLength(const GenControls& controls, const std::string& fieldName, const std::string& label,
                        std::int64_t& out) {
    // Set before any return, so a missing or empty control leaves 0 and not the caller's earlier
    // value.
    out = 0;
    const GenControlPtr c = Field::getControl(controls, fieldName);
    if (!c) return "";
    // A control can hold something other than text; only typed text needs the strict reading that
    // follows.
    if (!c->value.is<std::string>()) {
        out = Field::integerGetControl(*c, fieldName);
        return "";
    }
    const std::string text = StringTools::trim(c->value.get<std::string>());
    if (text.empty() || text == "null") return "";
    // Cuts at the first mark only: "12,5" becomes "12" and "5" and gives 12. In "1.2.3" the rest
    // is "2.3", whose second mark is no digit, so the text is refused.
    const std::size_t mark = text.find_first_of(".,");
    const std::string whole = text.substr(0, mark);
    const std::string fraction = mark == std::string::npos ? std::string() : text.substr(mark + 1);
    // The part before the mark must have at least one digit, so ".5" is refused, while "5." passes
    // because an empty fraction satisfies all_of. A sign is no digit either, so "-3" is refused
    // and no negative length comes from text.
    const bool digits = !whole.empty() && std::all_of(whole.begin(), whole.end(), [](unsigned char ch) { return std::isdigit(ch); }) &&
                        std::all_of(fraction.begin(), fraction.end(), [](unsigned char ch) { return std::isdigit(ch); });
    // The digits are converted only after the check; a number that parseInt cannot return ends in
    // the same refusal as wrong text.
    std::optional<std::int64_t> n = digits ? NumericTools::parseInt(whole) : std::nullopt;
    if (!n) return label + ": '" + text + "' is not a whole number of characters";
    out = *n;
    return "";
}

// The titles, lengths and pictures of one kind of value, read into copies.
struct TableValues {
    std::vector<std::string> titles;
    std::vector<std::int64_t> lengths;
    std::vector<std::string> pictures;
};

// Reads count triples of title, length and picture, and stops at the first length that cannot be
// read. In that case out is only partly filled, so the caller must drop it.
std::string tableValuesOf(const GenControls& controls, const char* title, const char* length, const char* picture,
                          const std::string& family, std::size_t count, TableValues& out) {
    // All three vectors get the same size here, which keeps index i valid in each of them.
    out.titles.assign(count, "");
    out.lengths.assign(count, 0);
    out.pictures.assign(count, "");
    for (std::size_t i = 0; i < count; ++i) {
        out.titles[i] = Field::stringGet(controls, tableIndexed(title, i));
        // The family is put in front because alphanumeric and numeric fields share the same length
        // labels; the user then sees which of the two the error is about.
        const std::string label = family + ", " + tableNumbered("407^Length {0}", i);
        if (std::string e = tableLength(controls, tableIndexed(length, i), label, out.lengths[i]); !e.empty()) return e;
        out.pictures[i] = Field::stringGet(controls, tableIndexed(picture, i));
    }
    return "";
}

// The titles decide how many groups are drawn. Lengths and pictures may be shorter: with three
// titles and two lengths the third group shows length 0, and a missing picture shows as empty
// text.
void tableValueFrames(GenControls& controls, const std::vector<std::string>& titles,
                      const std::vector<std::int64_t>& lengths, const std::vector<std::string>& pictures,
                      const char* title, const char* length, const char* picture) {
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // One stick before and one after each group enclose its title, length and picture
        // together.
        controls.push_back(Field::stick());
        controls.push_back(Field::stringControl(tableIndexed(title, i), tableNumbered("406^Title {0}", i), 40, titles[i]));
        controls.push_back(Field::integerControl(tableIndexed(length, i), tableNumbered("407^Length {0}", i),
                                                 i < lengths.size() ? lengths[i] : 0));
        controls.push_back(Field::stringControl(tableIndexed(picture, i), tableNumbered("408^Picture {0}", i), 40,
                                                i < pictures.size() ? pictures[i] : std::string()));
        controls.push_back(Field::stick());
    }
}

}  // namespace

UiGenLookupTable::UiGenLookupTable() : GenListForm(GenListForms::lookupTable) {}

Task<std::string> UiGenLookupTable::genListGetTitle(GenRequest) { co_return TS::l("400^Lookup tables"); }

// The search text is passed on as typed: deleted tables are listed among the others.
Task<GenCards> UiGenLookupTable::genListGetCards(GenRequest r) {
    Result<std::vector<LookupTable>> page = LookupTableLDAO::getList(r.count, r.filter, r.offset);
    // A failed read is shown as error cards in place of the list, so it cannot be taken for an
    // empty list.
    if (!page.ok()) co_return getErrorCards(page.error());
    GenCards cards;
    cards.reserve(page->size());
    for (const LookupTable& table : page.value()) cards.push_back(_getGenCard(table));
    co_return cards;
}

Task<GenCardPtr> UiGenLookupTable::genListGetCard(GenRequest r) { co_return LookupTableFlow::listCard(r.objectId); }

Task<std::string> UiGenLookupTable::genFormGetTitle(GenRequest r) { co_return LookupTableFlow::formTitle(r.objectId); }

Task<std::string> UiGenLookupTable::genGetDropdownDisplay(GenRequest r) {
    co_return LookupTableFlow::dropdown(r.objectId);
}

GenCardPtr UiGenLookupTable::_getGenCard(const LookupTable& table) {
    // Stays empty when the table's type is not among the known types; the card then shows empty
    // brackets after the name.
    std::string typeLabel;
    // The codes of the map are text, so the numeric type is turned into text for the comparison.
    for (const auto& [code, label] : Maps::lookupTableTypes())
        if (code == std::to_string(table.type)) typeLabel = label;
    std::vector<std::string> fields;
    // Titles are gathered in the order alphanumeric, numeric, logical, and empty ones are skipped
    // so that unused fields leave no stray commas. Titles "Name", "" and "Rate" give "Name, Rate".
    for (const auto* titles : {&table.titleAlphas, &table.titleNumerics, &table.titleBooleans})
        for (const std::string& title : *titles)
            if (!title.empty()) fields.push_back(title);
    if (!table.titleComment.empty()) fields.push_back(table.titleComment);
    GenControls lines{Field::textControl(table.name + "  (" + typeLabel + ")", {.textStyle = kTableTitle}),
                      Field::textControl(StringTools::join(fields, ", "), {.textStyle = kTableFields})};
    return GenCard::make({GenCardColumn::variableWidth(std::move(lines), 100)}, table.id);
}

Task<GenControls> UiGenLookupTable::genFormGetControls(GenRequest r) {
    // An error of an earlier request must not remain visible after this one succeeds.
    lastError.clear();
    std::optional<LookupTable> found;
    // Id 0 stands for a new table: its definition comes from create(), while any other id must
    // exist in the store.
    if (r.objectId == 0) {
        Result<LookupTable> made = LookupTableLDAO::create();
        if (!made.ok()) {
            lastError = made.error();
            co_return getErrorControls(lastError);
        }
        found = std::move(made).value();
    } else {
        Result<std::optional<LookupTable>> stored = LookupTableLDAO::get(r.objectId);
        if (!stored.ok()) {
            lastError = stored.error();
            co_return getErrorControls(lastError);
        }
        // A read can succeed and still find nothing, so this case is tested apart from the failed
        // read and gets its own logged message.
        if (!stored.value()) {
            lastError = "ERROR UiGenLookupTable.genFormGetControls: the lookup table id " + std::to_string(r.objectId) +
                        " does not exist";
            LogService::error(lastError);
            co_return getErrorControls(lastError);
        }
        found = std::move(*stored.value());
    }
    const LookupTable& table = *found;
    // The id and deleted state the user is looking at are kept in shown_, which genFormDelete
    // later hands to the delete flow.
    shown_->remember(table.id, table.deleted);

    GenControls controls;
    controls.push_back(Field::row());
    GenControlPtr name = Field::stringControl("name", TS::l("402^Table"), 20, table.name, 50);
    // The name can be typed only while the table is new; genFormSave also keeps the stored name,
    // so the rule does not rest on this flag alone.
    name->isReadOnly = r.objectId != 0;
    controls.push_back(std::move(name));
    Field::Items types;
    for (const auto& [code, label] : Maps::lookupTableTypes()) types.emplace(code, label);
    GenControlPtr type = Field::dropdownNameControl(std::to_string(table.type), "type", std::move(types), TS::l("51^Type"));
    type->widthPercentage = 50;
    controls.push_back(std::move(type));
    controls.push_back(Field::row());

    // One language needs no frame around its single name.
    const std::size_t languages =
        std::min(static_cast<std::size_t>(std::max<std::int64_t>(Count::get("USER_LANG"), 0)), table.names.size());
    if (languages > 1) controls.push_back(Field::stick());
    // The bound is the smaller of the language count and names.size(), so the index stays within
    // names. A negative count is raised to 0 before the cast, as it would otherwise become a huge
    // unsigned number.
    for (std::size_t i = 0; i < languages; ++i)
        controls.push_back(Field::stringControl(tableIndexed("name#", i),
                                                TS::lArgs("403^Name {0}", {DynValue(tableLanguage(i))}), 40,
                                                table.names[i]));
    if (languages > 1) controls.push_back(Field::stick());
    controls.push_back(Field::booleanControl(table.isTranslation, "isTranslation", TS::l("404^Translated")));

    controls.push_back(Field::separator("alphas", TS::l("405^Alphanumeric fields")));
    // The three prefixes given here are the ones _controlsToTable reads for the same arrays;
    // numeric fields use their own set so that no two controls share a name.
    tableValueFrames(controls, table.titleAlphas, table.lengthAlphas, table.pictureAlphas, "titA#", "lenA#", "picA#");
    controls.push_back(Field::separator("numerics", TS::l("409^Numeric fields")));
    tableValueFrames(controls, table.titleNumerics, table.lengthNumerics, table.pictureNumerics, "titN#", "lenN#",
                     "picN#");
    controls.push_back(Field::separator("booleans", TS::l("410^Logical fields")));
    controls.push_back(Field::stick());
    for (std::size_t i = 0; i < table.titleBooleans.size(); ++i)
        controls.push_back(Field::stringControl(tableIndexed("titB#", i), tableNumbered("406^Title {0}", i), 40,
                                                table.titleBooleans[i]));
    controls.push_back(Field::stick());
    controls.push_back(Field::separator("comment", TS::l("411^Comment field")));
    controls.push_back(Field::stringControl("titC", TS::l("412^Title"), 40, table.titleComment));

    // The buttons depend on the record's state: whether it is deleted, and whether it is still
    // new.
    MasterDataCommon::addButtons(controls, table.deleted, r.objectId == 0);
    // A new table has no codes yet; its list opens once it is stored.
    if (r.objectId != 0)
        controls.push_back(GenControl::buttonChildTable(GenListForms::lookupCode, TS::l("413^List of records"),
                                                        {.fieldName = "buttonCodes", .parentId = table.id}));
    co_return controls;
}

std::string UiGenLookupTable::_controlsToTable(const GenControls& controls, LookupTable& table) {
    // All reading goes into this copy, and the caller's table is assigned only in the last step. A
    // refused length therefore leaves no half-changed definition.
    LookupTable read = table;
    read.name = Field::stringGet(controls, "name");
    // A type that is missing or not a number becomes 0.
    read.type = NumericTools::parseInt(StringTools::trim(Field::dropdownGet(controls, "type"))).value_or(0);
    // The loop runs over the size the table already has, not over the controls received. The table
    // must have its arrays sized before this call, since the form cannot add entries to them.
    for (std::size_t i = 0; i < read.names.size(); ++i) read.names[i] = Field::stringGet(controls, tableIndexed("name#", i));
    read.isTranslation = Field::booleanGet(controls, "isTranslation");
    // Alphanumeric values are read before numeric ones, so when both contain a bad length the
    // alphanumeric one is reported.
    TableValues alphas;
    if (std::string e = tableValuesOf(controls, "titA#", "lenA#", "picA#", TS::l("405^Alphanumeric fields"),
                                      read.titleAlphas.size(), alphas);
        !e.empty())
        return e;
    TableValues numerics;
    if (std::string e = tableValuesOf(controls, "titN#", "lenN#", "picN#", TS::l("409^Numeric fields"),
                                      read.titleNumerics.size(), numerics);
        !e.empty())
        return e;
    // Titles, lengths and pictures are replaced together, so after this the three arrays of a
    // family have equal sizes even if the stored ones did not.
    read.titleAlphas = std::move(alphas.titles);
    read.lengthAlphas = std::move(alphas.lengths);
    read.pictureAlphas = std::move(alphas.pictures);
    read.titleNumerics = std::move(numerics.titles);
    read.lengthNumerics = std::move(numerics.lengths);
    read.pictureNumerics = std::move(numerics.pictures);
    for (std::size_t i = 0; i < read.titleBooleans.size(); ++i)
        read.titleBooleans[i] = Field::stringGet(controls, tableIndexed("titB#", i));
    read.titleComment = Field::stringGet(controls, "titC");
    table = std::move(read);
    return "";
}

Task<std::int64_t> UiGenLookupTable::genFormSave(GenRequest r) {
    // The screen stays while the creation runs on the page's worker.
    const std::shared_ptr<GenListForm> self = shared_from_this();
    lastError.clear();
    // An existing table is read again from the store and the form is laid over it, so values that
    // have no control on the form keep their stored content.
    if (r.objectId != 0) {
        Result<std::optional<LookupTable>> stored = LookupTableLDAO::get(r.objectId);
        if (!stored.ok()) {
            lastError = stored.error();
            co_return 0;
        }
        if (!stored.value()) {
            lastError = "ERROR UiGenLookupTable.genFormSave: UiGenLookupTable.genFormSave: LookupTable id " +
                        std::to_string(r.objectId) + " not found";
            LogService::error(lastError);
            co_return 0;
        }
        LookupTable table = std::move(*stored.value());
        // The codes find their table by name: a stored table keeps it whatever the form sends.
        const std::string storedName = table.name;
        if (std::string e = _controlsToTable(r.controls, table); !e.empty()) {
            lastError = e;
            co_return 0;
        }
        // _controlsToTable has just overwritten the name with the form's text, so it must be put
        // back after that call and before the save.
        table.name = storedName;
        lastError = LookupTableLDAO::save(table);
        // The caller learns of success by the id; 0 means that lastError holds the reason.
        co_return lastError.empty() ? table.id : 0;
    }

    const std::string name = Field::stringGet(r.controls, "name");
    // The name is checked before anything is made, because codes find their table by it and a
    // second table of that name would share them.
    Result<std::optional<LookupTable>> same = LookupTableLDAO::getByNameSync(name, false);
    if (!same.ok()) {
        lastError = same.error();
        co_return 0;
    }
    if (same.value()) {
        // The message shows the typed name and the first descriptive name of the table found, if
        // it has one.
        const std::vector<std::string>& names = same.value()->names;
        lastError = TS::lArgs("414^The table '{0}' already exist ({1})",
                              {DynValue(name), DynValue(names.empty() ? std::string() : names.front())});
        co_return 0;
    }
    // The new definition must come with its arrays sized, since their sizes decide how many of the
    // form's values are taken over.
    Result<LookupTable> made = LookupTableLDAO::newSizedSync(name);
    if (!made.ok()) {
        lastError = made.error();
        co_return 0;
    }
    // Shared with the job below, so the definition lives as long as the worker needs it, and the
    // id can be read from the same object afterwards.
    auto table = std::make_shared<LookupTable>(std::move(made).value());
    if (std::string e = _controlsToTable(r.controls, *table); !e.empty()) {
        lastError = e;
        co_return 0;
    }
    // The form is already read at this point; the job works on the definition alone and does not
    // touch the screen's controls.
    const std::string e =
        co_await MasterDataCommon::runServerJob(r.context, [table] { return LookupTableLDAO::createAndSave(*table); });
    lastError = e;
    co_return e.empty() ? table->id : 0;
}

std::string UiGenLookupTable::_deleteOrUndelete(LookupTable& table) {
    // This test comes before the toggle and so refuses both directions: a table with an external
    // id can be neither deleted nor undeleted here.
    if (table.externalIntId != 0)
        return "The table " + std::to_string(table.lookupTableId) +
               " cannot be deleted\nbecause it is already synchronized on the server";
    // Codes are found by their table's name: two live tables of one name would share them.
    if (table.deleted) {
        Result<std::optional<LookupTable>> live = LookupTableLDAO::getByNameSync(table.name, false);
        if (!live.ok()) return live.error();
        // Finding the table itself is no conflict; only a different id with the same name blocks
        // the undelete.
        if (live.value() && live.value()->id != table.id)
            return "The table '" + table.name + "' cannot be undeleted: another table of that name exists (id " +
                   std::to_string(live.value()->lookupTableId) + ")";
    }
    table.deleted = !table.deleted;
    if (std::string e = LookupTableLDAO::save(table); !e.empty()) {
        // When the save fails the flag is turned back, so the caller's object again agrees with
        // what it held before the call.
        table.deleted = !table.deleted;
        return e;
    }
    return "";
}

Task<std::int64_t> UiGenLookupTable::genFormDelete(GenRequest r) {
    // The flow gets a shared pointer to the screen, which keeps it alive across the wait, and
    // reaches _deleteOrUndelete through the traits.
    const std::int64_t id = co_await LookupTableFlow::remove(shared_from_this(), std::move(r), shown_);
    co_return id;
}

}  // namespace neska
