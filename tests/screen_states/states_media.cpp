/*
 * Provides one screen state: a form of media controls, and the steps that bring it to a picture
 * worth comparing. Opening writes a PDF, registers a form that holds its path, and routes a main
 * window to that form by its table name, so registration has to come before the route. Driving
 * then waits until the controls exist and the PDF control has a view. Opening reports failure by
 * throwing, driving by returning a text, where an empty text means success.
 */
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/media_controls.h"

namespace neska {
namespace {

// A one-page delivery note, written for the state into a folder that goes with the process.
std::string mediaStatesPdf() {
    // Static because the form opens the PDF by its path after this function has returned; a plain
    // local would delete the folder and the file on return.
    static QTemporaryDir dir;
    if (!dir.isValid()) throw std::runtime_error("no temporary folder for the PDF");
    const QString path = dir.filePath("delivery-note.pdf");
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one painter unit is one point, so the coordinates and pixel sizes below
    // read as points. At the writer's much finer default the same numbers would give tiny text in
    // a corner.
    writer.setResolution(72);
    QPainter p(&writer);
    QFont big("DejaVu Sans");
    big.setPixelSize(26);
    big.setBold(true);
    p.setFont(big);
    p.drawText(QPointF(50, 80), "Delivery note 2024-0117");
    QFont body("DejaVu Sans");
    body.setPixelSize(13);
    p.setFont(body);
    p.drawText(QPointF(50, 120), "Garage Dupont, Rue de la Station 12, 4000 Liège");
    p.setPen(QPen(QColor(0x19, 0x67, 0xD2), 1.5));
    p.drawLine(QPointF(50, 150), QPointF(545, 150));
    p.setPen(Qt::black);
    const char* lines[] = {"4  Brake pads, front", "2  Oil filter", "1  Wiper blades, pair", "6  Spark plugs"};
    double y = 180;
    // The baselines step by 24 from 180, so the four lines stand at 180, 204, 228 and 252.
    for (const char* line : lines) {
        p.drawText(QPointF(60, y), line);
        y += 24;
    }
    // Ending the painter completes the document, so the path is handed out only for a finished
    // file.
    p.end();
    return path.toStdString();
}

// The value is set after construction because the options passed here carry only the width.
// Callers give whole numbers as well as the text "42.6", so both kinds of value are put on screen.
GenControlPtr mediaStatesBar(const std::string& name, const std::string& label, GenValue value, double width) {
    GenControlPtr bar = GenControl::progressBar(name, label, {.widthPercentage = width});
    bar->value = std::move(value);
    return bar;
}

// A stock import with its progress bars, a scan button, the file-share placeholder and a PDF.
class MediaScreen : public GenListForm {
public:
    // The name given to the base class is the one openMediaForm repeats as tableName; the two must
    // stay equal for the route to reach this form.
    explicit MediaScreen(std::string pdf) : GenListForm("ScreenMedia"), pdf_(std::move(pdf)) { formMaxWidth = 720; }

    // Nothing is awaited and the request is ignored, so each call builds the same controls anew.
    // Two bars of width 50 fill each row between row and endRow.
    Task<GenControls> genFormGetControls(GenRequest) override {
        GenControlPtr scan = std::make_shared<GenControl>(
            GenControlType::barcode, GenControl::Init{.fieldName = "scan", .label = "Scan an article"});
        GenControlPtr pdf =
            std::make_shared<GenControl>(GenControlType::pdf, GenControl::Init{.fieldName = "note", .pdfFilePath = pdf_});
        pdf->maxWidth = 380;
        co_return GenControls{
            GenControl::separator("Import", "importSeparator"),
            GenControl::row(),
            mediaStatesBar("none", "Waiting", GenValue(std::int64_t{0}), 50),
            mediaStatesBar("part", "Articles imported", GenValue(std::string("42.6")), 50),
            GenControl::endRow(),
            GenControl::row(),
            mediaStatesBar("almost", "Prices", GenValue(std::int64_t{99}), 50),
            mediaStatesBar("full", "Stock", GenValue(std::int64_t{100}), 50),
            GenControl::endRow(),
            GenControl::separator("Scanner", "scanSeparator"),
            scan,
            std::make_shared<GenControl>(GenControlType::fileSync, GenControl::Init{.fieldName = "files"}),
            GenControl::separator("Delivery note", "noteSeparator"),
            pdf,
        };
    }

private:
    std::string pdf_;
};

std::unique_ptr<QWidget> openMediaForm() {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    // A second opening writes the PDF again to the same path, since the folder is kept between
    // calls.
    GenListForm::registerForm(std::make_shared<MediaScreen>(mediaStatesPdf()));
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(1000, 990);
    GenFormArguments args;
    args.objectId = 117;
    args.title = "Stock import";
    args.tableName = "ScreenMedia";
    args.hasTitleBar = true;
    // The form replaces whatever the stack held, so driveMediaForm can take the current widget as
    // the form page.
    if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
    return window;
}

std::string driveMediaForm(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    auto* page = main ? qobject_cast<GenFormPage*>(main->pageStack()->currentWidget()) : nullptr;
    if (!page) return "the window shows no form page";
    FormLayoutWidget* layout = page->layoutWidget();
    // Controls reach the layout only while events run, so the renderer is polled rather than read
    // once.
    if (!QTest::qWaitFor([&] { return layout->renderer("note") != nullptr; })) return "the form shows no controls";
    auto* pdf = qobject_cast<PdfControl*>(layout->renderer("note"));
    if (!pdf || !pdf->view()) return "the PDF view shows no file";
    // Keeps events running a little longer, so that work queued behind the new view is done before
    // the state counts as ready.
    QTest::qWait(150);
    return "";
}

}  // namespace

std::vector<ScreenState> mediaStates() {
    return {
        {"media-controls", "progress bars at 0, 42.6, 99 and 100 %, a scan button, the file list of a folder without a share (its error), a PDF",
         openMediaForm, driveMediaForm},
    };
}

}  // namespace neska
