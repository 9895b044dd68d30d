/*
 * Shows a form registered in code, with a pop-up group, two image fields and two icons, and brings
 * it into two states. Both states open it the same way: the folder, then the drawn photo, then the
 * registration, then the page. They differ in the function that drives the window afterwards. Both
 * drivers go through popupImageShowForm, which waits for the form and checks the images; the
 * second one goes on to open the pop-up and press OK. A driver returns an empty string when the
 * state is reached, otherwise what went wrong.
 */
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/file_tools.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/image_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/popup_form.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"

namespace neska {
namespace {

// Validates the pop-up: an empty answer accepts it, any other text is the message. The controls
// come by value, so the coroutine has its own list for as long as it runs.
Task<std::string> popupImageCheckNotes(GenControls controls) {
    for (const GenControlPtr& c : controls)
        if (c->fieldName == "note1" && c->value.is<std::string>() && !c->value.get<std::string>().empty())
            co_return std::string();
    co_return std::string("Note 1 is missing.");
}

// Takes the text by value, so that it lives in the coroutine and not in the lambda that called it,
// which may have returned by then.
Task<std::string> popupImageAnswer(std::string text) { co_return text; }

// An item form of a screen registered in code: a name, a pop-up group of two notes whose OK
// wants the first note, the item's photo from the folder's pictures, a photo named by a path
// (shown empty), and a row of icons.
class PopupImageScreen : public GenListForm {
public:
    // The page is opened by this name, so it has to equal args.tableName in openPopupImageForm.
    PopupImageScreen() : GenListForm("ScreenPopupImage") { formMaxWidth = 760; }

    Task<GenControls> genFormGetControls(GenRequest) override {
        GenControlPtr details = GenControl::popupFormBegin(
            "details", "Details",
            {.validate = [](GenControls controls, PageRef) { return popupImageCheckNotes(std::move(controls)); }});
        details->value = std::string("Fragile, keep upright");
        // The file name is the one popupImageWritePhoto saves; the last argument is the field name
        // by which popupImageShowForm finds the control.
        GenControlPtr photo = GenControl::image("item.png", {}, "photo");
        // The path climbs out of the pictures directory. popupImageShowForm reports an error if
        // this control shows a picture.
        GenControlPtr outside = GenControl::image("../item.png", {}, "outside");
        photo->widthPercentage = 30;
        outside->widthPercentage = 30;
        GenControlPtr help = GenControl::iconFunction(
            GenIcon{"help_outline", std::nullopt},
            [](GenControls, PageRef) { return popupImageAnswer("Photos are kept in the folder's pictures."); }, "help",
            20);
        GenControlPtr star = GenControl::iconControl(GenIcon{"star", 0xFFF9A825}, "star");
        star->textAlign = GenTextAlign::center;
        star->widthPercentage = 20;
        // The list is flat and its order makes the structure: the two notes belong to the pop-up
        // because they stand between details and popupFormEnd. The photos and the icons each have
        // a row() before and after them, hence the two in succession.
        co_return GenControls{GenControl::text("Item", {.fieldName = "title"}),
                              GenControl::textField("name", "Name"),
                              details,
                              GenControl::textField("note1", "Note 1"),
                              GenControl::textField("note2", "Note 2"),
                              GenControl::popupFormEnd(),
                              GenControl::row(),
                              photo,
                              outside,
                              GenControl::row(),
                              GenControl::row(),
                              help,
                              star,
                              GenControl::row()};
    }
};

// The item's photo in the folder's pictures: a drawn box, so that the state needs no file of its own.
void popupImageWritePhoto() {
    const std::filesystem::path dir = FileTools::getDbDataPicturesDir("demo");
    std::filesystem::create_directories(dir);
    QImage photo(240, 160, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the background is filled before anything is drawn.
    photo.fill(QColor(0x26, 0x2F, 0x63));
    QPainter p(&photo);
    // The box is centred: 40 + 160 + 40 makes the width of 240, and 30 + 100 + 30 the height of
    // 160.
    p.fillRect(QRect(40, 30, 160, 100), QColor(0xF9, 0xA8, 0x25));
    p.setPen(Qt::white);
    p.drawText(photo.rect(), Qt::AlignCenter, "ITEM");
    // The painter has to let go of the image before it is saved.
    p.end();
    if (!photo.save(QString::fromStdString((dir / "item.png").string())))
        throw std::runtime_error("the item's photo could not be written");
}

std::unique_ptr<QWidget> openPopupImageForm() {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    popupImageWritePhoto();
    // Registered before the page is opened, since the page is asked for by table name.
    GenListForm::registerForm(std::make_shared<PopupImageScreen>());
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(900, 680);
    GenFormArguments args;
    // genFormGetControls ignores its request, so this id has no influence on the controls it
    // returns.
    args.objectId = 3;
    args.title = "Item";
    args.tableName = "ScreenPopupImage";
    args.hasTitleBar = true;
    if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
    return window;
}

// Sets shown only on success, and only if the caller passed a pointer; on an error the caller's
// pointer is left as it was.
std::string popupImageShowForm(QWidget& window, GenFormPage** shown) {
    auto* main = qobject_cast<MainPage*>(&window);
    auto* page = main ? qobject_cast<GenFormPage*>(main->pageStack()->currentWidget()) : nullptr;
    if (!page) return "the window shows no form page";
    if (!QTest::qWaitFor([&] { return page->layoutWidget()->renderer("details") != nullptr; }))
        return "the form page shows no pop-up form";
    auto* photo = qobject_cast<ImageControl*>(page->layoutWidget()->renderer("photo"));
    if (!photo || !photo->showsPicture()) return "the item's photo is not shown";
    // The test is the reverse of the one above: the control must exist, but a picture in it is the
    // failure.
    auto* outside = qobject_cast<ImageControl*>(page->layoutWidget()->renderer("outside"));
    if (!outside || outside->showsPicture()) return "a picture outside the folder's pictures is shown";
    // Puts the focus on the pop-up field whichever control had it, then handles events for 50 ms
    // so that the change can be painted.
    page->layoutWidget()->renderer("details")->focusTarget()->setFocus(Qt::TabFocusReason);
    QTest::qWait(50);
    if (shown) *shown = page;
    return "";
}

std::string popupImageDriveForm(QWidget& window) { return popupImageShowForm(window, nullptr); }

// The pop-up open and OK pressed with the first note empty: the message above its controls.
std::string popupImageDriveMessage(QWidget& window) {
    GenFormPage* page = nullptr;
    if (std::string e = popupImageShowForm(window, &page); !e.empty()) return e;
    auto* details = qobject_cast<PopUpWidget*>(page->layoutWidget()->renderer("details"));
    details->popupClicked();
    // Read right after the click, so popupClicked has to return with the dialog already open, not
    // wait until it closes.
    PopUpFormDialog* dialog = details->openDialog();
    if (!dialog) return "the pop-up form did not open";
    if (!QTest::qWaitForWindowExposed(dialog, 5000)) return "the pop-up form was never shown";
    if (!dialog->okButton() || !dialog->okButton()->press()) return "OK could not be pressed";
    // The check of the notes is a Task, so its message may come after press has returned. It is
    // expected because the form gives the first note no value.
    if (!QTest::qWaitFor([&] { return !dialog->message().empty(); }, 2000)) return "no message above the pop-up";
    // A refused OK must leave this very dialog open; no dialog, or a different one, is an error.
    if (details->openDialog() != dialog) return "the pop-up closed with a message";
    return "";
}

}  // namespace

std::vector<ScreenState> popupImageStates() {
    return {
        {"popup-image-form", "a pop-up form field, the item's photo, a photo outside the pictures (empty) and icons",
         openPopupImageForm, popupImageDriveForm},
        {"popup-form-message", "the pop-up form open, OK refused: the message above its controls", openPopupImageForm,
         popupImageDriveMessage},
    };
}

}  // namespace neska
