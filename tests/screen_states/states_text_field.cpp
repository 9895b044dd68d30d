/*
 * Shows a made-up supplier form in the main window and drives its text fields by focus, typing and
 * pasting. openTextFields prepares the folder, the replacements and the form, then puts the form
 * page on the window's stack; the drive functions find that page again from the plain QWidget and
 * reach the fields by control name. The names given in genFormGetControls are therefore the link
 * between both halves. Openers throw on failure, and drive functions answer a text that is empty
 * on success.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <stdexcept>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/text_replacement.h"
#include "store/dao_client/text_replacement_ldao.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_field.h"
#include "ui/simple_form_generator/gen/ui/shared/text_field_with_replacement.h"

namespace neska {
namespace {

// A supplier form with every look of the text field: the label in the frame and in a label
// column, required, numeric with "-" and "+", a password with its eye, a note over three lines and
// a code picked from a child table.
class TextFieldFormScreen : public GenListForm {
public:
    // The name passed to the base is the one openTextFields gives as tableName; change both
    // together, or the page asks for a form that was not registered under that name.
    TextFieldFormScreen() : GenListForm("ScreenTextFields") { formMaxWidth = 900; }

    // The request is ignored, so the controls are the same whatever objectId the page was opened
    // with. Widths are shared out per pair: name and e-mail take 60 and 40 percent, the other
    // pairs 50 each.
    Task<GenControls> genFormGetControls(GenRequest) override {
        // Makes each initial value a std::string inside the GenValue, for the numeric fields too:
        // the quantity starts as the text "12", not as a number.
        const auto value = [](const char* v) { return GenValue(std::string(v)); };
        GenControl::TextFieldArgs name{.initialValue = value("Garage Dupont"), .isNotEmpty = true, .widthPercentage = 60};
        GenControl::TextFieldArgs email{.initialValue = value("info@garage-dupont"), .isEmail = true,
                                        .widthPercentage = 40};
        GenControl::TextFieldArgs street{.initialValue = value(""), .labelWidth = 120};
        GenControl::TextFieldArgs city{.initialValue = value(""), .isNotEmpty = true, .labelWidth = 120};
        GenControl::TextFieldArgs qty{.initialValue = value("12"), .isInt = true, .isNumeric = true, .widthPercentage = 50};
        GenControl::TextFieldArgs price{.initialValue = value("2.5"), .isNumeric = true, .widthPercentage = 50};
        GenControl::TextFieldArgs password{.initialValue = value("secret"), .obscureText = true, .widthPercentage = 50};
        GenControl::TextFieldArgs journal{.childTableName = "Journal", .initialValue = value("VEN"), .widthPercentage = 50};
        GenControl::TextFieldArgs note{.initialValue = value("Deliveries before noon.\nGate code 4711."),
                                       .isMultiline = true, .maxLength = 250, .maxLines = 3};
        GenControlPtr q = GenControl::textField("qty", "Quantity", qty);
        // Set on the finished control, as the arguments above do not carry it; the price gets the
        // same.
        q->isButtons = true;
        GenControlPtr p = GenControl::textField("price", "Unit price", price);
        p->isButtons = true;
        co_return GenControls{
            GenControl::stick(),
            GenControl::startRow(),
            GenControl::textField("name", "Name", name),
            GenControl::textField("email", "E-mail", email),
            GenControl::startRow(),
            GenControl::stick(),
            GenControl::stick(),
            GenControl::textField("street", "Street", street),
            GenControl::textField("city", "City", city),
            GenControl::stick(),
            GenControl::stick(),
            GenControl::startRow(),
            q,
            p,
            GenControl::startRow(),
            GenControl::endRow(),
            GenControl::textField("password", "Password", password),
            GenControl::textField("journal", "Journal", journal),
            GenControl::endRow(),
            GenControl::stick(),
            GenControl::textField("note", "Note", note),
        };
    }
};

std::function<std::unique_ptr<QWidget>()> openTextFields() {
    return []() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        // Both tuples must hold the same three types for the braces to form one list. The second
        // has an empty description, so a replacement without one is stored as well. The folder is
        // opened first, because the records are saved into it.
        for (const auto& [code, description, text] :
             {std::tuple{"adr", "Our address", "Rue de la Station 12, 4000 Liège"},
              std::tuple{"tva", "", "BE0123456789"}})
            if (std::string e = TextReplacementLDAO::save(0, code, description, text); !e.empty())
                throw std::runtime_error("a text replacement: " + e);
        GenListForm::registerForm(std::make_shared<TextFieldFormScreen>());
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1100, 820);
        GenFormArguments args;
        args.objectId = 12;
        args.title = "Garage Dupont";
        args.tableName = "ScreenTextFields";
        args.hasTitleBar = true;
        // Replaces the whole stack, so that the form is the current widget, which is where
        // textFieldsPage looks for it.
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

GenFormPage* textFieldsPage(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    return main ? qobject_cast<GenFormPage*>(main->pageStack()->currentWidget()) : nullptr;
}

// Needs a page that is not null and whose layout exists. Answers null when the control is not a
// text field, which is what the callers' waits test while the form is still being filled.
TextFieldRenderer* textFieldOf(GenFormPage* page, const std::string& name) {
    return qobject_cast<TextFieldRenderer*>(page->layoutWidget()->renderer(name));
}

// The city left empty (its rule speaks under it), the cursor then in the street.
std::string driveTextFields(QWidget& window, const char* typed) {
    GenFormPage* page = textFieldsPage(window);
    if (!page) return "the window shows no form page";
    if (!QTest::qWaitFor([&] { return textFieldOf(page, "street") != nullptr; })) return "the form shows no fields";
    QLineEdit* city = textFieldOf(page, "city")->lineEdit();
    QLineEdit* name = textFieldOf(page, "name")->lineEdit();
    // Focus goes in and out of the empty city, since leaving the field is what brings up its
    // message. The short waits let the event loop handle each change before the next.
    city->setFocus(Qt::TabFocusReason);
    QTest::qWait(20);
    name->setFocus(Qt::TabFocusReason);
    QTest::qWait(20);
    // Three blanks in a required field: not an empty string, yet nothing to read. Moving on to the
    // street then takes the focus away from it.
    name->setText("   ");
    QLineEdit* street = textFieldOf(page, "street")->lineEdit();
    street->setFocus(Qt::TabFocusReason);
    // The replacements load on their own time; keys typed before they are there would find nothing
    // to offer. The wait ends after 3 seconds.
    if (!QTest::qWaitFor([] { return TextReplacementConfig::instance().isLoaded(); }, 3000))
        return "the text replacements did not load";
    // Sent key by key, as a user types, rather than set as one text. With null the street stays
    // empty and no pop-up is asked for.
    if (typed) QTest::keyClicks(street, typed);
    QTest::qWait(80);
    if (typed && !textFieldOf(page, "street")->replacements()->popup()) return "no pop-up shows at the caret";
    return "";
}

// A note of 5,000 characters pasted into the note of 250: its first 250, and the field says so.
std::string pasteLongNote(QWidget& window) {
    GenFormPage* page = textFieldsPage(window);
    if (!page) return "the window shows no form page";
    if (!QTest::qWaitFor([&] { return textFieldOf(page, "note") != nullptr; })) return "the form shows no note";
    QPlainTextEdit* note = textFieldOf(page, "note")->plainEdit();
    if (!note) return "the note is no multi-line field";
    note->setFocus(Qt::TabFocusReason);
    // The paste must come after the text already there, so that the beginning of the note is kept.
    note->moveCursor(QTextCursor::End);
    QString words;
    while (words.size() < 5000) words += "Call before delivering. ";
    // The sentence has 24 characters, so the loop stops at 209 copies, or 5,016. The note starts
    // with 39 characters, counting its line break, which leaves 4,961 to insert: the uncut text
    // would be exactly 5,000 long.
    note->insertPlainText(words.left(5000 - note->toPlainText().size()));
    QTest::qWait(80);
    // The field reports the cut through its label, so a label that still reads plain "Note" means
    // that nothing was said.
    if (textFieldOf(page, "note")->labelShown() == "Note") return "the note said nothing of the cut";
    return "";
}

}  // namespace

std::vector<ScreenState> textFieldStates() {
    return {
        {"text-fields", "text fields: label in the frame and in a label column, focused, in error, numbers, eye, note",
         openTextFields(), [](QWidget& w) { return driveTextFields(w, nullptr); }},
        {"text-replacement-popup", "\":adr\" typed: the replacement's pop-up at the caret", openTextFields(),
         [](QWidget& w) { return driveTextFields(w, "Office :adr"); }},
        {"text-replacement-list", "\":?\" typed: the pop-up that offers the list of replacements", openTextFields(),
         [](QWidget& w) { return driveTextFields(w, "Office :?"); }},
        {"text-note-cut", "a note of 5,000 characters pasted into a note of 250: cut, and the field says what it left out",
         openTextFields(), pasteLongNote},
    };
}

}  // namespace neska
