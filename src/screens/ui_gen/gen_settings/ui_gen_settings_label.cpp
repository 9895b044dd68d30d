/*
 * Runs the label settings page, where a user edits a label layout and the measures of the sheet it
 * is printed on, saves both or tries them on an item, and the pick list of fields a layout can
 * use. Both halves live as lookup codes: the layout text and the sheet as JSON, each in
 * valueComment, with the description in the second alpha value. genFormGetControls builds the page
 * from the first code of each table, and its lookups and buttons come back by field name into
 * onChange or into tryLabels. Handlers answer kUpdateControls on success and otherwise a message
 * to show. Save, from the button or the form, goes through saveAll.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_label.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <utility>

#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/layout/label.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/dictionary/dic_table.h"
#include "model/dictionary/tables/dic_barcode.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/om_api/barcode.h"
#include "model/om_api/item.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/services/sqlite_service.h"
#include "store/dao_client/unit_of_work.h"

namespace neska {

namespace {

// Marks the error text that replaces the page and the paste hint under the field lookup.
constexpr ArgbColor kLabelRed = 0xFFD32F2F;

// The ten sheet controls: field, label, whether a whole number, and the default shown in the label.
struct SheetField {
    // Doubles as the control's field name and as the key that realOf and wholeOf match.
    const char* field;
    const char* label;
    // Must agree with the two functions below: true needs an entry in wholeOf, false one in
    // realOf. A mismatch gives a null pointer that the callers dereference unchecked.
    bool whole;
};
// The reading, filling and saving of the sheet loop over this table. The order on the page is not
// taken from here but from the row() calls in genFormGetControls.
constexpr SheetField kSheetFields[] = {
    {"pdf.height", "688^Height (A4 = {0})", false},
    {"pdf.width", "689^Width (A4 = {0})", false},
    {"pdf.pagePaddingVertical", "690^Vertical padding ({0})", false},
    {"pdf.pagePaddingHorizontal", "691^Horizontal padding ({0})", false},
    {"pdf.labelPaddingVertical", "690^Vertical padding ({0})", false},
    {"pdf.labelPaddingHorizontal", "691^Horizontal padding ({0})", false},
    {"pdf.labelHeight", "693^Height ({0})", true},
    {"pdf.columns", "694^# columns ({0})", true},
    {"pdf.barcodeHeight", "696^Barcode height ({0})", true},
    {"pdf.paddingBetweenRows", "695^Text vertical padding ({0})", false},
};

// The pointer leads into the caller's object, so one function serves both reading and writing, and
// it is valid only as long as that object. A name that is not a real-number field gives null.
double* realOf(PdfParameters& p, const std::string& field) {
    if (field == "pdf.height") return &p.height;
    if (field == "pdf.width") return &p.width;
    if (field == "pdf.pagePaddingVertical") return &p.pagePaddingVertical;
    if (field == "pdf.pagePaddingHorizontal") return &p.pagePaddingHorizontal;
    if (field == "pdf.labelPaddingVertical") return &p.labelPaddingVertical;
    if (field == "pdf.labelPaddingHorizontal") return &p.labelPaddingHorizontal;
    if (field == "pdf.paddingBetweenRows") return &p.paddingBetweenRows;
    return nullptr;
}

std::int64_t* wholeOf(PdfParameters& p, const std::string& field) {
    if (field == "pdf.labelHeight") return &p.labelHeight;
    if (field == "pdf.columns") return &p.columns;
    if (field == "pdf.barcodeHeight") return &p.barcodeHeight;
    return nullptr;
}

double sheetValue(const PdfParameters& p, const SheetField& f) {
    // realOf and wholeOf want a changeable object, hence the copy.
    PdfParameters copy = p;
    if (f.whole) return static_cast<double>(*wholeOf(copy, f.field));
    return *realOf(copy, f.field);
}

GenControlPtr sheetControl(const SheetField& f, const PdfParameters& shown) {
    static const PdfParameters defaults;
    // The number in the label is the built-in default rounded to a whole, not the value shown: a
    // default of 7.5 would read as 8.
    const std::string label =
        TS::lArgs(f.label, {DynValue(static_cast<std::int64_t>(std::llround(sheetValue(defaults, f))))});
    if (f.whole) {
        GenControlPtr c = Field::integerControl(f.field, label, static_cast<std::int64_t>(sheetValue(shown, f)), 50);
        if (std::string(f.field) == "pdf.columns") c->isButtons = true;
        return c;
    }
    return Field::floatControl(f.field, label, sheetValue(shown, f), {.decimals = 0, .widthPercentage = 50});
}

// Falls back to the first entry, pdf.height, for an unlisted name, so a new name used in a row or
// a check has to be added to the table too.
const SheetField& sheetField(const char* field) {
    for (const SheetField& f : kSheetFields)
        if (std::string(f.field) == field) return f;
    return kSheetFields[0];
}

// Codes may hold fewer alpha values than asked for; a missing one reads as empty.
std::string alphaAt(const LookupCode& c, std::size_t n) { return n < c.valueAlphas.size() ? c.valueAlphas[n] : ""; }

void setAlphaAt(LookupCode& c, std::size_t n, const std::string& text) {
    // Grows the list as needed, with empty values in between: setting index 1 on an empty list
    // leaves index 0 blank.
    if (c.valueAlphas.size() <= n) c.valueAlphas.resize(n + 1);
    c.valueAlphas[n] = text;
}

// The first code of the table by code text, deleted ones left out.
Result<std::optional<LookupCode>> firstCode(LookupCodeLDAO& dao) {
    // Keeps two outcomes apart: a failed read is an error, while a table with no live code is a
    // success without a value, which the callers take as the sign to create a default.
    Result<std::vector<LookupCode>> list = dao.getList();
    if (!list.ok()) return failure(list.error());
    std::optional<LookupCode> first;
    for (LookupCode& c : list.value())
        if (!c.deleted && (!first || c.code < first->code)) first = std::move(c);
    return first;
}

Result<std::optional<LookupCode>> codeOfId(const char* table, std::int64_t id) {
    Result<std::optional<LookupCode>> found = LookupCodeLDAO::getSync(id);
    if (!found.ok()) return failure(found.error());
    LookupCodeLDAO dao(table, false);
    // The read goes by id alone, so a code of some other lookup table could turn up. Such a code
    // counts as not found, which keeps saveAll from overwriting it.
    if (found.value() && found.value()->lookupTableId != dao.lookupTableId()) return std::optional<LookupCode>();
    return found;
}

// The bridge from a control's callback to the page. If the page is gone by the time the callback
// runs, the answer is empty and nothing happens. The parameters are taken by value because a
// coroutine keeps its own copies, whereas references could dangle once the caller has returned.
Task<std::string> changeOf(std::weak_ptr<GenListForm> screen, GenControls controls, std::string fieldName) {
    auto self = std::dynamic_pointer_cast<UiGenSettingsLabel>(screen.lock());
    if (!self) co_return std::string();
    co_return co_await self->onChange(std::move(controls), std::move(fieldName));
}

// As changeOf, but passes the page context on, which tryLabels needs for its background work.
Task<std::string> tryOf(std::weak_ptr<GenListForm> screen, GenControls controls, PageRef context) {
    auto self = std::dynamic_pointer_cast<UiGenSettingsLabel>(screen.lock());
    if (!self) co_return std::string();
    co_return co_await self->tryLabels(std::move(controls), std::move(context));
}

// Holds the page weakly: a shared pointer in here would keep the page alive for as long as the
// control keeps its validator. The field name must be one that onChange knows, or the change has
// no effect.
GenValidate changeValidator(std::weak_ptr<GenListForm> screen, std::string fieldName) {
    return [screen, fieldName](GenControls controls, PageRef) { return changeOf(screen, std::move(controls), fieldName); };
}

// What Try made in the background: the PDF's path, or why none.
struct TrySheet {
    // Empty when the sheet was written; otherwise path is empty, so one of the two is enough to
    // tell the outcome.
    std::string error;
    std::string path;
};

}  // namespace

// --- The page ---

UiGenSettingsLabel::UiGenSettingsLabel() : GenListForm(kFormName) {
    isFolderSpecific = true;
    listSearch = true;
    listPreview = false;
    listAdd = true;
    listForm = true;
    formDelete = false;
    formSave = true;
    listMaxWidth = 1000;
    formMaxWidth = 1000;
}

Task<std::string> UiGenSettingsLabel::genFormGetTitle(GenRequest) { co_return TS::l("669^Settings / Labels"); }

// Never fails: blank text and text that does not parse both give the default sheet, so a damaged
// settings code still opens with usable measures.
PdfParameters UiGenSettingsLabel::getPdfParametersFromJson(const std::string& text) {
    if (StringTools::trim(text).empty()) return PdfParameters{};
    Result<PdfParameters> read = PdfParameters::fromJsonText(text);
    return read.ok() ? read.value() : PdfParameters{};
}

PdfParameters UiGenSettingsLabel::getPdfParametersFromControls(const GenControls& controls) {
    // Starts from the defaults, so any member outside the table would keep its default value.
    PdfParameters p;
    for (const SheetField& f : kSheetFields) {
        if (f.whole) *wholeOf(p, f.field) = Field::integerGet(controls, f.field);
        else *realOf(p, f.field) = Field::floatGet(controls, f.field);
    }
    return p;
}

// The list is const but its controls are shared with the page, so the new values land in the
// fields the user sees.
void UiGenSettingsLabel::setControlsFromPdfParameters(const GenControls& controls, const PdfParameters& parameters) {
    for (const SheetField& f : kSheetFields) {
        const double value = sheetValue(parameters, f);
        // A zero is shown as an empty field. Other real values are written with two decimals,
        // whole ones as integers.
        if (value == 0) Field::stringSet(controls, "", f.field);
        else if (f.whole) Field::integerSet(controls, static_cast<std::int64_t>(value), f.field);
        else Field::stringSet(controls, NumericTools::formatFixed(value, 2), f.field);
    }
}

// Gives "" or a message about the first measure below 1. Paddings, barcode height and row spacing
// are not checked. Both saveAll and tryLabels call it before they use the sheet.
std::string UiGenSettingsLabel::checkPdfParameters(const PdfParameters& p) {
    // Try divides the page height by the label height, and the sheet the width by the columns.
    for (const char* field : {"pdf.height", "pdf.width", "pdf.labelHeight", "pdf.columns"}) {
        PdfParameters copy = p;
        const SheetField& f = sheetField(field);
        const double value = f.whole ? static_cast<double>(*wholeOf(copy, field)) : *realOf(copy, field);
        // Written as a negation so that NaN, for which every comparison is false, is refused as
        // well.
        if (!(value >= 1)) {
            static const PdfParameters defaults;
            // Builds the same label as sheetControl, so that the message names the field as the
            // page does.
            const std::string label =
                TS::lArgs(f.label, {DynValue(static_cast<std::int64_t>(std::llround(sheetValue(defaults, f))))});
            return label + ": must be at least 1";
        }
    }
    return "";
}

// Counts the whole rows that the page height holds, plus one, times the columns; paddings are left
// out. With height 297, label height 35 and 3 columns: 297 / 35 gives 8, plus 1 is 9, times 3 is
// 27 labels.
std::int64_t UiGenSettingsLabel::tryCount(const PdfParameters& p) {
    // Avoids the division by zero for callers that have not run checkPdfParameters.
    if (p.labelHeight < 1) return 0;
    return p.columns * (static_cast<std::int64_t>(p.height / static_cast<double>(p.labelHeight)) + 1);
}

// Answers the code and an error text. Neither is set when the table was empty and the default has
// just been stored, so the caller must cope with a missing layout that is no failure.
std::pair<std::optional<LookupCode>, std::string> UiGenSettingsLabel::_getDefaultLayout() {
    LookupCodeLDAO dao(kLayoutTable, false);
    Result<std::optional<LookupCode>> first = firstCode(dao);
    if (!first.ok()) return {std::nullopt, first.error()};
    if (first.value()) return {first.value(), ""};
    LookupCode c = LookupCodeLDAO::create();
    // Without the table's id, codeOfId would not accept this code as a label layout.
    c.lookupTableId = dao.lookupTableId();
    c.code = TS::l("707^DEFAULT LABEL LAYOUT¨max 40 chars");
    setAlphaAt(c, 0, c.code);
    setAlphaAt(c, 1, TS::l("708^Default layout for a product label¨max 40 chars"));
    c.valueComment = std::string(kDefaultLayout);
    // Made now, picked on the next visit.
    return {std::nullopt, dao.save(c)};
}

// Like _getDefaultLayout, except that a newly made code is also returned, so its description and
// sheet appear on this same visit.
std::pair<std::optional<LookupCode>, std::string> UiGenSettingsLabel::_getDefaultSettings() {
    LookupCodeLDAO dao(kSettingsTable, false);
    Result<std::optional<LookupCode>> first = firstCode(dao);
    if (!first.ok()) return {std::nullopt, first.error()};
    if (first.value()) return {first.value(), ""};
    LookupCode c = LookupCodeLDAO::create();
    c.lookupTableId = dao.lookupTableId();
    c.code = TS::l("709^DEFAULT PAGE SETTINGS 3 x 8 LABELS¨max 40 chars");
    setAlphaAt(c, 0, c.code);
    setAlphaAt(c, 1, TS::l("710^Default page settings for 3 x 8 labels¨max 40 chars"));
    // Stored in the form that getPdfParametersFromJson reads back.
    c.valueComment = PdfParameters{}.toJsonText();
    std::string error = dao.save(c);
    return {c, std::move(error)};
}

// Fetches or creates the two default codes before it builds anything. If either step fails, the
// page consists of the error text alone, without any field or button to save with.
Task<GenControls> UiGenSettingsLabel::genFormGetControls(GenRequest) {
    lastError.clear();
    auto [layout, layoutError] = _getDefaultLayout();
    std::string error = layoutError;
    std::optional<LookupCode> settings;
    // The settings are not touched once the layout has failed, so the first error is the one
    // shown.
    if (error.empty()) {
        auto defaults = _getDefaultSettings();
        settings = std::move(defaults.first);
        error = std::move(defaults.second);
    }
    if (!error.empty())
        co_return GenControls{GenControl::text(error, {.fieldName = "error", .textStyle = TextStyle{.color = kLabelRed}})};
    // Shared by all callbacks below, so that none of them keeps the page alive.
    const std::weak_ptr<GenListForm> screen = weak_from_this();
    GenControls c;
    c.push_back(Field::explanations(TS::l("670^You can define here the content of a product label (with or without barcode)") +
                                    "\n" + TS::l("671^and the position of each label on the page.") + "\n"));
    Field::addSeparator(c, TS::l("672^Layout of a label"));
    // Id 0 means nothing picked, which is the case right after the default layout was created; the
    // name and the rows then start empty too.
    GenControlPtr lookupLayout =
        Field::lookupControl("lookupLayout", layout ? layout->id : 0, TS::l("673^Pickup a label layout"), kLayoutTable);
    lookupLayout->validate = changeValidator(screen, "lookupLayout");
    c.push_back(lookupLayout);
    c.push_back(Field::stringControl("layoutName", TS::l("676^Description of the layout"), 40,
                                     layout ? alphaAt(*layout, 1) : ""));
    GenControlPtr rows = Field::stringControl("layoutRows", TS::l("677^Layout"), 2000,
                                              layout ? layout->valueComment.value_or("") : "");
    rows->isMultiline = true;
    rows->maxLines = 7;
    TextStyle rowsStyle;
    rowsStyle.fontSize = 14;
    rows->textStyle = rowsStyle;
    c.push_back(rows);
    // The button carries no value of its own. Its name goes through changeOf like that of a
    // changed field, and onChange branches on it.
    c.push_back(GenControl::buttonFunction(
        TS::l("678^Load default layout"),
        [screen](GenControls controls, PageRef) { return changeOf(screen, std::move(controls), "btnLoadDefault"); },
        {.fieldName = "btnLoadDefault"}));
    GenControlPtr lookupField =
        Field::lookupControl("lookupField", 0, TS::l("680^Pickup a field"), GenListForms::settingsLabelFields);
    lookupField->validate = changeValidator(screen, "lookupField");
    c.push_back(lookupField);
    TextStyle pasteStyle;
    pasteStyle.color = kLabelRed;
    pasteStyle.fontSize = 14;
    // Starts empty; onChange finds it by its field name and puts the paste hint into it after a
    // field is picked.
    c.push_back(GenControl::text("", {.fieldName = "textPaste", .textStyle = pasteStyle}));
    Field::addSeparator(c, TS::l("682^Settings"));
    GenControlPtr lookupSettings = Field::lookupControl("lookupSettings", settings ? settings->id : 0,
                                                        TS::l("683^Pickup a page settings"), kSettingsTable);
    lookupSettings->validate = changeValidator(screen, "lookupSettings");
    c.push_back(lookupSettings);
    c.push_back(Field::stringControl("settingsName", TS::l("686^Description of the settings"), 40,
                                     settings ? alphaAt(*settings, 1) : ""));
    // Without a settings code the text is empty, which gives the default sheet.
    const PdfParameters sheet = getPdfParametersFromJson(settings ? settings->valueComment.value_or("") : "");
    // Captures by reference, so it is for use inside this function only and must not be handed to
    // a control's callback.
    const auto row = [&c, &sheet](const char* first, const char* second) {
        Field::beginRow(c);
        c.push_back(sheetControl(sheetField(first), sheet));
        c.push_back(sheetControl(sheetField(second), sheet));
        Field::finishRow(c);
    };
    c.push_back(Field::textTitle(TS::l("687^Page")));
    Field::beginStick(c);
    row("pdf.height", "pdf.width");
    row("pdf.pagePaddingVertical", "pdf.pagePaddingHorizontal");
    Field::finishStick(c);
    c.push_back(Field::textTitle(TS::l("692^Label")));
    Field::beginStick(c);
    row("pdf.labelHeight", "pdf.columns");
    row("pdf.paddingBetweenRows", "pdf.barcodeHeight");
    row("pdf.labelPaddingVertical", "pdf.labelPaddingHorizontal");
    Field::finishStick(c);
    Field::addSeparator(c, TS::l("697^Save & try"));
    Field::beginRow(c);
    c.push_back(GenControl::buttonFunction(
        TS::l("3^Save"),
        [screen](GenControls controls, PageRef) { return changeOf(screen, std::move(controls), "btnSaveAll"); },
        {.fieldName = "btnSaveAll"}));
    // Goes through tryOf rather than onChange, since it needs the page context to run the PDF work
    // in the background.
    c.push_back(GenControl::buttonFunction(
        TS::l("698^Try"),
        [screen](GenControls controls, PageRef context) { return tryOf(screen, std::move(controls), std::move(context)); },
        {.fieldName = "btnTry", .showLoadingForValidate = true}));
    Field::finishRow(c);
    // Read by tryLabels alone; saveAll ignores it, so a page can be saved without an item.
    c.push_back(Field::lookupControl("item", 0, TS::l("703^Select an item to try the labels"), GenListForms::item));
    Field::addSeparator(c, TS::l("3754^Settings guidelines"));
    c.push_back(GenControl::assetImage("label-guideline", "images/label_guidelines.png"));
    co_return c;
}

// Translates saveAll's answer for the form: 1 when it is kUpdateControls, otherwise 0 with the
// message left in lastError.
Task<std::int64_t> UiGenSettingsLabel::genFormSave(GenRequest r) {
    const std::string answer = saveAll(r.controls);
    if (answer == kUpdateControls) {
        lastError.clear();
        co_return 1;
    }
    lastError = answer;
    co_return 0;
}

// Checks the two picks and the sheet before it writes, so a refused page leaves the store
// untouched. Both codes are read anew and then changed, which keeps the parts this page does not
// edit, such as the code text and the first alpha value.
std::string UiGenSettingsLabel::saveAll(const GenControls& controls) {
    const std::int64_t layoutId = Field::lookupGet(controls, "lookupLayout");
    // There is no "new" here: the save changes the picked codes and never creates one.
    if (layoutId == 0) return TS::l("711^Please select a label layout");
    Result<std::optional<LookupCode>> layout = codeOfId(kLayoutTable, layoutId);
    if (!layout.ok()) return layout.error();
    if (!layout.value())
        return TS::lArgs("675^The label layout lookup code id {0} does not exist", {DynValue(layoutId)});
    const std::int64_t settingsId = Field::lookupGet(controls, "lookupSettings");
    if (settingsId == 0) return TS::l("684^You must select a page settings");
    Result<std::optional<LookupCode>> settings = codeOfId(kSettingsTable, settingsId);
    if (!settings.ok()) return settings.error();
    if (!settings.value())
        return TS::lArgs("685^The page settings lookup code id {0} does not exist", {DynValue(settingsId)});
    const PdfParameters sheet = getPdfParametersFromControls(controls);
    if (std::string why = checkPdfParameters(sheet); !why.empty()) return why;
    LookupCode layoutCode = std::move(*layout.value());
    // Index 1 is the description, the same slot that the page and onChange read for the name
    // fields.
    setAlphaAt(layoutCode, 1, StringTools::trim(Field::stringGet(controls, "layoutName")));
    layoutCode.valueComment = StringTools::trim(Field::stringGet(controls, "layoutRows"));
    LookupCode settingsCode = std::move(*settings.value());
    setAlphaAt(settingsCode, 1, StringTools::trim(Field::stringGet(controls, "settingsName")));
    settingsCode.valueComment = sheet.toJsonText();
    // The labels printed from a document read both: a layout without its page is never kept.
    // A cloud folder's export of the two starts once they are committed.
    std::string error;
    try {
        error = UnitOfWork::run([&layoutCode, &settingsCode]() -> std::string {
            // The first error ends the work, so the settings are not written after a failed
            // layout.
            if (std::string e = LookupCodeLDAO::saveStatic(layoutCode); !e.empty()) return e;
            return LookupCodeLDAO::saveStatic(settingsCode);
        });
    } catch (const std::exception& e) {
        // An exception becomes an ordinary message, so callers have one kind of failure to handle.
        error = e.what();
    }
    return error.empty() ? std::string(kUpdateControls) : error;
}

// Runs on the background job. It works purely on its arguments and touches neither the page nor
// its controls. Test barcodes are made for the item, the layout turns them into label texts, and
// these are printed to a PDF whose path is returned.
Result<std::string> UiGenSettingsLabel::writeTrySheet(const Item& item, std::int64_t count, const std::string& layout,
                                                      const PdfParameters& parameters) {
    try {
        const std::vector<Barcode> barcodes = BarcodeLDAO::createBarcodesTest(item, count);
        ReportLabel report;
        Result<std::vector<std::string>> labels = report.getLabels(barcodes, layout);
        if (!labels.ok()) return failure(labels.error());
        // A layout that yields no labels is reported as an error here, before an empty sheet is
        // printed.
        if (labels.value().empty()) return failure(TS::l("702^No labels to print"));
        return PdfLabels::printLabel(labels.value(), parameters);
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

// Turns a code of the pick list into the expression to paste, plus a hint on other indexes.
// "Item.name" becomes "{{I.name^font12}}" and "Barcode.number" becomes
// "{{B.number^barcode_image}}". A text without exactly one dot comes back unchanged.
std::pair<std::string, std::string> UiGenSettingsLabel::_aliasFieldIndex(const std::string& code) {
    if (code.empty()) return {"", ""};
    const std::vector<std::string> parts = StringTools::split(code, ".");
    if (parts.size() != 2) return {code, ""};
    const std::string alias = parts[0].substr(0, 1);
    std::string field = parts[1];
    // Compares the name as it stands before the index is rewritten below; only the two bare names
    // get the barcode image.
    const std::string style = (field == "barcode" || field == "number") ? "barcode_image" : "font12";
    std::string hint;
    const std::string::size_type hash = field.find("#index_");
    // Sizes keep their "#index_SIZE" as it is. For other keys the 7 characters of "#index_" are
    // skipped to get the count key, and the code is given index 0 as a start.
    if (hash != std::string::npos && field.substr(hash) != "#index_SIZE") {
        const std::string countKey = field.substr(hash + 7);
        field = field.substr(0, hash) + "#0";
        std::int64_t n = 0;
        try {
            n = Count::get(countKey);
        } catch (const std::exception&) {
            // A key without a count just gets no hint.
            n = 0;
        }
        // Indexes start at 0, so a count of 4 offers "#1 .. #3". With a count of 0 or 1 there is
        // no other index to offer.
        if (n >= 3) hint = TS::lArgs("704^ and you can replace #0 by #1 .. #{0}", {DynValue(n - 1)});
        else if (n == 2) hint = TS::l("705^ and you can replace #0 by #1");
    }
    return {"{{" + alias + "." + field + "^" + style + "}}", hint};
}

// One branch for each control that reports here, picked by field name; an unknown name gives an
// empty answer and changes nothing. The controls are shared with the page, so what is set here
// shows once kUpdateControls is answered.
Task<std::string> UiGenSettingsLabel::onChange(GenControls controls, std::string fieldName) {
    // Keeps the page alive while the coroutine is suspended; the callback's own reference is weak.
    [[maybe_unused]] std::shared_ptr<GenListForm> self = shared_from_this();
    if (fieldName == "lookupLayout") {
        const std::int64_t id = Field::lookupGet(controls, fieldName);
        if (id == 0) co_return TS::l("674^You must select a label layout");
        Result<std::optional<LookupCode>> found = codeOfId(kLayoutTable, id);
        if (!found.ok()) co_return found.error();
        if (!found.value()) co_return TS::lArgs("675^The label layout lookup code id {0} does not exist", {DynValue(id)});
        // Replaces the name and rows on the page with the stored ones, so edits not yet saved are
        // lost on a new pick.
        Field::stringSet(controls, alphaAt(*found.value(), 1), "layoutName");
        Field::stringSet(controls, found.value()->valueComment.value_or(""), "layoutRows");
        co_return std::string(kUpdateControls);
    }
    if (fieldName == "btnLoadDefault") {
        // Refuses to overwrite a layout that has any text; blanks and line breaks alone do not
        // count.
        if (!StringTools::trim(Field::stringGet(controls, "layoutRows")).empty())
            co_return TS::l("679^Before to load the default layout, please erase the content of the existing layout");
        Field::stringSet(controls, kDefaultLayout, "layoutRows");
        co_return std::string(kUpdateControls);
    }
    if (fieldName == "lookupField") {
        const std::int64_t id = Field::lookupGet(controls, fieldName);
        std::string text;
        // When the pick is cleared the text stays empty, which removes the old hint.
        if (id != 0) {
            GenRequest r;
            r.objectId = id;
            // The pick list answers with the field's code, not its label, and _aliasFieldIndex
            // depends on that form. The temporary list object lives until the awaited call is
            // done.
            const std::string code = co_await UiGenSettingsLabelFields().genGetDropdownDisplay(r);
            const auto [expression, hint] = _aliasFieldIndex(code);
            UiGenSettingsLayout::writeClipboard(expression);
            text = TS::lArgs(std::string("681^You can paste the text '{0}' in the layout") + hint, {DynValue(expression)});
        }
        Field::setLabel(controls, text, "textPaste");
        co_return std::string(kUpdateControls);
    }
    if (fieldName == "lookupSettings") {
        const std::int64_t id = Field::lookupGet(controls, fieldName);
        if (id == 0) co_return TS::l("684^You must select a page settings");
        Result<std::optional<LookupCode>> found = codeOfId(kSettingsTable, id);
        if (!found.ok()) co_return found.error();
        if (!found.value()) co_return TS::lArgs("685^The page settings lookup code id {0} does not exist", {DynValue(id)});
        Field::stringSet(controls, alphaAt(*found.value(), 1), "settingsName");
        // Fills all ten sheet fields. A settings code with unreadable JSON shows the defaults
        // here, and a save would then store them.
        setControlsFromPdfParameters(controls, getPdfParametersFromJson(found.value()->valueComment.value_or("")));
        co_return std::string(kUpdateControls);
    }
    if (fieldName == "btnSaveAll") co_return saveAll(controls);
    co_return std::string();
}

// Prints the layout and sheet as they stand on the page, saved or not, and stores neither. The
// checks run first, since tryCount and the printing rely on a sheet with sizes of at least 1.
Task<std::string> UiGenSettingsLabel::tryLabels(GenControls controls, PageRef context) {
    // The page must outlive the wait for the background job.
    [[maybe_unused]] std::shared_ptr<GenListForm> self = shared_from_this();
    const std::int64_t itemId = Field::lookupGet(controls, "item");
    if (itemId == 0) co_return TS::l("699^Please select an item to try the labels");
    Result<std::optional<Item>> item = ItemLDAO::getSync(itemId);
    if (!item.ok()) co_return item.error();
    if (!item.value()) co_return TS::lArgs("700^The item id {0} does not exist", {DynValue(itemId)});
    const PdfParameters sheet = getPdfParametersFromControls(controls);
    if (std::string why = checkPdfParameters(sheet); !why.empty()) co_return why;
    const std::string layout = Field::stringGet(controls, "layoutRows");
    const std::int64_t count = tryCount(sheet);
    Field::setLabel(controls, TS::lArgs("701^Try {0} labels", {DynValue(count)}), "btnTry");
    // The job gets its own item, layout and sheet, so later edits on the page cannot change what
    // is being printed. The shared pointer lets copies of the lambda use one Item.
    auto job = std::make_shared<Item>(std::move(*item.value()));
    const TrySheet made = co_await context.background<TrySheet>([job, count, layout, sheet] {
        Result<std::string> path = writeTrySheet(*job, count, layout, sheet);
        return path.ok() ? TrySheet{"", path.value()} : TrySheet{path.error(), ""};
    });
    if (!made.error.empty()) co_return made.error;
    const std::string& path = made.path;
    // Only the file this Try wrote is opened.
    if (!UiGenDocPreview::openFile(path)) co_return "The labels were written to " + path + " but did not open.";
    co_return std::string(kUpdateControls);
}

// --- The field pick list ---

UiGenSettingsLabelFields::UiGenSettingsLabelFields() : GenListForm(kFormName) {
    isFolderSpecific = true;
    listSearch = true;
    listPreview = false;
    listAdd = false;
    listForm = false;
    formDelete = true;
    formSave = true;
    listMaxWidth = 1000;
    formMaxWidth = 1000;
}

Task<std::string> UiGenSettingsLabelFields::genListGetTitle(GenRequest) { co_return TS::l("653^Fields for labels"); }

// A field's place in this list, counted from 1, is the id by which it is picked. The cards and
// genGetDropdownDisplay both rebuild the list, so they must see the same order. The use and count
// settings decide what is in it, so an id can point to another field after those change and should
// not be stored.
std::vector<UiGenSettingsLabelFields::CodeName> UiGenSettingsLabelFields::listFields() {
    std::vector<CodeName> list;
    const auto add = [&list](const DicTable& table, const std::string& prefix) {
        for (const DicField& f : table.fields()) {
            // A field tied to a use key is listed only while that use is on; one without a key is
            // always a candidate.
            if (!f.useKey.empty() && !Use::get(f.useKey)) continue;
            std::string code = prefix + "." + f.name;
            // A repeated field appears once, with its count key in place of an index, and
            // _aliasFieldIndex later turns that into "#0". A count key of "0" leaves the code
            // plain.
            if (f.isList() && f.repeatCountKey != "0") {
                std::int64_t n = 1;
                try {
                    n = Count::get(f.repeatCountKey);
                } catch (const std::exception&) {
                    // A key the count table does not know (the sizes of an item): kept.
                    n = 1;
                }
                // With a count of zero there is no instance to print, so the field is left out.
                if (n < 1) continue;
                code += "#index_" + f.repeatCountKey;
            }
            list.push_back({code, f.description.empty() ? f.label : f.label + "\n" + f.description});
        }
    };
    // The first letter of the prefix becomes the alias in the pasted expression, B or I, so a
    // further table would need a prefix with a different initial.
    add(DicBarcode(), "Barcode");
    add(DicItem(), "Item");
    return list;
}

// Filters on code or label text regardless of case, then pages through the matches.
Task<GenCards> UiGenSettingsLabelFields::genListGetCards(GenRequest r) {
    const std::string filter = StringTools::toUpper(r.filter);
    const std::vector<CodeName> list = listFields();
    GenCards cards;
    int matched = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const CodeName& entry = list[i];
        if (!filter.empty() && StringTools::toUpper(entry.code).find(filter) == std::string::npos &&
            StringTools::toUpper(entry.name).find(filter) == std::string::npos)
            continue;
        // The offset counts matches, not list entries: offset 20 with count 10 skips 20 matches
        // and shows the next 10. A count of 0 or less sets no limit.
        if (matched++ < r.offset) continue;
        if (r.count > 0 && static_cast<int>(cards.size()) >= r.count) break;
        GenControlPtr name = Field::textControl(entry.name);
        // The label, and the description on its own line.
        name->isMultiline = true;
        GenControls body{Field::textControl(entry.code, {.textStyle = TextStyle{.fontWeight = 700}}), name};
        // The id comes from the place in the unfiltered list, so a filter does not change what a
        // pick means. It starts at 1 because 0 stands for no pick.
        cards.push_back(GenCard::make({GenCardColumn::variableWidth(body, 100)}, static_cast<std::int64_t>(i + 1)));
    }
    co_return cards;
}

// Looks the id up in a newly built list: 0 gives an empty text, 1 the first entry, and an id
// beyond the end "out of list", which _aliasFieldIndex passes through because it has no dot.
Task<std::string> UiGenSettingsLabelFields::genGetDropdownDisplay(GenRequest r) {
    if (r.objectId == 0) co_return std::string();
    const std::vector<CodeName> list = listFields();
    if (r.objectId < 1 || r.objectId > static_cast<std::int64_t>(list.size())) co_return std::string("out of list");
    co_return list[static_cast<std::size_t>(r.objectId - 1)].code;
}

}  // namespace neska
