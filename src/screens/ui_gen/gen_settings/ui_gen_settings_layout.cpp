/*
 * Shows stored print layouts and built-in templates as cards in one list, copies either kind into
 * a new stored layout, and deletes stored ones. The id decides the path: a template id leads to
 * SettingsLayoutStore::templateOf, any other id to the store. A card's copy button runs a
 * coroutine that calls _duplicateLayout or _duplicateTemplate; both get a free name and code from
 * freeName and then save a new record. An action answers with a page command on success and with
 * the error text otherwise. Delete reports through lastError and a returned 0.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout.h"

#include <memory>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/layout/invoice_templates/invoice_template.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"
#include "screens/ui_gen/master_data/master_data_flow.h"

namespace neska {

namespace {

constexpr ArgbColor kBlue = 0xFF1967D2;
constexpr ArgbColor kWhite = 0xFFFFFFFF;
constexpr ArgbColor kGrey = 0xFF757575;
constexpr const char* kRefreshList = "{CMD:REFRESH_LIST}";
constexpr const char* kGoBackRefresh = "{CMD:GO_BACK_REFRESH}";

// Holds the one writer shared by setClipboardWriter and writeClipboard. It is created empty on the
// first call, so the setter may run at any time during start-up, whatever the order of other
// static objects.
UiGenSettingsLayout::ClipboardWriter& clipboardWriter() {
    static UiGenSettingsLayout::ClipboardWriter writer;
    return writer;
}

GenControlPtr standardTag() {
    GenControlPtr tag = GenControl::tag(" " + TS::l("480^Standard") + " ",
                                        TextStyle{.color = kWhite, .backgroundColor = kBlue}, {.isSmall = true});
    tag->backColor = kBlue;
    return tag;
}

// With alwaysGrey the grey line is added even when its text is empty. layoutCard passes !single: a
// card in the list has both lines, while the single card of a layout without description has the
// title alone.
GenControls titleLines(const std::string& title, const std::string& grey, bool alwaysGrey) {
    GenControls body{Field::textControl(title, {.textStyle = TextStyle{.fontWeight = 700}})};
    if (alwaysGrey || !grey.empty()) body.push_back(Field::textControl(grey, {.textStyle = TextStyle{.color = kGrey}}));
    return body;
}

GenCardPtr errorCard(const std::string& message) { return GenListForm::getErrorCard(message); }

// The parameters are taken by value because the coroutine keeps its own copies of them, which stay
// valid after the card and its lambda are gone. A screen that no longer exists gives an empty
// answer and copies nothing.
Task<std::string> copyLayoutAction(std::weak_ptr<GenListForm> screen, LookupCode layout, std::string okCommand) {
    auto self = std::dynamic_pointer_cast<UiGenSettingsLayout>(screen.lock());
    if (!self) co_return std::string();
    std::string error = self->_duplicateLayout(layout);
    co_return error.empty() ? okCommand : error;
}

// Looks the template up again by its id when the button is pressed, since the objects that
// genListGetCards made the cards from are destroyed when that method ends.
Task<std::string> copyTemplateAction(std::weak_ptr<GenListForm> screen, std::int64_t id, std::string okCommand) {
    auto self = std::dynamic_pointer_cast<UiGenSettingsLayout>(screen.lock());
    if (!self) co_return std::string();
    std::unique_ptr<InvoiceTemplate> found = SettingsLayoutStore::templateOf(id);
    if (!found) co_return TS::l("2907^Layout not found");
    std::string error = self->_duplicateTemplate(*found);
    co_return error.empty() ? okCommand : error;
}

GenCardAction copyAction(std::function<Task<std::string>()> run) {
    return GenCardAction(kBlue, GenIcon{"content_copy", kWhite}, TS::l("3005^Copy"), std::move(run));
}

// Makes a code from a display name: "Modern blue" becomes "MODERN_BLUE".
std::string upperCode(const std::string& name) { return StringTools::replaceAll(StringTools::toUpper(name), " ", "_"); }

}  // namespace

void UiGenSettingsLayout::setClipboardWriter(ClipboardWriter writer) { clipboardWriter() = std::move(writer); }

void UiGenSettingsLayout::writeClipboard(const std::string& text) {
    // Calling an empty std::function throws, so the text is dropped while no writer is installed.
    if (clipboardWriter()) clipboardWriter()(text);
}

UiGenSettingsLayout::UiGenSettingsLayout() : GenListForm(kFormName) {
    isFolderSpecific = true;
    listSearch = true;
    listPreview = false;
    listAdd = true;
    listForm = true;
    formDelete = true;
    formSave = true;
    listMaxWidth = 1000;
    formMaxWidth = 1000;
}

std::vector<std::string> UiGenSettingsLayout::listTables() const { return {"LookupCode"}; }

std::string UiGenSettingsLayout::_leadingIconName(const std::string& kind) {
    return SettingsLayoutStore::isTicketKind(kind) ? "receipt" : "picture_as_pdf";
}

// Builds the card for the list or, with single, for one layout on its own. The flag also picks the
// command after a copy: the list refreshes in place, the single card goes back and refreshes
// there.
GenCardPtr UiGenSettingsLayout::layoutCard(const LookupCode& layout, bool single) {
    GenControlPtr icon = GenControl::iconControl(GenIcon{_leadingIconName(SettingsLayoutStore::kind(layout)), kBlue});
    icon->isSmall = true;
    icon->textAlign = GenTextAlign::right;
    std::vector<GenCardColumn> columns{
        GenCardColumn::fixedWidth({icon}, 40),
        GenCardColumn::variableWidth(
            titleLines(SettingsLayoutStore::title(layout), SettingsLayoutStore::description(layout), !single), 100)};
    if (SettingsLayoutStore::isStandard(layout)) columns.push_back(GenCardColumn::fixedWidth({standardTag()}, single ? 130 : 140));
    // The action holds the screen weakly, so a card that is still alive does not keep a closed
    // screen in memory.
    std::weak_ptr<GenListForm> screen = weak_from_this();
    const std::string ok = single ? kGoBackRefresh : kRefreshList;
    GenCardArgs args;
    args.actions.push_back(copyAction([screen, layout, ok] { return copyLayoutAction(screen, layout, ok); }));
    return GenCard::make(std::move(columns), layout.id, std::move(args));
}

// The card carries the template id instead of a record id; genListGetCard recognises it by
// isTemplateId and finds the same template again.
GenCardPtr UiGenSettingsLayout::templateCard(const InvoiceTemplate& layoutTemplate, std::int64_t id, bool single) {
    GenControlPtr icon = GenControl::iconControl(GenIcon{_leadingIconName(SettingsLayoutStore::kPdf), kBlue});
    icon->isSmall = true;
    icon->textAlign = GenTextAlign::right;
    std::vector<GenCardColumn> columns{GenCardColumn::fixedWidth({icon}, 40),
                                       GenCardColumn::variableWidth(titleLines(layoutTemplate.name, layoutTemplate.label, true), 100),
                                       GenCardColumn::fixedWidth({standardTag()}, 130)};
    std::weak_ptr<GenListForm> screen = weak_from_this();
    const std::string ok = single ? kGoBackRefresh : kRefreshList;
    GenCardArgs args;
    args.actions.push_back(copyAction([screen, id, ok] { return copyTemplateAction(screen, id, ok); }));
    return GenCard::make(std::move(columns), id, std::move(args));
}

Task<GenCards> UiGenSettingsLayout::genListGetCards(GenRequest r) {
    SettingsLayoutStore store;
    Result<std::vector<LookupCode>> layouts = store.list(r.filter, r.offset, r.count);
    if (!layouts.ok()) co_return getErrorCards(layouts.error());
    GenCards cards;
    for (const LookupCode& layout : layouts.value()) cards.push_back(layoutCard(layout, false));
    // The templates come with the first page alone, after its stored layouts, so later pages do
    // not repeat them. They are added on top of r.count.
    if (r.offset == 0) {
        std::vector<std::unique_ptr<InvoiceTemplate>> list = SettingsLayoutStore::templates();
        for (std::size_t i = 0; i < list.size(); ++i)
            cards.push_back(templateCard(*list[i], SettingsLayoutStore::templateId(i), false));
    }
    co_return cards;
}

Task<GenCardPtr> UiGenSettingsLayout::genListGetCard(GenRequest r) {
    if (SettingsLayoutStore::isTemplateId(r.objectId)) {
        std::unique_ptr<InvoiceTemplate> found = SettingsLayoutStore::templateOf(r.objectId);
        if (!found) co_return errorCard(TS::l("2907^Layout not found"));
        co_return templateCard(*found, r.objectId, true);
    }
    SettingsLayoutStore store;
    Result<std::optional<LookupCode>> layout = store.get(r.objectId);
    if (!layout.ok()) co_return errorCard(layout.error());
    if (!layout.value()) co_return errorCard(TS::l("2907^Layout not found"));
    co_return layoutCard(*layout.value(), true);
}

// Counts n up from 2 until both the name and the code made from it are free. "Invoice" is tried as
// "Invoice 2", then "Invoice 3"; a base that already ends in " 2" is tried unchanged first and
// then becomes "Invoice 2 3". A store error ends the search at once.
Result<UiGenSettingsLayout::FreeName> UiGenSettingsLayout::freeName(
    const std::string& baseName, const std::function<std::string(const FreeName&)>& codeOf) {
    SettingsLayoutStore store;
    // A base of 30 characters leaves room for a suffix of two, " 2" to " 9", within the limit of
    // 32.
    std::string base = StringTools::length(baseName) > 30 ? StringTools::left(baseName, 30) : baseName;
    for (int n = 2;; ++n) {
        const std::string suffix = " " + std::to_string(n);
        std::string candidate = (n == 2 && StringTools::endsWith(base, " 2")) ? base : base + suffix;
        if (StringTools::length(candidate) > 32) {
            // From n = 10 the suffix has three characters, so a base of 30 would give 33 and is
            // cut to 29. The shorter base is kept for the following rounds.
            const std::int64_t keep = 32 - StringTools::length(suffix);
            if (keep < 1) return failure(TS::l("3004^Name too long"));
            base = StringTools::left(base, keep);
            candidate = base + suffix;
        }
        Result<std::vector<LookupCode>> same = store.list(candidate);
        if (!same.ok()) return failure(same.error());
        bool taken = false;
        // The list call takes the candidate as a filter, so its answer is narrowed here to titles
        // that are exactly equal.
        for (const LookupCode& c : same.value())
            if (SettingsLayoutStore::title(c) == candidate) taken = true;
        if (taken) continue;
        FreeName found{n, candidate};
        // A code held by any layout, a deleted one too, would be refused by the store.
        Result<bool> codeTaken = store.isCodeTaken(codeOf(found), 0);
        if (!codeTaken.ok()) return failure(codeTaken.error());
        if (!codeTaken.value()) return found;
    }
}

// Copies all alpha and numeric values and the template text, then replaces code and name. The
// source record is not changed, and nothing is stored unless freeName succeeds.
std::string UiGenSettingsLayout::_duplicateLayout(const LookupCode& layout) {
    std::string code = layout.code;
    // The copy is the user's own: without the prefix it can be deleted again.
    if (StringTools::startsWith(code, SettingsLayoutStore::kStandardPrefix))
        code = code.substr(std::string(SettingsLayoutStore::kStandardPrefix).size());
    // Code "A4" gives "A4_2" for n = 2; a layout without a code gets one from its new name,
    // "Invoice 2" giving "INVOICE_2". The same function is used for the search and for the copy,
    // so the stored code is the one that was tested.
    const auto codeOf = [&code](const FreeName& f) {
        return !code.empty() ? code + "_" + std::to_string(f.n) : upperCode(f.name);
    };
    Result<FreeName> name = freeName(SettingsLayoutStore::title(layout), codeOf);
    if (!name.ok()) return name.error();
    SettingsLayoutStore store;
    LookupCode copy = LookupCodeLDAO::create();
    copy.lookupTableId = store.tableId();
    copy.valueAlphas = layout.valueAlphas;
    // Only lengthens a short list, so the slots written below exist and longer lists keep their
    // further values.
    if (copy.valueAlphas.size() < 6) copy.valueAlphas.resize(6);
    copy.code = codeOf(name.value());
    copy.valueAlphas[0] = copy.code;
    copy.valueAlphas[1] = name->name;
    copy.valueNumerics = layout.valueNumerics;
    copy.valueComment = layout.valueComment;
    copy.deleted = false;
    return store.save(copy);
}

// Turns a built-in template into a stored PDF layout with its own copy of the template text.
std::string UiGenSettingsLayout::_duplicateTemplate(const InvoiceTemplate& layoutTemplate) {
    const std::string whole = upperCode(layoutTemplate.name);
    // The first copy takes the plain code, later ones a number: for "Modern", n = 2 gives the name
    // "Modern 2" with the code "MODERN", and n = 3 gives "Modern 3" with "MODERN_3".
    const auto codeOf = [&whole](const FreeName& f) { return f.n >= 3 ? whole + "_" + std::to_string(f.n) : whole; };
    Result<FreeName> name = freeName(layoutTemplate.name, codeOf);
    if (!name.ok()) return name.error();
    SettingsLayoutStore store;
    LookupCode copy = LookupCodeLDAO::create();
    copy.lookupTableId = store.tableId();
    if (copy.valueAlphas.size() < 6) copy.valueAlphas.resize(6);
    copy.code = codeOf(name.value());
    copy.valueAlphas[0] = copy.code;
    copy.valueAlphas[1] = name->name;
    copy.valueAlphas[2] = layoutTemplate.label;
    copy.valueAlphas[4] = SettingsLayoutStore::kPdf;
    copy.valueComment = std::string(layoutTemplate.templateText());
    copy.deleted = false;
    return store.save(copy);
}

// Reads the record afresh and refuses a missing or standard layout before any job starts. The
// answer is the deleted id, or 0 with the reason in lastError.
Task<std::int64_t> UiGenSettingsLayout::genFormDelete(GenRequest r) {
    lastError.clear();
    SettingsLayoutStore store;
    Result<std::optional<LookupCode>> found = store.get(r.objectId);
    if (!found.ok()) {
        lastError = found.error();
        co_return 0;
    }
    if (!found.value()) {
        lastError = TS::l("3015^Object not found");
        co_return 0;
    }
    if (SettingsLayoutStore::isStandard(*found.value())) {
        lastError = TS::l("3016^Standard layouts cannot be deleted");
        co_return 0;
    }
    // Held across the wait: the job may outlive the page that asked.
    [[maybe_unused]] std::shared_ptr<GenListForm> self = shared_from_this();
    // The job's lambda shares ownership of the record, so the record lives as long as either the
    // job or this coroutine needs it.
    auto layout = std::make_shared<LookupCode>(std::move(*found.value()));
    const std::int64_t id = layout->id;
    const std::string error =
        co_await MasterDataCommon::runServerJob(r.context, [layout] { return LookupCodeLDAO::delete_(*layout); });
    if (!error.empty()) {
        lastError = error;
        co_return 0;
    }
    co_return id;
}

}  // namespace neska
