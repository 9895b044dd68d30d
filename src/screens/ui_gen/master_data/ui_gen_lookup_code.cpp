// The lookup-code screen: one screen for the codes of every lookup table, its form made from the
// table's definition.

#include "screens/ui_gen/master_data/ui_gen_lookup_code.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/log_service.h"
#include "base/services/secure_storage.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings_service.h"
#include "model/services/maps.h"
#include "screens/simple_form_generator/app_text_style.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/menu_rights.h"
#include "screens/ui_gen/ui_gen_param.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/lookup_code_view.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"

namespace neska {

namespace {

// Serves the list, cards, form, save and delete for the codes of whichever lookup table a request
// names, with the table's definition deciding what appears. A slot with a non-empty title becomes
// a control named after its kind and position, and the save finds the controls by those same names
// to write them back into the same slots. Titles, cards, form and save check the user's right to
// the table before they show or store a code. VAT codes, settings and invoice layouts add their
// own rules on top. The form notes in shown_ which code it displayed and whether it was deleted,
// and the delete relies on that note.
constexpr const char* kVat = "VAT";
constexpr const char* kInvoiceLayout = "INVOICE_LAYOUT";
constexpr const char* kComment = "comment";
constexpr ArgbColor kBlack = 0xFF000000;
constexpr ArgbColor kGrey = 0xFF898989;
constexpr ArgbColor kGreen = 0xFF388E3C;
constexpr ArgbColor kRed = 0xFFFF0000;

// Lets the validation lambda return a task without being a coroutine itself. A coroutine lambda
// would read its captures from the closure object, which would then have to outlive the task; here
// the text is a parameter and lives in the coroutine's own frame.
Task<std::string> lookupAnswer(std::string text) { co_return text; }

// The index is the position in both the table's title list and the code's value list, counted from
// 0, so "alpha#0" is the code itself and "alpha#1" its first description. Form, validation and
// save all build names here, so a change of format stays consistent between them.
std::string alphaName(size_t i) { return "alpha#" + std::to_string(i); }
std::string numericName(size_t i) { return "numeric#" + std::to_string(i); }
std::string booleanName(size_t i) { return "boolean#" + std::to_string(i); }

std::string tableNotFound(const char* operation, std::int64_t id) {
    return std::string("UiGenLookupCode.") + operation + ": LookupTable id " + std::to_string(id) + " not found";
}

using V = LookupCodeView;

bool isVat(const LookupTable& table) { return table.name == kVat; }
bool isParam(const LookupTable& table) { return table.name == GenListForms::param; }

// A setting whose key names a secret: its values are never loaded into a control.
bool isSecret(const LookupTable& table, const LookupCode& code) {
    return isParam(table) && SecureStorage::isSecretKey(code.code);
}
// Only the second alpha slot and the comment of a secret setting are masked; the setting's key
// stays visible. The form asks this to blank a control and the save asks it to read an empty
// control as "unchanged", so both must keep using the same test.
bool isMasked(const LookupTable& table, const LookupCode& code, const std::string& fieldName) {
    return isSecret(table, code) && (fieldName == alphaName(1) || fieldName == kComment);
}

// "" when the signed-in user may see the codes of that table, else the refusal.
std::string refusalOf(const LookupTable& table) {
    // canOpen answers with an empty text when access is granted. Its own reason is not passed on:
    // the user gets the general message.
    if (MenuRights::canOpen(table.name).empty()) return "";
    return TS::l("399^Access denied");
}

// A code refers to its table by lookupTableId, whereas a request's parentId is resolved by
// LookupTableLDAO::get. This is the way to the table when only the code is known.
Result<std::optional<LookupTable>> tableOfCode(const LookupCode& code) {
    return LookupTableLDAO::getByLookupTableIdSync(code.lookupTableId);
}

// The drop-down choices of a numeric picture "...@^ a;b;c": "0" empty, then "1", "2", ...; none
// with fewer than two choices.
std::optional<Field::Items> pictureChoices(const std::string& picture) {
    const size_t at = picture.find("@^ ");
    if (at == std::string::npos) return std::nullopt;
    // The marker is three characters long, so the choices start at at + 3. With "9@^
    // Sale;Purchase", at is 1, the rest is "Sale;Purchase" and the items become "0" empty, "1"
    // Sale and "2" Purchase.
    const std::vector<std::string> choices = StringTools::split(picture.substr(at + 3), ";");
    if (choices.size() < 2) return std::nullopt;
    Field::Items items{{"0", ""}};
    for (size_t i = 0; i < choices.size(); ++i) items.emplace(std::to_string(i + 1), choices[i]);
    return items;
}

// Whether language index i of a translated table is offered: the first always, the second and
// third when the folder names that language.
bool languageShown(const LookupTable& table, size_t i) {
    // Only indexes 2 and 3 depend on the settings COMPANY_LANG2 and COMPANY_LANG3. A setting that
    // is absent, empty or not a string hides its language.
    if (!table.isTranslation || (i != 2 && i != 3)) return true;
    const DynValue label = SettingsService::getSettingIsolateSync("COMPANY_LANG" + std::to_string(i), DynValue(""));
    return label.isString() && !label.asString().empty();
}

// The check against valueAlphas matters to the form, which indexes that list right after a true
// answer. A slot hidden here gets no control, so the save leaves its stored value alone.
bool alphaShown(const LookupTable& table, const LookupCode& code, size_t i) {
    if (i >= table.titleAlphas.size() || table.titleAlphas[i].empty() || i >= code.valueAlphas.size()) return false;
    if (isVat(table) && i == 5) return false;
    return languageShown(table, i);
}

// The code's validation: trimmed and upper-cased in the control; an empty first description of a
// translated table takes the code in proper case.
GenValidate codeValidate(bool isTranslation) {
    return [isTranslation](GenControls controls, PageRef) {
        const GenControlPtr code = Field::getControl(controls, alphaName(0));
        if (!code) return lookupAnswer("");
        const std::string typed = code->value.is<std::string>() ? code->value.get<std::string>() : std::string();
        const std::string value = StringTools::toUpper(StringTools::trim(typed));
        // The controls are held by pointer, so this changes the form's own control although the
        // list was passed by value.
        code->value = GenValue(value);
        if (isTranslation) {
            const GenControlPtr description = Field::getControl(controls, alphaName(1));
            // Only an empty description is filled, so text the user already entered is never
            // replaced. Typing " red " in the code field stores "RED" there and derives the
            // description from "RED".
            if (description && description->value.is<std::string>() && description->value.get<std::string>().empty())
                description->value = GenValue(StringTools::toProper(value));
        }
        // A command rather than an error text: it is returned because the values of controls were
        // changed here.
        return lookupAnswer("{CMD:UPDATE_CONTROLS}");
    };
}

// Fills the comment with the standard layout, but only when it is empty: a layout already entered
// has to be cleared by the user first, so one click cannot overwrite it.
Task<std::string> layoutButton(GenControls controls, PageRef) {
    const GenControlPtr comment = Field::getControl(controls, kComment);
    if (!comment) co_return TS::l("454^Error: comment control not found");
    if (comment->value.is<std::string>() && !comment->value.get<std::string>().empty())
        co_return TS::lArgs("455^The {0} must be empty to get the standard layout", {DynValue(comment->label)});
    comment->value = GenValue(UiGenLookupCode::standardReceiptLayout());
    co_return std::string("{CMD:UPDATE_CONTROLS}");
}

// The Peppol VAT category of a sale code, with the suggestion its booking code makes.
void addPeppolCategory(GenControls& controls, const LookupCode& code) {
    if (V::whole(code, 3) == 1) return;  // a purchase code has none
    const std::string memo = code.valueComment.value_or("");
    const std::string suggested = VatLDAO::didazedu2Peppol(code.code);
    // The control starts on the stored category, and only an empty one is replaced by the
    // suggestion. With "S" suggested: an empty memo preselects "S" with a green text, and nothing
    // is stored until the user saves; a memo of "S" shows no text; a memo of "AE" stays selected
    // with a red text asking for a correction. Without a suggestion the memo is shown as it is.
    std::string value = memo;
    std::string explanation;
    ArgbColor colour = kGreen;
    if (!suggested.empty() && memo.empty()) {
        explanation = TS::lArgs("2944^The Didazedu code '{0}' suggests the PEPPOL VAT category code '{1}'\n",
                                {DynValue(code.code), DynValue(suggested)}) +
                      TS::l("2945^Save to accept this suggestion.");
        value = suggested;
    } else if (!suggested.empty() && memo != suggested) {
        explanation = TS::lArgs("2946^The Didazedu code '{0}' suggests the PEPPOL VAT category code '{1}' instead of '{2}'\n",
                                {DynValue(code.code), DynValue(suggested), DynValue(memo)}) +
                      TS::l("2947^You should correct it and save.");
        colour = kRed;
    }
    Field::Items items;
    for (const auto& [key, label] : Maps::peppolVatID()) items.emplace(key, label);
    // The drop-down takes the name of the comment control because the category is kept in
    // valueComment. The save therefore stores it by the same path as an ordinary comment.
    controls.push_back(Field::dropdownCodeNameControl(value, kComment, std::move(items), TS::l("1281^PEPPOL VAT category")));
    if (!explanation.empty()) {
        GenControlPtr text = Field::explanations(explanation);
        text->textStyle = TextStyle{.color = colour, .fontSize = 12};
        controls.push_back(std::move(text));
    }
}

// The text of a control that must hold one; the error when it holds something else.
std::optional<std::string> textValue(const GenControl& control, std::string& error) {
    // An empty text is a valid result. Callers must test for nullopt, not for an empty string, to
    // know that error was set.
    if (control.value.is<std::string>()) return StringTools::trim(control.value.get<std::string>());
    error = "stringGet(" + control.fieldName + ") : control.value " + control.value.toText() + " is not a String";
    return std::nullopt;
}

// Writes the form's controls into the code, for the values the table uses. A used value whose
// control is not on the form keeps what is stored, as does a secret left empty. "" or the error.
std::string writeControls(const LookupTable& table, LookupCode& code, GenControls& controls) {
    std::string error;
    // Starts at 1 because slot 0 is the code, which genFormSave checks and writes itself before
    // calling this.
    for (size_t i = 1; i < table.titleAlphas.size() && i < code.valueAlphas.size(); ++i) {
        if (table.titleAlphas[i].empty()) continue;
        const GenControlPtr c = Field::getControl(controls, alphaName(i));
        if (!c) continue;
        std::optional<std::string> text = textValue(*c, error);
        if (!text) return error;
        // The form sends a masked control out blank, so a blank one coming back means the user did
        // not touch it. Writing it would erase the stored secret.
        if (text->empty() && isMasked(table, code, c->fieldName)) continue;
        code.valueAlphas[i] = std::move(*text);
    }
    for (size_t i = 0; i < table.titleNumerics.size() && i < code.valueNumerics.size(); ++i) {
        if (table.titleNumerics[i].empty()) continue;
        // A number picked from a picture's drop-down and one typed in a number field are read back
        // through the same conversion.
        if (const GenControlPtr c = Field::getControl(controls, numericName(i))) code.valueNumerics[i] = Field::floatGetFromControl(*c);
    }
    for (size_t i = 0; i < table.titleBooleans.size() && i < code.valueBooleans.size(); ++i) {
        if (table.titleBooleans[i].empty()) continue;
        const GenControlPtr c = Field::getControl(controls, booleanName(i));
        if (!c) continue;
        // Stopping halfway does no harm to the stored record: the slots already written belong to
        // the caller's working copy, which is not saved when an error comes back.
        if (!c->value.is<bool>())
            return "booleanGet(" + c->fieldName + ") : control.value " + c->value.toText() + " is not a boolean";
        code.valueBooleans[i] = c->value.get<bool>();
    }
    // VAT is named apart because its category lives in the comment even when the table gives the
    // comment no title.
    if (!table.titleComment.empty() || isVat(table)) {
        if (const GenControlPtr c = Field::getControl(controls, kComment)) {
            std::optional<std::string> text = textValue(*c, error);
            if (!text) return error;
            // A masked comment follows the same rule as a masked alpha: empty keeps what is
            // stored. For an ordinary comment, empty is written and clears it.
            if (!text->empty() || !isMasked(table, code, kComment)) code.valueComment = std::move(*text);
        } else if (isVat(table) && V::whole(code, 3) == 1) {
            code.valueComment = std::string();  // a purchase code has no Peppol category
        }
    }
    return "";
}

}  // namespace

UiGenLookupCode::UiGenLookupCode() : GenListForm(GenListForms::lookupCode) {}

Task<std::string> UiGenLookupCode::genListGetTitle(GenRequest r) {
    // Failures and refusals are returned as the title itself; lastError is not touched here.
    Result<std::optional<LookupTable>> table = LookupTableLDAO::get(r.parentId);
    if (!table.ok()) co_return table.error();
    if (!table.value()) co_return tableNotFound("genListGetTitle", r.parentId);
    if (std::string refused = refusalOf(*table.value()); !refused.empty()) co_return refused;
    const std::vector<std::string>& names = table.value()->names;
    co_return names.empty() ? table.value()->name : names[0];
}

Task<GenCards> UiGenLookupCode::genListGetCards(GenRequest r) {
    Result<std::optional<LookupTable>> found = LookupTableLDAO::get(r.parentId);
    if (!found.ok()) co_return getErrorCards(found.error());
    if (!found.value()) co_return getErrorCards(tableNotFound("genListGetCards", r.parentId));
    const LookupTable& table = *found.value();
    if (std::string refused = refusalOf(table); !refused.empty()) co_return getErrorCards(refused);
    LookupCodeLDAO codes(table.name);
    GenCards cards;
    // This branch runs only when the caller gives both a type and a region. These are tested here
    // in memory, so the codes are read without count or offset and the paging is done after the
    // test. Paging in the read would count codes that do not match and give short or shifted
    // pages.
    if (isVat(table) && r.args && r.args->count("type") && r.args->count("region")) {
        // Counted as the VAT reads count them: a type of 0 and a region of 0 ask for any.
        const std::int64_t type = MasterDataCommon::argInteger(*r.args, "type");
        const std::int64_t region = MasterDataCommon::argInteger(*r.args, "region");
        Result<std::vector<LookupCode>> all = codes.getList({.filter = r.filter});
        if (!all.ok()) co_return getErrorCards(all.error());
        std::int64_t skipped = 0;
        for (const LookupCode& code : all.value()) {
            if (!VatLDAO::typeMatches(V::whole(code, 3), type == 0 ? std::nullopt : std::optional<std::int64_t>(type)) ||
                !VatLDAO::regionMatches(V::whole(code, 4), region))
                continue;
            // Counts matching codes only. With an offset of 2 the first two matches see 0 and 1
            // and are passed over, and the third sees 2 and becomes the first card.
            if (skipped++ < r.offset) continue;
            cards.push_back(cardOf(code, table));
            // A count of 0 or less means no limit.
            if (r.count > 0 && static_cast<std::int64_t>(cards.size()) >= r.count) break;
        }
        co_return cards;
    }
    // The ordinary path splits the request's filter into the deleted flag and the text left to
    // search for, and leaves the paging to the read.
    const auto [isDeleted, search] = MasterDataCommon::deletedFilter(r.filter);
    Result<std::vector<LookupCode>> page =
        codes.getList({.count = r.count, .filter = search, .isDeleted = isDeleted, .offset = r.offset});
    if (!page.ok()) co_return getErrorCards(page.error());
    cards.reserve(page->size());
    for (const LookupCode& code : page.value()) cards.push_back(cardOf(code, table));
    co_return cards;
}

Task<GenCardPtr> UiGenLookupCode::genListGetCard(GenRequest r) {
    Result<std::optional<LookupCode>> code = LookupCodeLDAO::get(r.objectId);
    if (!code.ok()) co_return getErrorCard(code.error());
    if (!code.value())
        co_return getErrorCard(tableName + ".genListGetCard: lookupCode id " + std::to_string(r.objectId) + " not found");
    // The request is used for its objectId only, so the table, and with it the right to see the
    // card, is found through the code.
    Result<std::optional<LookupTable>> table = tableOfCode(*code.value());
    if (!table.ok()) co_return getErrorCard(table.error());
    if (!table.value())
        co_return getErrorCard(tableName + ".genListGetCards: LookupTable id " +
                               std::to_string(code.value()->lookupTableId) + " not found");
    if (std::string refused = refusalOf(*table.value()); !refused.empty()) co_return getErrorCard(refused);
    co_return cardOf(*code.value(), *table.value());
}

Task<std::string> UiGenLookupCode::genFormGetTitle(GenRequest r) {
    Result<std::optional<LookupTable>> table = LookupTableLDAO::get(r.parentId);
    if (!table.ok()) co_return table.error();
    if (!table.value()) co_return tableNotFound("genFormGetTitle", r.parentId);
    if (std::string refused = refusalOf(*table.value()); !refused.empty()) co_return refused;
    const std::vector<std::string>& names = table.value()->names;
    co_return MasterDataCommon::formTitle(r.objectId, names.empty() ? table.value()->name : names[0]);
}

Task<GenControls> UiGenLookupCode::genFormGetControls(GenRequest r) {
    lastError.clear();
    // A failing form is still a form: it holds one text control with the error, which is also
    // logged and kept in lastError.
    const auto fail = [this](const std::string& why) {
        lastError = "ERROR UiGenLookupCode.genFormGetControls: " + why;
        LogService::error(lastError);
        return GenControls{GenControl::text(lastError)};
    };
    if (r.parentId == 0) co_return fail("lookupTable_id cannot be 0");
    Result<std::optional<LookupTable>> found = LookupTableLDAO::get(r.parentId);
    if (!found.ok()) co_return fail(found.error());
    if (!found.value()) co_return fail(tableNotFound("genFormGetControls", r.parentId));
    const LookupTable table = std::move(*found.value());
    if (std::string refused = refusalOf(table); !refused.empty()) co_return fail(refused);
    // For an objectId of 0 this blank code is what the form shows; otherwise it is replaced by the
    // stored one.
    LookupCode code = LookupCodeLDAO::create();
    if (r.objectId != 0) {
        Result<std::optional<LookupCode>> stored = LookupCodeLDAO::get(r.objectId);
        if (!stored.ok()) co_return fail(stored.error());
        // A code of another table is not shown under this one: its rights and masks are its own.
        if (!stored.value() || stored.value()->lookupTableId != table.lookupTableId)
            co_return fail("the LookupCode id " + std::to_string(r.objectId) + " does not exist");
        code = std::move(*stored.value());
    }
    // Noted once the code has passed the checks, for a new code too. genFormDelete compares a
    // later read against it.
    shown_->remember(code.id, code.deleted);

    GenControls controls;
    // Each beginStick needs its finishStick: the alphas, the numerics and the booleans form three
    // separate groups.
    Field::beginStick(controls);
    for (size_t i = 0; i < table.titleAlphas.size(); ++i) {
        if (!alphaShown(table, code, i)) continue;
        // The list of lengths may be shorter than the list of titles; a missing length is passed
        // as 0.
        const int length = i < table.lengthAlphas.size() ? static_cast<int>(table.lengthAlphas[i]) : 0;
        GenControlPtr c = Field::stringControl(alphaName(i), table.titleAlphas[i], length, code.valueAlphas[i]);
        if (i == 0) {
            // A code can be typed only while the record is new. The save enforces the same rule by
            // refusing a code that differs from the stored one.
            c->isReadOnly = r.objectId != 0;
            c->validate = codeValidate(table.isTranslation);
        }
        if (isMasked(table, code, c->fieldName)) {
            // The control was just built with the stored value, so all three copies are blanked.
            // Clearing value alone would leave the secret in initialValue and previousValue.
            c->value = c->initialValue = c->previousValue = GenValue(std::string());
            c->obscureText = true;
        }
        controls.push_back(std::move(c));
    }
    Field::finishStick(controls);
    Field::beginStick(controls);
    for (size_t i = 0; i < table.titleNumerics.size() && i < code.valueNumerics.size(); ++i) {
        if (table.titleNumerics[i].empty()) continue;
        const std::string picture = i < table.pictureNumerics.size() ? table.pictureNumerics[i] : std::string();
        if (std::optional<Field::Items> items = pictureChoices(picture)) {
            // The drop-down's keys are whole numbers as text, while the slot holds a
            // floating-point number. Rounding first turns 2.0 into "2"; converting the double
            // directly would give "2.000000", which matches no item.
            const std::int64_t chosen = static_cast<std::int64_t>(std::llround(code.valueNumerics[i]));
            controls.push_back(Field::dropdownNameControl(std::to_string(chosen), numericName(i), std::move(*items),
                                                          table.titleNumerics[i]));
        } else {
            controls.push_back(Field::floatControl(numericName(i), table.titleNumerics[i], code.valueNumerics[i]));
        }
    }
    Field::finishStick(controls);
    Field::beginStick(controls);
    for (size_t i = 0; i < table.titleBooleans.size() && i < code.valueBooleans.size(); ++i) {
        if (table.titleBooleans[i].empty()) continue;
        controls.push_back(Field::booleanControl(code.valueBooleans[i], booleanName(i), table.titleBooleans[i]));
    }
    Field::finishStick(controls);
    bool hasComment = false;
    if (isVat(table)) {
        addPeppolCategory(controls, code);
        hasComment = Field::getControl(controls, kComment) != nullptr;
    } else if (!table.titleComment.empty()) {
        const bool masked = isMasked(table, code, kComment);
        GenControlPtr memo = GenControl::textField(
            kComment, table.titleComment,
            {.initialValue = masked ? std::string() : code.valueComment.value_or(""),
             .isMultiline = true,
             .obscureText = masked,
             .maxLength = 100000,
             .maxLines = 10,
             .textStyle = TextStyle{.color = kBlack, .fontSize = 11, .fontFamily = std::string(kFixedFontFamily)}});
        controls.push_back(std::move(memo));
        hasComment = true;
    }
    // The button writes into the comment control, so it is offered only when the form has one.
    if (table.name == kInvoiceLayout && hasComment)
        controls.push_back(GenControl::buttonFunction(TS::l("453^Get standard layout"), layoutButton,
                                                      {.fieldName = kGetLayoutButton}));
    MasterDataCommon::addButtons(controls, code.deleted, r.objectId == 0);
    co_return controls;
}

Task<std::int64_t> UiGenLookupCode::genFormSave(GenRequest r) {
    lastError.clear();
    // A result of 0 means failure, with the reason in lastError. With log set, the message gets
    // the technical prefix and goes to the log; without it, the text reaches the user as it is,
    // which suits refusals such as a missing or duplicate code.
    const auto refuse = [this](const std::string& why, bool log) -> std::int64_t {
        lastError = log ? "ERROR UiGenLookupCode.genFormSave: " + why : why;
        if (log) LogService::error(lastError);
        return 0;
    };
    if (r.parentId == 0) co_return refuse("lookupTable_id cannot be 0", true);
    Result<std::optional<LookupTable>> found = LookupTableLDAO::get(r.parentId);
    if (!found.ok()) co_return refuse(found.error(), true);
    if (!found.value()) co_return refuse(tableNotFound("genFormSave", r.parentId), true);
    const LookupTable table = std::move(*found.value());
    // Whatever the save's outcome, the settings are read again from the database.
    std::shared_ptr<void> settingsRead;
    // A shared_ptr built from nullptr and a deleter still calls the deleter when it is destroyed,
    // so the settings cache is cleared at every way out from here on: refusals, errors and
    // success. A unique_ptr would skip its deleter for a null pointer.
    if (isParam(table)) settingsRead = std::shared_ptr<void>(nullptr, [](void*) { CacheService::clearSettings(); });
    if (std::string refused = refusalOf(table); !refused.empty()) co_return refuse(refused, false);

    std::optional<LookupCode> stored;
    if (r.objectId != 0) {
        Result<std::optional<LookupCode>> got = LookupCodeLDAO::get(r.objectId);
        if (!got.ok()) co_return refuse(got.error(), true);
        if (!got.value()) co_return refuse("LookupCode " + std::to_string(r.objectId) + ": not found", true);
        stored = std::move(*got.value());
    }
    GenControls controls = r.controls;
    std::string typed;
    // Without the code control, typed stays empty. A new code is then refused as required, and an
    // existing one is refused as modified, so the form must send this control even when it is
    // read-only.
    if (const GenControlPtr c = Field::getControl(controls, alphaName(0))) {
        std::string error;
        std::optional<std::string> text = textValue(*c, error);
        if (!text) co_return refuse(error, true);
        typed = std::move(*text);
    }
    // Only a code that is being set for the first time is upper-cased. An existing code is
    // compared as it was sent: a stored "abc" comes back as "abc" and passes, whereas upper-casing
    // it would make it look modified.
    const bool takesTyped = !stored || V::alpha(*stored, 0).empty();
    // The code as its validation leaves it, whether or not the field was validated.
    if (takesTyped) typed = StringTools::toUpper(typed);

    LookupCodeLDAO codes(table.name);
    LookupCode code;
    if (!stored && typed.empty()) {
        const std::string label = table.titleAlphas.empty() ? std::string("Code") : table.titleAlphas[0];
        co_return refuse(TS::lArgs("2304^The field '{0}' is required", {DynValue(label)}), false);
    }
    if (!stored) {
        // Duplicates are searched through the reader made for this table, and only for a new code,
        // since an existing one cannot change.
        Result<std::optional<LookupCode>> same = codes.getByCode(typed);
        if (!same.ok()) co_return refuse(same.error(), false);
        if (same.value())
            co_return refuse(TS::lArgs("456^The code '{0}' already exist for '{1}'",
                                       {DynValue(typed), DynValue(V::alpha(*same.value(), 1))}),
                             false);
        code = LookupCodeLDAO::create();
        code.lookupTableId = table.lookupTableId;
        code.code = typed;
        code.deleted = false;
    } else {
        // Moves the stored record out, which is why takesTyped had to be worked out from it
        // earlier.
        code = std::move(*stored);
    }
    const std::string storedCode = V::alpha(code, 0);
    // Once set, a code is fixed: stored "A1" with typed "A2" is refused. A stored record whose
    // code is still empty may receive one here.
    if (!storedCode.empty() && storedCode != typed)
        co_return refuse("LookupCode " + std::to_string(r.objectId) + ": the code '" + storedCode +
                             "' is modified by '" + typed + "'",
                         true);
    // The rights were checked on the table of parentId, so a code belonging to another table must
    // not be saved under it.
    if (code.lookupTableId != table.lookupTableId)
        co_return refuse("LookupCode " + std::to_string(r.objectId) + ": the lookup table is modified", true);
    // The code is kept twice, in slot 0 and in its own field. The slot always takes the accepted
    // text; the field is filled only when it is empty.
    if (!code.valueAlphas.empty()) code.valueAlphas[0] = typed;
    if (code.code.empty()) code.code = typed;
    if (std::string e = writeControls(table, code, controls); !e.empty()) co_return refuse(e, true);

    lastError = codes.save(code);
    if (!lastError.empty()) co_return 0;
    if (isVat(table) && DbfTools::isDbfPackage()) {
        // After the commit, off the window thread; the save stands whatever the DBF files answer.
        auto job = [written = code]() -> std::string {
            // The job works on its own copy of the saved code, so it shares nothing with this
            // coroutine while it runs on another thread.
            const std::string e = DbfTools::writeInDbf({written}, "tableid,vala1,memo");
            if (!e.empty()) LogService::error("UiGenLookupCode.genFormSave: VAT code '" + written.code + "' not written to DBF: " + e);
            return e;
        };
        // With a context the job runs in the background and is awaited; without one it runs
        // directly on the calling thread. The answer is dropped in both cases because the job has
        // already logged its error.
        if (r.context.get()) (void)co_await r.context.background<std::string>(job);
        else (void)job();
    }
    co_return code.id;
}

Task<std::int64_t> UiGenLookupCode::genFormDelete(GenRequest r) {
    lastError.clear();
    const std::string prefix = "ERROR: UiGenLookupCode.genFormDelete ";
    // Unlike the one in the save, this adds no prefix: callers that want it put it in the message
    // themselves.
    const auto refuse = [this](const std::string& why, bool log) -> std::int64_t {
        lastError = why;
        if (log) LogService::error(why);
        return 0;
    };
    if (r.objectId == 0) co_return refuse(prefix + "requires objectId != 0", true);
    Result<std::optional<LookupCode>> found = LookupCodeLDAO::get(r.objectId);
    if (!found.ok()) co_return refuse(found.error(), false);
    if (!found.value()) co_return refuse(prefix + "LookupCode id " + std::to_string(r.objectId) + " not found", true);
    // Shared, because the server job below keeps its own reference to the code for as long as it
    // needs it.
    auto code = std::make_shared<LookupCode>(std::move(*found.value()));
    Result<std::optional<LookupTable>> table = tableOfCode(*code);
    if (!table.ok()) co_return refuse(table.error(), false);
    if (table.value()) {
        if (std::string refused = refusalOf(*table.value()); !refused.empty()) co_return refuse(refused, false);
    }
    // Compares the deleted state noted when the form was built with the one just read. A non-empty
    // answer stops the delete before anything is changed, so the user does not act on a state that
    // is no longer current.
    if (std::string stale = shown_->check(r.objectId, code->deleted, "lookupCode"); !stale.empty())
        co_return refuse(stale, false);
    // Held across the wait: the job may outlive this frame's page.
    [[maybe_unused]] std::shared_ptr<GenListForm> self = shared_from_this();
    const std::int64_t id = r.objectId;
    const std::string e = co_await MasterDataCommon::runServerJob(r.context, [code] { return LookupCodeLDAO::delete_(*code); });
    if (!e.empty()) co_return refuse(e, false);
    co_return id;
}

Task<std::string> UiGenLookupCode::genGetDropdownDisplay(GenRequest r) {
    if (r.objectId == 0) co_return std::string();
    Result<std::optional<LookupCode>> code = LookupCodeLDAO::get(r.objectId);
    if (!code.ok()) co_return code.error();
    if (!code.value()) co_return std::to_string(r.objectId) + " not found";
    const LookupCode& c = *code.value();
    // Slot 0 is preferred, and the separate code field serves only a record that has no alpha
    // values.
    co_return c.valueAlphas.empty() ? c.code : c.valueAlphas[0];
}

GenCardPtr UiGenLookupCode::cardOf(const LookupCode& code, const LookupTable& table) {
    // A secret setting is shown as set, never as itself.
    const std::string second = isParam(table) ? UiGenParam::valueLine(code) : V::alpha(code, 1);
    GenControls main = {
        GenControl::text(V::alpha(code, 0), {.textStyle = TextStyle{.color = kBlack, .fontSize = 16, .fontWeight = 700}}),
        GenControl::text(second, {.textStyle = TextStyle{.color = kGrey, .fontSize = 14}}),
    };
    // The category line appears for types from 2 up, in red when the category is missing. The
    // form's test is wider: it leaves out type 1 only, so a code of type 0 has the control there
    // but no line here.
    if (isVat(table) && V::whole(code, 3) >= 2) {
        const std::string memo = code.valueComment.value_or("");
        const std::string shown = memo.empty() ? TS::l("2943^missing") : memo;
        main.push_back(GenControl::text(TS::lArgs("2942^Peppol VAT category: {0}", {DynValue(shown)}),
                                        {.textStyle = TextStyle{.color = memo.empty() ? kRed : kGreen, .fontSize = 14}}));
    }
    std::vector<GenCardColumn> columns{GenCardColumn::variableWidth(std::move(main), 100)};
    // The icon column exists only for a code that still waits to be synchronized, and the icon is
    // given the last synchronization error.
    if (code.isToSynchronize)
        columns.push_back(GenCardColumn::fixedWidth({Field::toSynchronizeIcon(code.synchronizeError)}, 50));
    return GenCard::make(std::move(columns), code.id);
}

std::string UiGenLookupCode::standardReceiptLayout() {
    // The layout is 47 characters wide and the heading is centred by counted spaces: the shop name
    // has 21 characters, which leaves 26, hence 13 in front. A different heading needs its padding
    // counted again.
    const std::string rule(47, '-');
    const std::vector<std::string> lines = {
        "h:" + std::string(13, ' ') + "THE CLOTHING BOUTIQUE",
        "h:" + std::string(17, ' ') + "123 Star Road",
        "h:" + std::string(19, ' ') + "ZIP City",
        "h:" + std::string(15, ' ') + "+32 2 123 45 67",
        "h:" + std::string(11, ' ') + "https://shop.example.com/",
        "h:",
        "h:{{D.date#f=dd/MM/yyyy}} {{D.date#f=HH:mm}}",
        "h:" + rule,
        "r:{{R.name}} {{R.colorId}} {{R.size}}",
        "r:{{R.qty#l=5}} x {{R.unitPrice#l=10}} {{R.discount%#l=5}}" + std::string(3, ' ') +
            "{{R.amountVatIncluded#l=24}}",
        "f:" + rule,
        "f:Total: {{D.amountToPay#l=39}}",
        "f:" + rule,
        "f:{{D.payments}}",
        "f:",
        "f:You was served by {{D.agentName}}",
        "f:Thank you for your visit!",
        "f:",
        "f:",
    };
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace neska
