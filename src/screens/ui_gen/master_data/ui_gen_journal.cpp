// The journal screen over the master-data flow.

#include "screens/ui_gen/master_data/ui_gen_journal.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "logic/services/session_caches.h"
#include "logic/services/use.h"
#include "model/dictionary/tables/dic_journal.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/status.h"
#include "model/services/maps.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/shared_look.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/status_ldao.h"

namespace neska {

namespace {

constexpr const char* kLayoutTable = "INVOICE_LAYOUT";
constexpr const char* kCode = "@journalId";
constexpr const char* kStatus = "@initialStatus";
constexpr const char* kLinkedSeparator = "familyLinkedJournals";
constexpr const char* kLinkedHeading = "subFamilyJournal";
// Statuses of documents, by journal type.
constexpr const char* kDocumentEntity = "D";

const TextStyle kJournalTitle{.color = 0xFF000000, .fontSize = 16, .fontWeight = 700};
const TextStyle kJournalBody{.color = 0xFF898989, .fontSize = 14};

Task<std::string> journalText(std::string text) { co_return text; }

std::string firstName(const Journal& j) {
    // A journal whose names were never filled shows its single name.
    return !j.names.empty() && !j.names.front().empty() ? j.names.front() : j.name;
}

struct JournalTraits {
    using Record = Journal;
    static const char* tableName() { return "Journal"; }
    static const char* screenClass() { return "UiGenJournal"; }
    static const char* recordName() { return "journal"; }
    static const char* formRecordName() { return "journal"; }
    static std::string singular() { return TS::l("191^journal"); }
    static std::string saveNotFound(std::int64_t id) { return "ERROR: Journal id " + std::to_string(id) + ": not found"; }
    static std::string deleteNotFound(std::int64_t id) {
        return TS::lArgs("197^Journal id {0} not found", {DynValue(std::to_string(id))});
    }
    static std::string duplicateMessage() { return TS::l("196^A journal with the same code already exists"); }
    static std::string dropdownNotFound(std::int64_t id) { return "journal " + std::to_string(id) + " not found"; }
    static Result<std::optional<Journal>> get(std::int64_t id) { return JournalLDAO::get(id); }
    static Result<Journal> create() { return JournalLDAO::create(); }
    static Result<std::vector<Journal>> list(bool isDeleted, const std::string& search, std::int64_t offset,
                                             std::int64_t count) {
        return JournalLDAO::getList(count, search, isDeleted, offset);
    }
    static Result<std::optional<Journal>> sameKey(const Journal& j) { return JournalLDAO::getSameKeyObject(j); }
    static std::string save(Journal& j) { return JournalLDAO::save(j); }
    static std::string remove(Journal& j) { return JournalLDAO::delete_(j); }
    static std::string dropdownText(const Journal& j) { return j.journalId + " - " + firstName(j); }
    static GenCardPtr card(const Journal& j) { return UiGenJournal::_getGenCard(j); }
};

using JournalFlow = MasterDataFlow<JournalTraits>;

bool isJournalType(const std::string& type) {
    for (const auto& [code, label] : Maps::journalTypes())
        if (code == type) return true;
    return false;
}

// The dictionary control of that field in the list, whatever its type character; none when the
// form does not hold it.
GenControlPtr fieldControl(const GenControls& controls, const std::string& fieldName) {
    for (const GenControlPtr& c : controls)
        if (c && c->controlType != GenControlType::text &&
            FieldDictionary::getJustFieldNameOfControl(c->fieldName) == fieldName)
            return c;
    return nullptr;
}

void showField(const GenControls& controls, const std::string& fieldName, bool visible) {
    if (GenControlPtr c = fieldControl(controls, fieldName)) c->isVisible = visible;
}

std::string textValue(const GenControlPtr& c) {
    return c && c->value.is<std::string>() ? c->value.get<std::string>() : std::string();
}

// The statuses of documents of the type, code to "code - name"; a code not among them (a status
// since gone, or one of another type) stays offered under its own code, so that it is kept.
Result<Field::Items> statusItems(const std::string& type, const std::string& current) {
    Field::Items items{{"", ""}};
    if (!type.empty()) {
        Result<std::vector<Status>> found = StatusLDAO::getListFilter(
            0, {{"entity", std::string(kDocumentEntity)}, {"journalType", type}, {"deleted", false}});
        if (!found.ok()) return failure(found.error());
        for (const auto& [code, name] : StatusLDAO::getMap(found.value()))
            items.emplace(code, name.empty() ? code : code + " - " + name);
    }
    if (!items.count(current)) items.emplace(current, current);
    return items;
}

// The status drop-down holds the code itself, which the save writes back as it is.
GenControlPtr statusControl(const std::string& type, const std::string& current, const std::string& label) {
    Result<Field::Items> items = statusItems(type, current);
    if (!items.ok()) return Field::textControl(label + ": " + items.error(), {.textStyle = TextStyle{.color = 0xFFFF0000}});
    return Field::dropdownControl(current, GenDropdownDisplay::name, kStatus, std::move(items).value(), label);
}

// Each layout's error ("" when its code exists or was added).
std::vector<std::string> addMissingLayouts(const std::vector<std::string>& names) {
    std::vector<std::string> errors;
    errors.reserve(names.size());
    for (const std::string& name : names) errors.push_back(UiGenJournal::_addMissingLayout(name));
    return errors;
}

// Whether adding a layout may have to create its table, which a cloud folder asks its server.
bool layoutTableMayBeCreated() {
    if (!SessionService::isDbCloud()) return false;
    Result<std::int64_t> id = LookupTableLDAO::getTableIdSync(kLayoutTable, false);
    return !id.ok() || id.value() == 0;
}

// The type the save will store: the visible type control's, else the record's.
std::string typeToSave(const GenControls& controls, const std::string& stored) {
    const GenControlPtr c = fieldControl(controls, "type");
    if (!c || !c->isVisible) return stored;
    return StringTools::trim(textValue(c));
}

}  // namespace

UiGenJournal::UiGenJournal() : GenListForm(GenListForms::journal) {}

const std::string& UiGenJournal::localFolderAddRefusal() {
    static const std::string text = "A journal cannot be added in a local-only or DBF-bridged folder.";
    return text;
}

const std::string& UiGenJournal::localFolderDeleteRefusal() {
    static const std::string text = "A journal cannot be deleted in a local-only or DBF-bridged folder.";
    return text;
}

std::string UiGenJournal::getJournalTypeName(const std::string& type) {
    for (const auto& [code, label] : Maps::journalTypes())
        if (code == type) return label;
    return TS::lArgs("188^journal type {0} unknown", {DynValue(type)});
}

std::string UiGenJournal::checkCode(const std::string& journalId) {
    bool bad = journalId.find("..") != std::string::npos;
    for (const unsigned char ch : journalId) {
        if (ch < 0x20 || ch == 0x7F) bad = true;
        switch (ch) {
        case '/': case '\\': case ':': case '"': case '\'': case '`':
        case '[': case ']': case '(': case ')': case '{': case '}': case '<': case '>':
            bad = true;
            break;
        default:
            break;
        }
    }
    if (!bad) return "";
    return "The journal code '" + journalId +
           "' is refused: it names the journal's files, so it may hold no path separator (/ \\ :), no \"..\", "
           "no quote, no bracket and no control character.";
}

Task<std::string> UiGenJournal::genListGetTitle(GenRequest) { co_return TS::l("189^journals"); }

Task<GenCards> UiGenJournal::genListGetCards(GenRequest r) { co_return JournalFlow::listCards(r); }

Task<GenCardPtr> UiGenJournal::genListGetCard(GenRequest r) { co_return JournalFlow::listCard(r.objectId); }

Task<std::string> UiGenJournal::genFormGetTitle(GenRequest r) { co_return JournalFlow::formTitle(r.objectId); }

Task<std::string> UiGenJournal::genGetDropdownDisplay(GenRequest r) { co_return JournalFlow::dropdown(r.objectId); }

GenCardPtr UiGenJournal::_getGenCard(const Journal& j) {
    GenControls avatar{GenControl::circleAvatar(toColor(JournalLDAO::backColors(&j)), "ca" + std::to_string(j.id),
                                                JournalLDAO::initials(&j),
                                                TextStyle{.color = 0xFFFFFFFF, .fontSize = 12})};
    const std::optional<std::string> first = j.names.empty() ? std::optional<std::string>() : j.names.front();
    const std::optional<std::string> vat =
        j.isVatIncluded ? std::optional<std::string>(TS::l("190^VAT included")) : std::optional<std::string>();
    GenControls body{Field::textControl(j.journalId + " (" + getJournalTypeName(j.type) + ")", {.textStyle = kJournalTitle})};
    if (std::string lines = StringTools::concatenate({j.name, first, vat}, "\n"); !lines.empty()) {
        GenControlPtr text = Field::textControl(std::move(lines), {.textStyle = kJournalBody});
        // One line each: the card wraps only a text that says it may.
        text->isMultiline = true;
        body.push_back(std::move(text));
    }
    GenControls right{Field::textControl(j.displayOrder == 0 ? std::string() : std::to_string(j.displayOrder)),
                      Field::textControl(""), Field::textControl(j.warehouseCode, {.textStyle = kJournalTitle})};
    return GenCard::make({GenCardColumn::fixedWidth(std::move(avatar), 50),
                          GenCardColumn::variableWidth(std::move(body), 100),
                          GenCardColumn::fixedWidth(std::move(right), 50)},
                         j.id);
}

std::string UiGenJournal::_validateType(const GenControls& controls) {
    const std::string type = StringTools::trim(textValue(fieldControl(controls, "type")));
    if (type.empty()) return TS::l("194^The type is mandatory");
    if (!isJournalType(type)) return TS::lArgs("195^The type {0} is unknown", {DynValue(type)});
    struct Shown {
        bool separator, flags, heading, order, adjustment, invoice, creditNote;
    };
    Shown s{false, false, false, false, false, false, false};
    if (JournalLDAO::isTypeDelivery(type)) s = {true, true, true, true, false, true, false};
    else if (JournalLDAO::isTypeInvoice(type)) s = {true, false, false, false, false, false, true};
    else if (JournalLDAO::isTypeStockTransfer(type)) s = {true, false, false, false, true, false, false};
    Field::setVisible(controls, kLinkedSeparator, s.separator);
    showField(controls, "isNoInvoicing", s.flags);
    showField(controls, "isNoUpdateBackorders", s.flags);
    Field::setVisible(controls, kLinkedHeading, s.heading);
    showField(controls, "journalIdOrder", s.order);
    showField(controls, "journalIdAdjustment", s.adjustment);
    showField(controls, "journalIdInvoice", s.invoice);
    showField(controls, "journalIdCreditNote", s.creditNote);
    // The initial status is one of the type's.
    if (GenControlPtr status = Field::getControl(controls, kStatus); status && status->dropdownItems) {
        Result<Field::Items> items = statusItems(type, textValue(status));
        if (!items.ok()) return items.error();
        status->dropdownItems = std::move(items).value();
    }
    return "{CMD:UPDATE_CONTROLS}";
}

std::string UiGenJournal::_addMissingLayout(const std::string& layoutName) {
    if (layoutName.empty()) return "";
    LookupCodeLDAO layouts(kLayoutTable, false);
    Result<std::optional<LookupCode>> found = layouts.getByCode(layoutName);
    // A read that failed says nothing of the code: nothing is added.
    if (!found.ok()) return found.error();
    if (found.value()) return "";
    LookupCode code = LookupCodeLDAO::create();
    code.code = layoutName;
    if (code.valueAlphas.empty()) code.valueAlphas.resize(1);
    code.valueAlphas[0] = layoutName;
    return layouts.save(code);
}

Task<GenControls> UiGenJournal::genFormGetControls(GenRequest r) {
    lastError.clear();
    const bool local = Use::isLightVersion();
    if (r.objectId == 0 && local) {
        lastError = localFolderAddRefusal();
        co_return UiTools::genFormError(lastError);
    }
    GenControls error;
    std::optional<Journal> journal = JournalFlow::formRecord(*this, r.objectId, error);
    if (!journal) co_return error;
    shown_->remember(journal->id, journal->deleted);
    bool hasDocument = false;
    if (r.objectId != 0) {
        // A failed look counts as a document: the type then stays as it is.
        Result<std::optional<Doc>> first = DocLDAO::getFirstInJournalId(journal->journalId);
        hasDocument = !first.ok() || first.value().has_value();
    }

    // The layout codes are made sure of before any control reads them.
    std::vector<std::string> layoutErrors;
    if (!local) {
        const std::int64_t count = Count::get("LAYOUT");
        std::vector<std::string> names;
        for (std::int64_t i = 0; i < count; ++i)
            names.push_back(i < static_cast<std::int64_t>(journal->layouts.size()) ? journal->layouts[i] : std::string());
        const bool anyName = std::any_of(names.begin(), names.end(), [](const std::string& n) { return !n.empty(); });
        if (anyName && r.context.get() && layoutTableMayBeCreated()) {
            PageRef page = r.context;
            layoutErrors = co_await page.background<std::vector<std::string>>(
                [names] { return addMissingLayouts(names); });
            if (!page.mounted()) co_return GenControls{};
        } else {
            layoutErrors = addMissingLayouts(names);
        }
    }

    DicJournal dic;
    FieldDictionary fields(dic, &*journal);
    GenControls controls;
    const auto add = [&](const char* name) { controls.push_back(fields.control(name)); };

    // Identification
    const int languages = static_cast<int>(Count::get("JNL_LANG"));
    Field::beginStick(controls);
    GenControlPtr code = fields.control("journalId");
    code->isReadOnly = r.objectId != 0;
    code->isNotEmpty = true;
    controls.push_back(code);
    Field::Items types;
    for (const auto& [c, label] : Maps::journalTypes()) types.emplace(c, label);
    // A stored type the folder no longer offers still shows, and is kept unless changed.
    if (!journal->type.empty() && !types.count(journal->type))
        types.emplace(journal->type, getJournalTypeName(journal->type));
    GenControlPtr type = fields.control("type", {.map = std::move(types)});
    type->isNotEmpty = true;
    type->isReadOnly = hasDocument;
    type->validate = [](GenControls list, PageRef) { return journalText(UiGenJournal::_validateType(list)); };
    controls.push_back(type);
    for (GenControlPtr& name : fields.controlsLanguage(languages, "JNL_LANG")) controls.push_back(std::move(name));
    MasterDataCommon::attachCodeAndNames(controls, kCode, languages, "JNL_LANG");
    add("displayOrder");
    Field::finishStick(controls);

    if (!local) {
        // Options and linked journals
        controls.push_back(FieldDictionary::family(DicJournal::familyOptions()));
        Field::beginStick(controls);
        add("isHidden");
        add("isVatIncluded");
        add("isSubscription");
        const DicField* status = dic.field("initialStatus");
        controls.push_back(statusControl(journal->type, journal->initialStatus, status ? status->label : "Initial status"));
        add("foreColorCode");
        add("backColor");
        Field::finishStick(controls);
        controls.push_back(FieldDictionary::family(DicJournal::familyLinkedJournals(), kLinkedSeparator));
        Field::beginStick(controls);
        add("isNoInvoicing");
        add("isNoUpdateBackorders");
        Field::finishStick(controls);
        Field::beginStick(controls);
        controls.push_back(FieldDictionary::subFamily(DicJournal::subFamilyJournal(), kLinkedHeading));
        add("journalIdOrder");
        add("journalIdAdjustment");
        add("journalIdInvoice");
        add("journalIdCreditNote");
        Field::finishStick(controls);
    }

    // Input
    controls.push_back(FieldDictionary::family(DicJournal::familyInput()));
    Field::beginStick(controls);
    add("number");
    add("maxQty");
    add("isItemCommentCopied");
    if (!local) {
        add("isTodaysDate");
        add("isThirdPartyMandatory");
        add("isNoInputThirdParty");
    }
    Field::finishStick(controls);

    if (!local) {
        controls.push_back(FieldDictionary::family(DicJournal::familyPointOfSale()));
        Field::beginStick(controls);
        add("isNotInPosToolbar");
        add("isCashdrawOpenClose");
        add("cashdrawStartingCash");
        add("counterSaleThirdPartyId");
        Field::finishStick(controls);
        controls.push_back(FieldDictionary::subFamily(DicJournal::subFamilyPayment()));
        Field::beginStick(controls);
        for (const char* name : {"isInputPayment", "isPaymentRequired", "isNotAskPayment", "isRoundTo5Cents",
                                 "isRoundTo5CentsAllPaymentMode", "depositMinPc"})
            add(name);
        Field::finishStick(controls);
        controls.push_back(FieldDictionary::subFamily(DicJournal::subFamilyBooking()));
        Field::beginStick(controls);
        add("posBankTransferAccountCode");
        add("posExpenseAccountCode");
        add("posIncomeAccountCode");
        Field::finishStick(controls);
        controls.push_back(FieldDictionary::family(DicJournal::familyIntrastat()));
        Field::beginStick(controls);
        add("isIntrastatArrival");
        add("isIntrastatDelivery");
        Field::finishStick(controls);
        controls.push_back(FieldDictionary::family(DicJournal::familyStock()));
        Field::beginStick(controls);
        for (const char* name : {"warehouseCode", "isWarnNegativeStock", "warnNegativeStockSettings",
                                 "warnNegativeStockType", "isWarnNegStockWithCustOrders",
                                 "isWarnNegStockWithSuppOrders"})
            add(name);
        Field::finishStick(controls);

        // Layouts
        controls.push_back(FieldDictionary::family(TS::l("192^Layouts")));
        const bool withStatus = Use::get("STATUS");
        for (std::size_t i = 0; i < layoutErrors.size(); ++i) {
            const std::string number = std::to_string(i + 1);
            if (!layoutErrors[i].empty()) {
                controls.push_back(Field::textControl(TS::lArgs("3762^Error creating layout {0}: {1}", {DynValue(number), DynValue(layoutErrors[i])})));
                continue;
            }
            const std::int64_t index = static_cast<std::int64_t>(i);
            const std::string label = TS::lArgs("193^Layout {0}", {DynValue(number)});
            const std::string name = i < journal->layouts.size() ? journal->layouts[i] : std::string();
            controls.push_back(GenControl::popupFormBegin("layout#" + std::to_string(i), label,
                                                          {.initialValue = GenValue(name)}));
            controls.push_back(Field::textTitle(label));
            controls.push_back(Field::stick());
            controls.push_back(fields.control("layouts", {.index = index}));
            controls.push_back(fields.control("layoutDescriptions", {.index = index}));
            if (withStatus) {
                controls.push_back(fields.control("layoutIfStatuss", {.index = index}));
                controls.push_back(fields.control("layoutNewStatuss", {.index = index}));
            }
            controls.push_back(fields.control("layoutSendAttachments", {.index = index}));
            controls.push_back(Field::stick());
            controls.push_back(GenControl::popupFormEnd());
        }
    }
    MasterDataCommon::addButtons(controls, journal->deleted, r.objectId == 0);
    co_return controls;
}

Task<std::int64_t> UiGenJournal::genFormSave(GenRequest r) {
    lastError.clear();
    const bool isNew = r.objectId == 0;
    // The form refuses it too; the save holds whatever sent it.
    if (isNew && Use::isLightVersion()) {
        lastError = localFolderAddRefusal();
        co_return 0;
    }
    std::string storedType;
    bool found = isNew;
    if (!isNew) {
        Result<std::optional<Journal>> stored = JournalLDAO::get(r.objectId);
        if (stored.ok() && stored.value()) {
            storedType = stored.value()->type;
            found = true;
        }
    }
    // A missing journal is the flow's to tell.
    if (found) {
        const std::string type = typeToSave(r.controls, storedType);
        std::string refusal;
        if (type.empty()) refusal = TS::l("194^The type is mandatory");
        else if (!isJournalType(type) && (isNew || type != storedType))
            refusal = TS::lArgs("195^The type {0} is unknown", {DynValue(type)});
        else if (isNew) refusal = checkCode(StringTools::trim(textValue(fieldControl(r.controls, "journalId"))));
        if (!refusal.empty()) {
            lastError = refusal;
            co_return 0;
        }
    }
    const std::int64_t id = JournalFlow::save(*this, r, [isNew](Journal& journal, GenControls& controls) -> std::string {
        const std::string storedCode = journal.journalId;
        DicJournal dic;
        FieldDictionary fields(dic, &journal);
        if (std::string e = fields.saveControlsToObj(controls); !e.empty()) return e;
        // The code of a stored journal is read-only: it stays what it was.
        if (!isNew) journal.journalId = storedCode;
        return "";
    });
    if (id != 0) SessionCaches::clearJournals();
    co_return id;
}

Task<std::int64_t> UiGenJournal::genFormDelete(GenRequest r) {
    lastError.clear();
    if (Use::isLightVersion()) {
        lastError = localFolderDeleteRefusal();
        co_return 0;
    }
    const std::int64_t id = co_await JournalFlow::remove(shared_from_this(), std::move(r), shown_);
    // Dropped here, on the window thread, whose lists the pages read.
    if (id != 0) SessionCaches::clearJournals();
    co_return id;
}

}  // namespace neska
