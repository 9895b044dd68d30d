/*
 * Builds the form of one print layout, takes its edits, and saves it, with a read-only preview in
 * place of the form for a built-in template. While the form is open, working_ holds a record that
 * onChange updates field by field and that the designer and JSON editor steps read and change.
 * Those steps and a template pick also leave their text in pendingTemplateJson. genFormSave does
 * not store working_: it loads the record again, fills it from the controls and chooses the
 * template text by kind. genFormGetControls must therefore run first, as it clears the old state
 * and makes the new record.
 */
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "logic/layout/invoice_templates/invoice_template.h"
#include "logic/layout/invoice_text.h"
#include "logic/layout/layout_template.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"

namespace neska {

namespace {

constexpr const char* kRefresh = "REFRESH";
constexpr ArgbColor kRed = 0xFFFF0000;

// showKind shows one of these two lists and hides the other, by field name. A control that depends
// on the kind has to be listed here under the name it was created with.
const std::vector<std::string> kTicketFields{"host_ip", "port", "timeout", "width", "numberOfCopies",
                                             "json_edit", "json", "lookupField", "textPaste"};
const std::vector<std::string> kPdfFields{"lookupTemplate", "button_designer"};

// A stored number as its ordinary decimal text: 9100 as "9100.0".
std::string numberText(const LookupCode& layout, std::size_t n) {
    // A slot the record does not have shows as an empty text, which typedNumber reads back as 0.
    if (n >= layout.valueNumerics.size()) return "";
    std::string text = NumericTools::formatShortest(layout.valueNumerics[n]);
    // Only plain digits get ".0" added; a text with a point, an exponent or the letters of an
    // infinite or undefined number stays as it is.
    if (text.find_first_of(".eEIN") == std::string::npos) text += ".0";
    return text;
}

// A typed number with either decimal mark; none when it is no number.
std::optional<double> typedNumber(const std::string& text) {
    const std::string trimmed = StringTools::trim(text);
    // An empty field counts as 0. checkPrinterField then accepts it for timeout and width, whose
    // minimum is 0, and refuses it for port and number of copies, whose minimum is 1.
    if (trimmed.empty()) return 0.0;
    return NumericTools::parseDouble(StringTools::replaceAll(trimmed, ",", "."));
}

void setNumeric(LookupCode& layout, std::size_t n, double value) {
    // The DAO sets its usual size first; the second test covers a slot that still lies beyond it,
    // so the write below is within the list in either case. setAlpha works the same way.
    if (layout.valueNumerics.size() <= n) LookupCodeLDAO::resize(layout);
    if (layout.valueNumerics.size() <= n) layout.valueNumerics.resize(n + 1);
    layout.valueNumerics[n] = value;
}

void setAlpha(LookupCode& layout, std::size_t n, const std::string& value) {
    if (layout.valueAlphas.size() <= n) LookupCodeLDAO::resize(layout);
    if (layout.valueAlphas.size() <= n) layout.valueAlphas.resize(n + 1);
    layout.valueAlphas[n] = value;
}

// The single mapping from field name to numeric slot, used to show, change and save the numbers,
// so the three cannot drift apart. Every name but the first three lands in slot 3, so it must be
// called with the four number fields only.
std::size_t numericIndex(const std::string& fieldName) {
    if (fieldName == "port") return 0;
    if (fieldName == "timeout") return 1;
    if (fieldName == "width") return 2;
    return 3;
}

void showKind(const GenControls& controls, const std::string& kind) {
    const bool ticket = SettingsLayoutStore::isTicketKind(kind);
    for (const std::string& name : kTicketFields) Field::setVisible(controls, name, ticket);
    for (const std::string& name : kPdfFields) Field::setVisible(controls, name, !ticket);
}

std::string nameTooLong() { return TS::lArgs("3007^Name must be <= {0} chars", {DynValue(int64_t{SettingsLayoutStore::kNameLength})}); }

// Declared ahead because the lambda in changeOf calls it before its definition.
Task<std::string> onChange(std::weak_ptr<GenListForm> screen, std::string fieldName, GenControls controls,
                           PageRef context);

// Makes the change handler of one field. It stores the field name and a weak screen by value, and
// onChange takes its parameters by value too, so a waiting coroutine does not depend on the
// handler object.
GenValidate changeOf(const std::weak_ptr<GenListForm>& screen, std::string fieldName) {
    return [screen, fieldName](GenControls controls, PageRef context) {
        return onChange(screen, fieldName, std::move(controls), std::move(context));
    };
}

Task<std::string> runDesigner(std::weak_ptr<GenListForm> screen, PageRef context, bool keepAnswer) {
    auto self = std::dynamic_pointer_cast<UiGenSettingsLayout>(screen.lock());
    if (!self) co_return std::string();
    std::string answer = co_await self->_openDesigner(context);
    // With keepAnswer the update command reaches the page; without it that command becomes an
    // empty answer. An error text is passed on either way.
    co_return keepAnswer || answer != UiGenSettingsLayout::kUpdateControls ? answer : std::string();
}

Task<std::string> runJsonEditor(std::weak_ptr<GenListForm> screen, PageRef context) {
    auto self = std::dynamic_pointer_cast<UiGenSettingsLayout>(screen.lock());
    if (!self) co_return std::string();
    co_return co_await self->_openJsonEditor(context);
}

// Takes over one changed field. The answer is empty when there is nothing to show, a page command
// when controls have changed, or the reason for a refusal. A refused value leaves the working
// record as it was, so the designer and JSON editor steps, which may store that record, do not see
// it.
Task<std::string> onChange(std::weak_ptr<GenListForm> screen, std::string fieldName, GenControls controls,
                           PageRef context) {
    // Holding the screen here keeps it and its working record alive across the wait in the field
    // look-up below. A closed screen or a template preview has no record, and the change is
    // ignored.
    auto self = std::dynamic_pointer_cast<UiGenSettingsLayout>(screen.lock());
    std::shared_ptr<LookupCode> record = self ? self->workingRecord() : nullptr;
    if (!self || !record) co_return std::string();
    // These four controls are a dropdown, a switch and two look-ups; their branches read them with
    // the matching getter instead of stringGet.
    const bool isText = fieldName != "type" && fieldName != "json_edit" && fieldName != "lookupTemplate" &&
                        fieldName != "lookupField";
    const std::string text = isText ? Field::stringGet(controls, fieldName) : std::string();
    if (fieldName == "code") {
        const std::string code = StringTools::trim(text);
        if (code.empty()) co_return TS::l("1152^Code is empty");
        SettingsLayoutStore store;
        if (std::string refused = store.checkCode(code, record->id); !refused.empty()) co_return refused;
        // Only the code itself changes here. Its copy in alpha slot 0 is written when the record
        // is saved, by genFormSave or _openJsonEditor.
        record->code = code;
        co_return std::string();
    }
    if (fieldName == "name") {
        if (StringTools::length(text) > SettingsLayoutStore::kNameLength) co_return nameTooLong();
        setAlpha(*record, 1, text);
        co_return std::string();
    }
    if (fieldName == "description") {
        setAlpha(*record, 2, text);
        co_return std::string();
    }
    if (fieldName == "host_ip") {
        setAlpha(*record, 5, text);
        co_return std::string();
    }
    if (fieldName == "port" || fieldName == "timeout" || fieldName == "width" || fieldName == "numberOfCopies") {
        if (std::string refused = UiGenSettingsLayout::checkPrinterField(fieldName, text); !refused.empty())
            co_return refused;
        // typedNumber has a value here, because checkPrinterField refuses each of these four
        // fields when the text is no number.
        setNumeric(*record, numericIndex(fieldName), *typedNumber(text));
        co_return std::string();
    }
    if (fieldName == "json_edit") {
        // The switch sets the read-only state of the JSON field directly on the control; the
        // update command then lets the page show it.
        if (GenControlPtr json = Field::getControl(controls, "json")) json->isReadOnly = !Field::booleanGet(controls, "json_edit");
        co_return UiGenSettingsLayout::kUpdateControls;
    }
    if (fieldName == "json") {
        record->valueComment = text;
        co_return std::string();
    }
    if (fieldName == "type") {
        const std::string kind = Field::dropdownGet(controls, "type");
        setAlpha(*record, 4, kind);
        // The kind goes into the working record first, then the printer and PDF fields change
        // places to match it.
        showKind(controls, kind);
        co_return UiGenSettingsLayout::kUpdateControls;
    }
    if (fieldName == "lookupTemplate") {
        std::unique_ptr<InvoiceTemplate> picked = SettingsLayoutStore::templateOf(Field::lookupGet(controls, fieldName));
        // No template behind the picked id means nothing to take over, and the text in the record
        // stays.
        if (!picked) co_return std::string();
        record->valueComment = std::string(picked->templateText());
        // The text is kept twice: in the record, so the designer opens with it, and as pending
        // text, which genFormSave prefers for a PDF layout.
        self->pendingTemplateJson = *record->valueComment;
        co_return UiGenSettingsLayout::kUpdateControls;
    }
    if (fieldName == "lookupField") {
        const std::int64_t id = Field::lookupGet(controls, fieldName);
        std::string hint;
        // With the pick cleared, the id is 0 and the hint stays empty, which removes the earlier
        // hint from the page.
        if (id != 0) {
            GenRequest r;
            r.objectId = id;
            const std::string display = co_await GenListForm::get(GenListForms::settingsLabelFields)->genGetDropdownDisplay(r);
            // The display text of the field is wrapped as a template expression: "B.size" becomes
            // "{{B.size}}".
            const std::string pasted = "{{" + display + "}}";
            UiGenSettingsLayout::writeClipboard(pasted);
            hint = TS::lArgs("3014^You can paste the text '{0}' in the Template JSON", {DynValue(pasted)});
        }
        Field::setLabel(controls, hint, "textPaste");
        co_return UiGenSettingsLayout::kUpdateControls;
    }
    co_return std::string();
}

}  // namespace

// Used both on each change and again on save. "9100" is a valid port, while "80.5" is refused
// because it is not whole and "70000" because it is above 65535. A field name outside these four
// is accepted without a test.
std::string UiGenSettingsLayout::checkPrinterField(const std::string& fieldName, const std::string& text) {
    const std::optional<double> value = typedNumber(text);
    // Stays false when the text is no number, so the range tests after "!whole ||" do not read a
    // missing value.
    const bool whole = value && std::floor(*value) == *value;
    if (fieldName == "port") {
        if (!whole || *value < 1 || *value > 65535) return "The port must be a whole number from 1 to 65535.";
    } else if (fieldName == "timeout") {
        if (!value || *value < 0) return "The timeout must be a number of seconds, 0 or more.";
    } else if (fieldName == "width") {
        if (!whole || *value < 0) return "The width must be a whole number of characters, 0 or more.";
    } else if (fieldName == "numberOfCopies") {
        if (!whole || *value < 1) return "The number of copies must be a whole number, 1 or more.";
    }
    return "";
}

// Loads the stored layout or prepares an empty PDF layout. The second path also serves an id that
// is stored by its form but cannot be read or found, so working_ is set in every case.
void UiGenSettingsLayout::makeWorkingRecord(std::int64_t objectId) {
    if (SettingsLayoutStore::isStoredId(objectId)) {
        SettingsLayoutStore store;
        Result<std::optional<LookupCode>> found = store.get(objectId);
        if (found.ok() && found.value()) {
            working_ = std::make_shared<LookupCode>(std::move(*found.value()));
            return;
        }
    }
    auto record = std::make_shared<LookupCode>(LookupCodeLDAO::create());
    Result<std::int64_t> tableId = LookupTableLDAO::getTableIdSync(SettingsLayoutStore::kTable, true);
    // The table id stays 0 when it cannot be read; _openJsonEditor asks the store for it again
    // before it saves such a record.
    record->lookupTableId = tableId.ok() ? tableId.value() : 0;
    LookupCodeLDAO::resize(*record);
    if (record->valueAlphas.empty()) record->valueAlphas.resize(6);
    setAlpha(*record, 1, "");
    setAlpha(*record, 4, SettingsLayoutStore::kPdf);
    record->valueComment = "";
    working_ = std::move(record);
}

// Names the layout in the title when it can be read from the store; a new layout, a template and a
// failed read get the general title.
Task<std::string> UiGenSettingsLayout::genFormGetTitle(GenRequest r) {
    if (SettingsLayoutStore::isStoredId(r.objectId)) {
        SettingsLayoutStore store;
        Result<std::optional<LookupCode>> found = store.get(r.objectId);
        if (found.ok() && found.value())
            co_return TS::lArgs("3006^Layout '{0}'", {DynValue(SettingsLayoutStore::title(*found.value()))});
    }
    co_return TS::l("677^Layout");
}

Task<GenControls> UiGenSettingsLayout::genFormGetControls(GenRequest r) {
    // The state of the form opened before is dropped first. Otherwise its pending template text
    // could be saved into this layout, and its record would still answer to changes made here.
    lastError.clear();
    pendingTemplateJson.clear();
    working_.reset();
    // A template gets one read-only control without save or delete buttons. It returns before a
    // working record is made, so workingRecord stays null for it.
    if (SettingsLayoutStore::isTemplateId(r.objectId)) {
        std::unique_ptr<InvoiceTemplate> found = SettingsLayoutStore::templateOf(r.objectId);
        if (!found) co_return GenControls{GenControl::text(TS::l("2907^Layout not found"))};
        GenControlPtr preview =
            GenControl::layoutDesigner("standard_preview", std::string(found->templateText()), TS::l("3000^Preview"));
        preview->isReadOnly = true;
        co_return GenControls{preview};
    }
    co_return layoutControls(r.objectId);
}

// Makes the working record first and then fills the controls from it, so the form and the record
// start out equal. The handlers hold the screen weakly, as the screen does not depend on its
// controls living on.
GenControls UiGenSettingsLayout::layoutControls(std::int64_t objectId) {
    makeWorkingRecord(objectId);
    // Keeps the id as it was requested, which may differ from working_->id once a new layout has
    // been stored. genFormSave compares it with the id it is given.
    workingFormId_ = objectId;
    const LookupCode& record = *working_;
    kind_ = SettingsLayoutStore::kind(record);
    const bool ticket = SettingsLayoutStore::isTicketKind(kind_);
    const std::weak_ptr<GenListForm> screen = weak_from_this();
    GenControls c;
    c.push_back(Field::stick());
    GenControlPtr code = Field::stringControl("code", TS::l("309^Code"), 0, record.code);
    code->isNotEmpty = true;
    code->validate = changeOf(screen, "code");
    c.push_back(code);
    GenControlPtr name = Field::stringControl("name", TS::l("140^Name"), SettingsLayoutStore::kNameLength,
                                              SettingsLayoutStore::title(record));
    name->isNotEmpty = true;
    name->validate = changeOf(screen, "name");
    c.push_back(name);
    GenControlPtr description =
        Field::stringControl("description", TS::l("840^Description"), 0, SettingsLayoutStore::description(record));
    description->validate = changeOf(screen, "description");
    c.push_back(description);
    GenControlPtr type = GenControl::dropdown(
        "type", TS::l("51^Type"),
        {.dropdownDisplayControl = GenDropdownDisplay::name,
         .dropdownDisplayList = GenDropdownDisplay::name,
         .dropdownItems = std::map<std::string, std::string>{{"PDF", "PDF"},
                                                             {"ESC/POS", TS::l("3008^Epson ticket printers")},
                                                             {"StarPRNT", TS::l("3009^Star ticket printers")}},
         .initialValue = kind_,
         .validate = changeOf(screen, "type")});
    // The map above sorts by key and would put "ESC/POS" before "PDF"; this list sets the order
    // shown.
    type->dropdownOrder = {"PDF", "ESC/POS", "StarPRNT"};
    c.push_back(type);
    GenControlPtr host = Field::stringControl("host_ip", TS::l("1288^Host (ip address for network printer)"), 0,
                                              SettingsLayoutStore::alpha(record, 5));
    host->validate = changeOf(screen, "host_ip");
    c.push_back(host);
    // Starts with 0, no template, so the text of an existing layout is not replaced until one is
    // picked.
    GenControlPtr pick = Field::lookupControl("lookupTemplate", 0, TS::l("2956^Pick a template"),
                                              GenListForms::allInvoiceTemplatesLookup);
    pick->validate = changeOf(screen, "lookupTemplate");
    c.push_back(pick);
    c.push_back(Field::stick());
    GenControlPtr printerStick = Field::stick("printer_stick_begin");
    // The sticks around the number fields take their visibility from the kind the form is opened
    // with.
    printerStick->isVisible = ticket;
    c.push_back(printerStick);
    const std::vector<std::pair<std::string, std::string>> numbers{
        {"port", "1289^Port (for network printer)"},
        {"timeout", "1290^Timeout in seconds (for network printer)"},
        {"width", "1291^Width in characters (for ESC/POS printer)"},
        {"numberOfCopies", "1292^Number of copies"}};
    for (const auto& [field, label] : numbers) {
        // The slot comes from numericIndex: "timeout" shows slot 1, and a stored 5 appears as
        // "5.0".
        GenControlPtr number = Field::stringControl(field, TS::l(label), 0, numberText(record, numericIndex(field)));
        number->validate = changeOf(screen, field);
        c.push_back(number);
    }
    GenControlPtr printerStickEnd = Field::stick("printer_stick_end");
    printerStickEnd->isVisible = ticket;
    c.push_back(printerStickEnd);
    c.push_back(GenControl::switchBox("json_edit", false, TS::l("3010^Enable JSON edit"),
                                      {.validate = changeOf(screen, "json_edit")}));
    GenControlPtr json = Field::stringControl("json", TS::l("2894^Template JSON"), 100000, record.valueComment.value_or(""));
    json->isMultiline = true;
    json->maxLines = 12;
    // Matches the json_edit switch, which starts off; onChange lifts this once the switch is
    // turned on.
    json->isReadOnly = true;
    TextStyle fixedFont;
    fixedFont.fontSize = 11;
    fixedFont.fontFamily = "monospace";
    json->textStyle = fixedFont;
    json->validate = changeOf(screen, "json");
    c.push_back(json);
    Field::beginRow(c);
    // The button itself and its DESIGNER entry open the same designer. They differ in the last
    // argument: the button returns the update command to the page, the entry drops it.
    GenControlPtr design = GenControl::buttonFunction(
        TS::l("3011^Design"),
        [screen](GenControls, PageRef context) { return runDesigner(screen, std::move(context), true); },
        {.fieldName = "button_designer"});
    design->expand = true;
    design->expandIcons.emplace_back(GenIcon{"design_services", std::nullopt}, "designer", TS::l("3012^DESIGNER"),
                                     [screen](GenControls, PageRef context) {
                                         return runDesigner(screen, std::move(context), false);
                                     });
    design->expandIcons.emplace_back(GenIcon{"data_object", std::nullopt}, "json", TS::l("3013^JSON"),
                                     [screen](GenControls, PageRef context) {
                                         return runJsonEditor(screen, std::move(context));
                                     });
    c.push_back(design);
    Field::finishRow(c);
    Field::beginRow(c);
    GenControlPtr fieldPick = Field::lookupControl("lookupField", 0, TS::l("680^Pickup a field"),
                                                   GenListForms::settingsLabelFields);
    fieldPick->validate = changeOf(screen, "lookupField");
    c.push_back(fieldPick);
    TextStyle hintStyle;
    hintStyle.color = kRed;
    hintStyle.fontSize = 14;
    // Empty until a field is picked; onChange then finds this text by its name and writes the
    // paste hint into it.
    c.push_back(GenControl::text("", {.fieldName = "textPaste", .textStyle = hintStyle}));
    Field::finishRow(c);
    // Has to follow the last ticket or PDF field, because it looks the controls up by name in the
    // list built so far. A field added after this call would keep its default visibility.
    showKind(c, kind_);
    Field::beginRow(c);
    c.push_back(GenControl::buttonSave());
    c.push_back(GenControl::buttonDelete());
    Field::finishRow(c);
    return c;
}

// Starts from the stored record and overwrites what the form shows, so values without a control,
// such as alpha slot 3, are kept. Any refusal puts its reason in lastError and returns 0, and as
// the save is the last step, nothing has been stored by then.
Task<std::int64_t> UiGenSettingsLayout::genFormSave(GenRequest r) {
    lastError.clear();
    SettingsLayoutStore store;
    const auto refuse = [this](std::string why) -> std::int64_t {
        lastError = std::move(why);
        return 0;
    };
    // A new layout that the JSON step already stored is that record now, not a second one.
    std::int64_t id = r.objectId;
    // The id is borrowed only when the working record was built for this very form. If it was
    // opened with an unstored id and the JSON step stored it as 57, r.objectId is still the old id
    // and the save goes to 57.
    if (!SettingsLayoutStore::isStoredId(id) && working_ && workingFormId_ == r.objectId &&
        SettingsLayoutStore::isStoredId(working_->id))
        id = working_->id;
    LookupCode record = LookupCodeLDAO::create();
    if (SettingsLayoutStore::isStoredId(id)) {
        Result<std::optional<LookupCode>> found = store.get(id);
        if (!found.ok()) co_return refuse(found.error());
        // A record that is no longer in the store leaves the fresh one in place, and the form's
        // values are saved through that.
        if (found.value()) record = std::move(*found.value());
    }
    if (store.tableId() != 0) record.lookupTableId = store.tableId();
    LookupCodeLDAO::resize(record);
    // Guarantees alpha slots 0 to 5 and numeric slots 0 to 3, which the lines below write by index
    // without a test.
    if (record.valueAlphas.size() < 6) record.valueAlphas.resize(6);
    if (record.valueNumerics.size() < 4) record.valueNumerics.resize(4);
    record.code = StringTools::trim(Field::stringGet(r.controls, "code"));
    if (record.code.empty()) co_return refuse(TS::l("1152^Code is empty"));
    record.valueAlphas[0] = record.code;
    record.valueAlphas[1] = Field::stringGet(r.controls, "name");
    record.valueAlphas[2] = Field::stringGet(r.controls, "description");
    const std::string kind = Field::dropdownGet(r.controls, "type");
    record.valueAlphas[4] = kind;
    record.valueAlphas[5] = Field::stringGet(r.controls, "host_ip");
    const bool ticket = SettingsLayoutStore::isTicketKind(kind);
    const std::vector<std::string> numbers{"port", "timeout", "width", "numberOfCopies"};
    // For a ticket printer each number must pass its range test; for a PDF layout it only has to
    // be readable as a number. A port of 0 thus stops a ticket layout but not a PDF layout.
    for (const std::string& field : numbers) {
        const std::string text = Field::stringGet(r.controls, field);
        // A PDF layout keeps whatever it holds: its printer fields are hidden and unused.
        if (ticket) {
            if (std::string refused = checkPrinterField(field, text); !refused.empty()) co_return refuse(refused);
        }
        const std::optional<double> value = typedNumber(text);
        // Reached by a PDF layout with unreadable text. checkPrinterField refuses such text for
        // all four fields, so the reason is not empty.
        if (!value) co_return refuse(checkPrinterField(field, text));
        record.valueNumerics[numericIndex(field)] = *value;
    }
    // Picks the source of the template text. A ticket layout takes the JSON field; a PDF layout
    // takes the pending text, else the picked template, else it keeps what the stored record
    // holds. A pick, the designer and the JSON editor each overwrite the pending text, so the last
    // of them counts.
    if (ticket) {
        record.valueComment = Field::stringGet(r.controls, "json");
        if (std::string refused = InvoiceText::tooLargeToRead(*record.valueComment); !refused.empty())
            co_return refuse(unreadableLayoutText(refused));
    } else if (!pendingTemplateJson.empty() && pendingTemplateJson != kRefresh) {
        record.valueComment = pendingTemplateJson;
    } else if (std::unique_ptr<InvoiceTemplate> picked =
                   SettingsLayoutStore::templateOf(Field::lookupGet(r.controls, "lookupTemplate"))) {
        record.valueComment = std::string(picked->templateText());
    }
    if (StringTools::length(record.valueAlphas[1]) > SettingsLayoutStore::kNameLength) co_return refuse(nameTooLong());
    if (std::string error = store.save(record); !error.empty()) co_return refuse(error);
    // Read after the save, so the caller gets the id of the record as the store left it.
    co_return record.id;
}

// Opens the designer on the working record and takes back the text it returns. A closed page, an
// empty text or the refresh word changes nothing. The answer is the update command, or the error
// if saving failed.
Task<std::string> UiGenSettingsLayout::_openDesigner(PageRef context) {
    // A pointer of its own keeps this record through the wait, even if another form is built
    // meanwhile and working_ is replaced.
    std::shared_ptr<LookupCode> record = working_;
    if (!record) co_return std::string(kUpdateControls);
    [[maybe_unused]] std::shared_ptr<GenListForm> self = shared_from_this();
    const std::string layoutText = record->valueComment.value_or("");
    OpenFormArgs args{.objectId = record->id};
    // A new record cannot be found by its id yet, so its text travels with the call when there is
    // any. For other records the id alone is passed.
    if (isNewRecordId(record->id)) {
        args.objectId = record->id;
        if (!layoutText.empty()) args.args = GenArgs{{"json", DynValue(layoutText)}};
    }
    const PageResult answer = co_await GenListForm::openForm(context, GenListForms::layoutDesignerForm, args);
    if (!std::holds_alternative<std::string>(answer)) co_return std::string(kUpdateControls);
    const std::string text = std::get<std::string>(answer);
    if (text.empty() || text == kRefresh) co_return std::string(kUpdateControls);
    record->valueComment = text;
    pendingTemplateJson = text;
    // A stored layout is saved at once, and as the whole working record is written, field changes
    // that onChange accepted go with it. An unstored one waits in pendingTemplateJson for
    // genFormSave.
    if (SettingsLayoutStore::isStoredId(record->id)) {
        SettingsLayoutStore store;
        if (std::string error = store.save(*record); !error.empty()) co_return error;
    }
    co_return std::string(kUpdateControls);
}

// Opens the JSON editor, which here works on a stored record: a new layout is saved before the
// page opens and once more with the returned text. The answer is empty or the reason why something
// failed.
Task<std::string> UiGenSettingsLayout::_openJsonEditor(PageRef context) {
    std::shared_ptr<LookupCode> record = working_;
    if (!record) co_return std::string();
    [[maybe_unused]] std::shared_ptr<GenListForm> self = shared_from_this();
    SettingsLayoutStore store;
    bool stored = false;
    if (SettingsLayoutStore::isStoredId(record->id)) {
        Result<std::optional<LookupCode>> found = store.get(record->id);
        if (!found.ok()) co_return found.error();
        // An id that looks stored may have no record any more; it then counts as not stored and
        // the record is saved again below.
        stored = found.value().has_value();
    }
    if (!stored) {
        if (record->lookupTableId == 0) record->lookupTableId = store.tableId();
        // A layout without a name takes its code as the name, so the record stored ahead of the
        // form's own save can be told apart in the list. Alpha slot 0 repeats the code, as in
        // genFormSave.
        if (SettingsLayoutStore::alpha(*record, 1).empty()) setAlpha(*record, 1, record->code);
        setAlpha(*record, 0, record->code);
        if (std::string error = store.save(*record); !error.empty()) co_return error;
    }
    // A page that is gone cannot open the editor. The record saved above stays stored.
    if (!context.mounted()) co_return std::string();
    OpenFormArgs args{.args = GenArgs{{"json", DynValue(record->valueComment.value_or(""))}}, .objectId = record->id};
    const PageResult answer = co_await GenListForm::openForm(context, GenListForms::layoutJsonEditorForm, args);
    if (!std::holds_alternative<std::string>(answer)) co_return std::string();
    const std::string text = std::get<std::string>(answer);
    // Only the refresh word is skipped. An empty text is taken over and clears the template,
    // unlike in _openDesigner.
    if (text == kRefresh) co_return std::string();
    record->valueComment = text;
    pendingTemplateJson = text;
    // The record is in the store by now in every case, so the new text is written at once and does
    // not wait for the form's save button.
    if (std::string error = store.save(*record); !error.empty()) co_return error;
    co_return std::string();
}

}  // namespace neska
