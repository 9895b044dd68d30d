/*
 * Checks the timer, progress bar, barcode, PDF and file share controls by laying them out in a
 * real, shown form and looking at their renderers. A test hands its controls to the fixture's
 * layout helper, which wires the form to a recording page, a command log and a clock that moves
 * only when told to. Callbacks and hooks write what they saw into shared vectors or counters, so a
 * test can count runs and compare values afterwards. Time advances through the manual clock, while
 * coroutines and queued events need the settle helper or a wait before their results are checked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTest>
#include <QtPdf/QPdfDocument>
#include <QtPdfWidgets/QPdfView>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorosignal.h>

// Takes effect only on headers included after it, so it has to stay above the ZXing includes.
#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "base/services/timer_host.h"
#include "base/services/translation_service.h"
#include "logic/plugin/plugin_register.h"
#include "support/manual_timer_host.h"
#include "support/recording_page_host.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/azure_blob_list.h"
#include "ui/simple_form_generator/gen/ui/control_widget/media_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"

using namespace neska;

namespace media_controls_test {

// Used both as the form's table and as the key under which hooks are registered; were the two to
// differ, the hook tests would register for a table the form does not have.
constexpr const char* kMediaControlsTable = "MediaControlsTest";

// Takes its arguments by value so that the coroutine holds its own copies and depends on nothing
// of the caller's.
Task<std::string> mediaControlsTestAnswer(std::shared_ptr<std::vector<std::string>> seen, std::string answer,
                                          GenControls controls, std::string field) {
    // A field name missing from the controls records nothing, yet the answer is still given; a
    // name occurring twice would be recorded twice.
    for (const auto& c : controls)
        if (c->fieldName == field) seen->push_back(valueText(c->value));
    co_return answer;
}

// Stands for a slow callback: it counts the call first and then stays suspended until the button
// is clicked, so a test sees the call as begun but not ended.
Task<std::string> mediaControlsTestHeld(std::shared_ptr<int> calls, QPointer<QPushButton> release) {
    ++*calls;
    // With a null button there is nothing to wait for and the call ends at once.
    if (release) co_await qCoro(release.data(), &QPushButton::clicked);
    co_return std::string();
}

// A validate callback that records the value of `field` each time it runs and answers `answer`.
GenValidate mediaControlsTestValidate(std::shared_ptr<std::vector<std::string>> seen, std::string answer,
                                      std::string field) {
    // The lambda copies the shared pointer, not the vector, so every copy of the callback writes
    // into the one the test reads.
    return [seen, answer, field](GenControls controls, PageRef) {
        return mediaControlsTestAnswer(seen, answer, std::move(controls), field);
    };
}

// The update action comes as a pointer to a function, so a test can fill it in after the form was
// laid out and the form still finds it.
Task<void> mediaControlsTestRecord(std::shared_ptr<std::vector<std::string>> log, std::optional<std::string> command,
                                   std::shared_ptr<std::function<void()>> onUpdate) {
    // A missing command is logged as an empty text, so the log has one entry for each call.
    log->push_back(command.value_or(""));
    // Calling an empty std::function throws, so the action is tested first; tests that set none
    // just get the log entry.
    if (command == "UPDATE_CONTROLS" && *onUpdate) (*onUpdate)();
    co_return;
}

// The picture of a barcode as the writer draws it, saved as a PNG file.
std::string mediaControlsTestBarcodePicture(const std::string& path, ZXing::BarcodeFormat format,
                                            const std::string& text, int w, int h) {
    // The margin leaves blank space around the code. The image takes its size from the matrix that
    // comes back, not from the w and h asked for.
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(format).setMargin(10).encode(text, w, h);
    QImage img(bits.width(), bits.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x) img.setPixel(x, y, bits.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    img.save(QString::fromStdString(path), "PNG");
    return path;
}

// Writes a single page, as no new page is begun; the PDF test relies on that when it expects a
// page count of 1.
std::string mediaControlsTestPdf(const std::string& path) {
    QPdfWriter writer(QString::fromStdString(path));
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    p.drawText(QPointF(400, 400), "Media controls");
    // Ending the painter finishes the document, so the file is complete before its path is handed
    // out.
    p.end();
    return path;
}

// One handled event may queue another, such as a layout or a resumed coroutine, hence several
// rounds. The manual clock does not move here.
void mediaControlsTestSettle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Everything a form reports to is held by shared pointer, apart from the page host, so callbacks
// can keep their own hold on the logs without reaching back into the fixture.
class MediaControlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        PluginRegister::clear();
        // The clock has to be in place before a form is laid out, so that its timers are counted
        // and driven by the test instead of by real time.
        TimerHost::install(clock);
        registerMediaControls();
    }
    // Hooks, timer host and renderer registry are reached statically and outlive a test, so they
    // are put back here or they would carry over into the next one.
    void TearDown() override {
        PluginRegister::clear();
        TimerHost::install(nullptr);
        RendererRegistry::instance().reset();
        // Gives pending events and deferred deletions a turn while the fixture's members still
        // exist.
        QTest::qWait(0);
    }

    // Returns a form that is already shown and settled, so whatever a control does on being drawn
    // has happened by then: a timer's first callback run is already counted. The caller owns the
    // widget and normally drops it before TearDown.
    std::unique_ptr<FormLayoutWidget> layOut(GenControls controls) {
        FormLayoutContext c;
        c.translation = std::make_shared<TranslationServiceImpl>();
        c.page = page.ref();
        c.formKey = form;
        // Local copies for the lambda below, which then captures the two shared pointers and not
        // the fixture.
        std::shared_ptr<std::vector<std::string>> log = commands;
        std::shared_ptr<std::function<void()>> update = onUpdate;
        c.onCommand = [log, update](std::optional<std::int64_t>, std::optional<std::string> command, GenControlPtr) {
            return mediaControlsTestRecord(log, std::move(command), update);
        };
        LayoutOptions o;
        o.screen = {900, 700};
        o.maxWidth = 800;
        o.embedded = true;
        o.arguments.tableName = kMediaControlsTable;
        // The id the before hook of the timer test expects to be given.
        o.arguments.objectId = 5;
        auto w = std::make_unique<FormLayoutWidget>(std::move(c), std::move(o));
        w->setControls(std::move(controls));
        w->resize(800, 900);
        w->show();
        mediaControlsTestSettle();
        return w;
    }

    std::shared_ptr<test::ManualTimerHost> clock = std::make_shared<test::ManualTimerHost>();
    test::RecordingPageHost page;
    std::shared_ptr<GenFormFields> form = std::make_shared<GenFormFields>();
    // The commands that reached the form's handler, in order and without their braces: an answer
    // of {CMD:REFRESH} shows up as REFRESH.
    std::shared_ptr<std::vector<std::string>> commands = std::make_shared<std::vector<std::string>>();
    // Points to an empty function until a test assigns one.
    std::shared_ptr<std::function<void()>> onUpdate = std::make_shared<std::function<void()>>();
    // Field values noted by the validate callbacks, one entry per run; tests looping over cases
    // clear it at the start of each.
    std::shared_ptr<std::vector<std::string>> seen = std::make_shared<std::vector<std::string>>();
};

// ---- Timer

TEST_F(MediaControlsTest, TheTimerRunsOnceWhenDrawnThenAtItsPeriod) {
    struct Case {
        std::int64_t value;
        std::int64_t period;
    };
    // A value of 200 is raised to a period of 500, while 1000 stands as given. For 200 the runs
    // go: 1 when drawn, still 1 at 499, 2 at 500, and 5 after another 1500.
    for (const Case& k : {Case{200, 500}, Case{1000, 1000}}) {
        SCOPED_TRACE(k.value);
        seen->clear();
        auto w = layOut({GenControl::timer("poll", k.value, "", mediaControlsTestValidate(seen, "left over", "poll"))});
        auto* t = qobject_cast<TimerControl*>(w->renderer("poll"));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->periodMs(), k.period);
        EXPECT_EQ(seen->size(), 1u);
        clock->advance(k.period - 1);
        EXPECT_EQ(seen->size(), 1u);
        clock->advance(1);
        EXPECT_EQ(seen->size(), 2u);
        clock->advance(3 * k.period);
        EXPECT_EQ(seen->size(), 5u);
        // The remaining text is dropped, nothing shown.
        EXPECT_TRUE(page.popups.empty());
        // Destroying the form must take its timer off the clock, or later ticks would reach a
        // control that is gone.
        w.reset();
        EXPECT_EQ(clock->timerCount(), 0u);
    }
}

// At zero the timer stays on the clock but its ticks do not call back. Its period was settled when
// it was made, so after the value becomes 3000 it still runs every 500, giving one run at each of
// the next two steps.
TEST_F(MediaControlsTest, ATimerAtZeroPausesAndResumesAtItsFirstPeriod) {
    GenControlPtr timer = GenControl::timer("poll", 0, "", mediaControlsTestValidate(seen, "", "poll"));
    auto w = layOut({timer});
    clock->advance(5000);
    EXPECT_TRUE(seen->empty());
    EXPECT_EQ(clock->timerCount(), 1u);
    // Set directly on the shared control, without laying out again; the running timer picks it up
    // at its next tick.
    timer->value = GenValue(std::int64_t{3000});
    clock->advance(500);
    EXPECT_EQ(seen->size(), 1u);
    clock->advance(500);
    EXPECT_EQ(seen->size(), 2u);
}

TEST_F(MediaControlsTest, ATickWhileTheCallbackStillRunsIsSkipped) {
    auto calls = std::make_shared<int>(0);
    // Declared before the form, so it is destroyed after it.
    QPushButton release;
    QPointer<QPushButton> r(&release);
    GenControlPtr timer = GenControl::timer("poll", 500, "", [calls, r](GenControls, PageRef) {
        // Calls a separate coroutine instead of being one, because a coroutine lambda's captures
        // live in the lambda object and not in the suspended call.
        return mediaControlsTestHeld(calls, r);
    });
    auto w = layOut({timer});
    auto* t = qobject_cast<TimerControl*>(w->renderer("poll"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(*calls, 1);
    EXPECT_TRUE(t->isRunning());
    // Four periods pass while the first call is still held; none of them starts a second call or
    // is made up for later.
    clock->advance(2000);
    EXPECT_EQ(*calls, 1);
    release.click();
    mediaControlsTestSettle();
    EXPECT_FALSE(t->isRunning());
    clock->advance(500);
    EXPECT_EQ(*calls, 2);
    // The second call ends before the test does.
    release.click();
    mediaControlsTestSettle();
    EXPECT_FALSE(t->isRunning());
}

// The answer goes round in a circle: a tick runs the callback, its command reaches the handler,
// and the handler sets the same control again. If that restarted the timer, the run on drawing
// would ask for the next update without end.
TEST_F(MediaControlsTest, AnUpdateOfTheControlsKeepsTheTimerWithoutARestart) {
    GenControlPtr timer =
        GenControl::timer("poll", 1000, "", mediaControlsTestValidate(seen, "{CMD:UPDATE_CONTROLS}", "poll"));
    auto w = layOut({timer});
    auto* first = w->renderer("poll");
    FormLayoutWidget* widget = w.get();
    int updates = 0;
    *onUpdate = [widget, timer, &updates] {
        ++updates;
        widget->setControls({timer});
    };
    // The run on drawing came before the action was assigned and was only logged, so the updates
    // counted here come from this tick.
    clock->advance(1000);
    mediaControlsTestSettle();
    EXPECT_GE(updates, 1);
    EXPECT_EQ(w->renderer("poll"), first);
    EXPECT_EQ(clock->timerCount(), 1u);
    // The update neither ran the callback again nor restarted the timer: no loop.
    EXPECT_EQ(seen->size(), 2u);
    clock->advance(1000);
    mediaControlsTestSettle();
    EXPECT_EQ(seen->size(), 3u);
}

TEST_F(MediaControlsTest, ATimersBeforeHookStandsInForItsCallback) {
    auto hookCalls = std::make_shared<int>(0);
    // Registered before the layout because the timer already runs once when drawn; that run and
    // the tick at 500 make the two hook calls.
    PluginRegister::registerValidate(kMediaControlsTable, "poll", true,
                                     [hookCalls](const PluginRegister::Controls&, std::int64_t objectId) {
                                         EXPECT_EQ(objectId, 5);
                                         ++*hookCalls;
                                         return std::string("{CMD:REFRESH}");
                                     });
    auto w = layOut({GenControl::timer("poll", 500, "", mediaControlsTestValidate(seen, "", "poll"))});
    clock->advance(500);
    mediaControlsTestSettle();
    EXPECT_EQ(*hookCalls, 2);
    EXPECT_TRUE(seen->empty());
    EXPECT_EQ(*commands, (std::vector<std::string>{"REFRESH", "REFRESH"}));
}

// ---- Progress bar

TEST_F(MediaControlsTest, ProgressBarsShowTheRoundedPercentAndFillTheExactShare) {
    GenControlPtr bar = GenControl::progressBar("done", "Imported", {.widthPercentage = 50});
    // Given as text to show that it is parsed: 42.6 reads as 43%, but a bar 290 wide would be
    // filled to 123.54, not to the rounded share.
    bar->value = GenValue(std::string("42.6"));
    bar->maxWidth = 300;
    GenControlPtr over = GenControl::progressBar("over", "");
    // Above the range, so it is shown as 100%.
    over->value = GenValue(std::int64_t{140});
    auto w = layOut({bar, over});
    auto* r = qobject_cast<ProgressBarControl*>(w->renderer("done"));
    ASSERT_NE(r, nullptr);
    // maxWidth stands whatever widthPercentage says: the slot is 300 wide, the bar fills it less
    // the page's side padding.
    EXPECT_EQ(w->renderer("done")->parentWidget()->width(), 300);
    EXPECT_LE(r->bar()->width(), 300);
    EXPECT_GE(r->bar()->width(), 280);
    EXPECT_EQ(r->bar()->height(), 42);
    EXPECT_EQ(r->bar()->text(), "43%");
    EXPECT_NEAR(r->bar()->fillWidth(), r->bar()->width() * 0.426, 1e-9);
    EXPECT_TRUE(r->label()->isVisible());
    EXPECT_EQ(r->label()->text().toStdString(), "Imported");
    auto* o = qobject_cast<ProgressBarControl*>(w->renderer("over"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->bar()->text(), "100%");
    EXPECT_FALSE(o->label()->isVisible());
    // In place: the newer value shows on the same widget.
    over->value = GenValue(std::string("not a number"));
    // The same control objects are handed over again, so the renderer is kept and reads the
    // changed value; text that is no number counts as 0.
    w->setControls({bar, over});
    EXPECT_EQ(w->renderer("over"), o);
    EXPECT_EQ(o->bar()->text(), "0%");
    EXPECT_DOUBLE_EQ(o->bar()->fillWidth(), 0);
}

TEST_F(MediaControlsTest, AProgressBarInAFrameIsFramedWithoutLabel) {
    GenControlPtr bar = GenControl::progressBar("done", "");
    bar->value = GenValue(std::int64_t{50});
    // The sticks on both sides put the bar in a frame, which shows up as a border decorator inside
    // its renderer.
    auto w = layOut({GenControl::stick(), bar, GenControl::stick()});
    auto* r = qobject_cast<ProgressBarControl*>(w->renderer("done"));
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r->findChild<BorderDecorator*>(), nullptr);
}

// ---- Barcode

class MediaBarcodeTest : public MediaControlsTest {
protected:
    // Starts from a known value, so a test can tell a code that was taken over from a value left
    // alone.
    GenControlPtr barcode(GenValidate validate = {}) {
        GenControlPtr c = std::make_shared<GenControl>(
            GenControlType::barcode, GenControl::Init{.fieldName = "code", .label = "Scan", .validate = validate});
        c->value = GenValue(std::string("old"));
        return c;
    }

    // Returns null if the field is not drawn as a barcode control. Pressing the button does not
    // block, so the dialog can be worked by the test while it is open.
    BarcodeScannerDialog* openScanner(FormLayoutWidget& w) {
        auto* r = qobject_cast<BarcodeScannerControl*>(w.renderer("code"));
        if (!r) return nullptr;
        r->button()->press();
        mediaControlsTestSettle();
        return r->scanner();
    }

    test::TempDir dir;
};

TEST_F(MediaBarcodeTest, ThePictureOrTheTypedCodeBecomesTheValue) {
    // Twelve digits go in and the writer adds the check digit: the weighted sum of 590123412345 is
    // 83, so 7 is appended and the code read is 5901234123457.
    const std::string ean = mediaControlsTestBarcodePicture((dir.path() / "ean.png").string(),
                                                            ZXing::BarcodeFormat::EAN13, "590123412345", 400, 160);
    const std::string qr = mediaControlsTestBarcodePicture((dir.path() / "qr.png").string(),
                                                           ZXing::BarcodeFormat::QRCode, "NESKA-QR-42", 240, 240);
    struct Case {
        std::string picture;
        std::string typed;
        std::string code;
    };
    // The typed code has a blank at each end, which must be trimmed before it becomes the value.
    for (const Case& k : {Case{ean, "", "5901234123457"}, Case{qr, "", "NESKA-QR-42"}, Case{"", " AB-12 ", "AB-12"}}) {
        SCOPED_TRACE(k.code);
        seen->clear();
        GenControlPtr c = barcode(mediaControlsTestValidate(seen, "{CMD:UPDATE_CONTROLS}", "code"));
        auto w = layOut({c});
        BarcodeScannerDialog* d = openScanner(*w);
        ASSERT_NE(d, nullptr);
        if (!k.picture.empty())
            EXPECT_TRUE(d->readPicture(k.picture));
        else
            d->codeEdit()->setText(QString::fromStdString(k.typed));
        d->okButton()->press();
        mediaControlsTestSettle();
        EXPECT_EQ(valueText(c->value), k.code);
        // The callback sees the new code, so the value is written before it runs, and it runs once
        // per scan.
        EXPECT_EQ(*seen, std::vector<std::string>{k.code});
        // Only the last command is compared, since the command log is not cleared between cases.
        EXPECT_EQ(commands->back(), "UPDATE_CONTROLS");
        EXPECT_TRUE(page.popups.empty());
    }
}

// Covers four ways of ending without a code; in each the value stays and the validate callback
// does not run.
TEST_F(MediaBarcodeTest, NothingReadLeavesTheValueAsItWas) {
    const std::string blank = (dir.path() / "blank.png").string();
    QImage white(200, 100, QImage::Format_Grayscale8);
    white.fill(Qt::white);
    white.save(QString::fromStdString(blank));
    for (const char* how : {"cancel", "empty", "blank", "gone"}) {
        SCOPED_TRACE(how);
        seen->clear();
        GenControlPtr c = barcode(mediaControlsTestValidate(seen, "", "code"));
        auto w = layOut({c});
        BarcodeScannerDialog* d = openScanner(*w);
        ASSERT_NE(d, nullptr);
        const std::string_view way(how);
        if (way == "cancel") d->cancelButton()->press();
        if (way == "empty") d->okButton()->press();
        if (way == "blank") {
            EXPECT_FALSE(d->readPicture(blank));
            // Asks for the hidden flag itself, which does not depend on whether the parents are on
            // screen.
            EXPECT_FALSE(d->message()->isHidden());
            d->okButton()->press();
        }
        // The form goes while its dialog is open. The test still holds the control, so its value
        // can be read afterwards, but the dialog must not be touched again.
        if (way == "gone") w.reset();
        mediaControlsTestSettle();
        EXPECT_EQ(valueText(c->value), "old");
        EXPECT_TRUE(seen->empty());
    }
}

// Unlike the validate callback, a before hook runs ahead of the new value being written. Its
// answer replaces the rest: the typed 123 is dropped, the callback is skipped and only REFRESH
// reaches the form.
TEST_F(MediaBarcodeTest, ABeforeHookSeesTheOldValueAndKeepsIt) {
    auto hookSaw = std::make_shared<std::string>();
    PluginRegister::registerValidate(kMediaControlsTable, "code", true,
                                     [hookSaw](const PluginRegister::Controls& controls, std::int64_t) {
                                         *hookSaw = valueText(controls.front()->value);
                                         return std::string("{CMD:REFRESH}");
                                     });
    GenControlPtr c = barcode(mediaControlsTestValidate(seen, "", "code"));
    auto w = layOut({c});
    BarcodeScannerDialog* d = openScanner(*w);
    ASSERT_NE(d, nullptr);
    d->codeEdit()->setText("123");
    d->okButton()->press();
    mediaControlsTestSettle();
    EXPECT_EQ(*hookSaw, "old");
    EXPECT_EQ(valueText(c->value), "old");
    EXPECT_TRUE(seen->empty());
    EXPECT_EQ(*commands, std::vector<std::string>{"REFRESH"});
}

// ---- PDF and file share

TEST_F(MediaBarcodeTest, ThePdfViewShowsAFileAndAnEmptyBoxOtherwise) {
    const std::string file = mediaControlsTestPdf((dir.path() / "a.pdf").string());
    auto pdf = [](std::string path) {
        GenControlPtr c = std::make_shared<GenControl>(GenControlType::pdf,
                                                       GenControl::Init{.fieldName = "doc", .pdfFilePath = path});
        c->maxWidth = 400;
        return c;
    };
    {
        auto w = layOut({pdf(file)});
        auto* r = qobject_cast<PdfControl*>(w->renderer("doc"));
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->view(), nullptr);
        EXPECT_EQ(r->shownFile(), file);
        EXPECT_EQ(r->document()->pageCount(), 1);
        // The height is the width's; the view fills its 400 wide slot inside the 8 of padding each side.
        EXPECT_EQ(r->boxWidth(), 400);
        EXPECT_EQ(r->size(), QSize(384, 516));
        const QWidget* slot = r->parentWidget();
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->width(), 400);
        // The view's geometry is given in its parent's coordinates, the same ones the slot's own
        // rectangle uses, so the two can be compared directly.
        EXPECT_TRUE(slot->rect().contains(r->geometry()));
    }
    // Cutting four characters takes off the ending, so a.pdf becomes a.txt.
    for (const std::string& path : {(dir.path() / "missing.pdf").string(), file.substr(0, file.size() - 4) + ".txt",
                                    std::string()}) {
        SCOPED_TRACE(path);
        auto w = layOut({pdf(path)});
        auto* r = qobject_cast<PdfControl*>(w->renderer("doc"));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->view(), nullptr);
        // Without a view the control takes no height in the form.
        EXPECT_EQ(r->height(), 0);
    }
}

TEST_F(MediaControlsTest, TheFileShareShowsItsTreeView) {
    auto w = layOut({std::make_shared<GenControl>(GenControlType::fileSync, GenControl::Init{.fieldName = "files"})});
    auto* r = qobject_cast<FileSyncControl*>(w->renderer("files"));
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->list(), nullptr);
    // Focus given to the control goes to the first stop of the list's own tab order.
    EXPECT_EQ(r->focusTarget(), r->list()->tabChain().front());
    // The folder pair of a folder without company code.
    EXPECT_EQ(r->list()->companyDir(), "NESKA_01");
}

}  // namespace media_controls_test
