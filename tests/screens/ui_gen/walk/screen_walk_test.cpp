// The walk of every screen: from the side menu and every menu page, each entry's page at the window
// sizes the program meets. A list is walked once its first page came: its first card's preview
// beside it, the list page itself taken through the sizes users give it and back (the preview
// checked at each), then the first card's form with each pop-up list it opens and the window resized
// through every size with the form open; a form, with its pop-up lists, the same. A page passes
// when the program stays up, its layout settles within a bounded number of passes (layout events
// per widget, counted by the application), none of its visible controls lies outside it or is cut
// by its container, and it shows no failure: a list that never loads its first page, a screen's
// failure in place of its cards or controls, a failure notice (a red toast), or a pop-up that lies
// beyond the screen.
//
// The entries come from the menus themselves (a full program's folder with content, the entries of
// developer mode, and in a shard of its own what a DBF-bridged folder offers besides), so a new
// screen is walked without a new test. Each shard runs in a child process of this program, which
// prints every step before it takes it: a crash names its screen and size, and the shard goes on
// from the next entry.

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScrollArea>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/background_worker.h"
#include "base/services/cloud_db_access.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "base/services/timer_host.h"
#include "base/services/toast.h"
#include "base/tools/dyn_value.h"
#include "logic/business_logic/start_up/tasks_start_up.h"
#include "logic/services/login_service.h"
#include "model/om_api/journal.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/gen_menu_item.h"
#include "screens/simple_form_generator/menu_frame.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/menu/register_menus.h"
#include "screens/ui_gen/ui_gen.h"
#include "screens/ui_gen/walk/screen_walk.h"
#include "screens/ui_gen/walk/walk_folder.h"
#include "store/dao_client/unit_of_work.h"
#include "support/answer_of.h"
#include "support/program_start.h"
#include "support/shown_controls.h"
#include "support/temp_dir.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/dropdown_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/popup_form.h"
#include "ui/simple_form_generator/gen/ui/control_widget/sheet_viewer.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"
#include "ui/simple_form_generator/gen/ui/shared/toast_overlay.h"

namespace neska {
namespace screen_walk_test {

using namespace std::chrono_literals;
using test::walk::CountingApplication;

constexpr int kShards = 8;
// The layout events one widget may receive while its page settles after one step: a page that
// converges takes a few passes per widget; a fit that feeds itself takes hundreds.
constexpr int kMaxPasses = 40;
// A page that is still laying itself out this long after a step never settles.
constexpr auto kSettleLimit = 10s;
constexpr auto kQuiet = 200ms;
// A shard's child that runs this long hangs: it is stopped and the walk goes on after its entry.
constexpr qint64 kChildLimitMs = 600000;

const std::vector<QSize>& walkSizes() {
    static const std::vector<QSize> sizes = {{400, 800},   {800, 600},   {1024, 768}, {1280, 720},
                                             {1280, 800},  {1366, 768},  {1920, 1080}};
    return sizes;
}
const QSize kMain(1280, 800);
const QSize kPhone(400, 800);
// The sizes users give a list page with its preview, from the start size and back to it.
const std::vector<QSize>& listSizes() {
    static const std::vector<QSize> sizes = {kMain, {1920, 1080}, kPhone};
    return sizes;
}
// Turns of the event loop a list's first page (or its first card's preview) may take; a turn
// without events waits kTurn.
constexpr int kLoadTurns = 400;
constexpr auto kTurn = 25ms;
// The widths a list's preview is held to: half the page, its controls filling it at every size.
constexpr test::walk::PreviewWidths kPreviewWidths{.halves = true, .fills = true};

std::string sizeText(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// One entry of a menu, with the menus it was reached through.
struct WalkEntry {
    std::string path;
    GenMenuItem item;
    RouteSettings route;
    // Offered in developer mode alone: walked in it.
    bool developer = false;
};

// What tells two entries apart: the page they open.
std::string entryKey(const GenMenuItem& item) {
    return enumName(item.type) + "|" + item.childTableName + "|" + item.argument;
}

// The installation's developer mode, which opens the developer menu and adds the developer's
// buttons to the title bars.
void setDeveloperMode(bool on) { ASSERT_EQ(SharedPref::set("isDeveloperMode", on ? "true" : "false"), ""); }

// Screens that cannot open in a test, by the table they open, with the reason printed when the
// walk passes them.
const std::vector<std::pair<std::string, std::string>>& skipped() {
    static const std::vector<std::pair<std::string, std::string>> list = {};
    return list;
}

Task<void> askPreview(GenController* controller, std::string table, GenRequest r,
                      std::shared_ptr<std::optional<bool>> given) {
    const GenControls controls = co_await controller->genPreviewGetControls(std::move(table), std::move(r));
    *given = !controls.empty();
}

class Walk {
public:
    explicit Walk(MainPage& window) : window_(window), app_(CountingApplication::instance()) {
        if (auto* overlay = window.findChild<ToastOverlay*>())
            toasts_ = std::make_unique<test::walk::ToastWatch>(overlay);
    }

    PageStack* pages() const { return window_.pageStack(); }
    int failures() const { return failures_; }
    int busiestSeen() const { return busiestSeen_; }

    MenuItems menu(const std::string& name) {
        test::SharedAnswer<MenuItems> items;
        spawn(test::keepAnswer(loadMenuItems(name), items),
              [this, name](const std::string& e) { fail("the menu " + name + ": " + e); });
        (void)QTest::qWaitFor([&] { return items.has_value(); }, 10000);
        return items.value_or(MenuItems{});
    }

    // Every entry that opens a page, from the menu "Main" (the side menu's rows) through every menu
    // page it reaches, each once: first those of a user, then those that developer mode adds.
    std::vector<WalkEntry> entries() {
        std::vector<WalkEntry> out;
        std::set<std::string> seen;
        for (const bool developer : {false, true}) {
            setDeveloperMode(developer);
            std::set<std::string> menusSeen = {"Main"};
            std::deque<std::pair<std::string, std::string>> menus = {{"Main", "Side menu"}};
            while (!menus.empty()) {
                const auto [name, path] = menus.front();
                menus.pop_front();
                for (const GenMenuItem& item : menu(name)) {
                    std::optional<RouteSettings> route = menuItemRoute(item);
                    if (!route) continue;
                    const std::string here = path + " > " + item.title;
                    if (item.type == GenMenuItemType::menu && menusSeen.insert(item.childTableName).second)
                        menus.emplace_back(item.childTableName, here);
                    if (seen.insert(entryKey(item)).second) out.push_back({here, item, *route, developer});
                }
            }
        }
        setDeveloperMode(false);
        return out;
    }

    void step(const std::string& text) {
        current_ = text;
        std::cout << "walk-step " << text << std::endl;
    }
    void fail(const std::string& what) {
        ++failures_;
        std::cout << "walk-fail " << current_ << ": " << what << std::endl;
    }

    // Fails once per entry for each failure seen, however many steps still show it.
    void failOnce(const std::string& what) {
        if (reported_.insert(what).second) fail(what);
    }

    // The pop-up windows over the window (dialogs, pop-up lists, menus), each checked on the
    // screen; then the dialogs checked inside and closed. True when a dialog was open.
    bool closeDialogs() {
        for (const std::string& o : test::walk::popupsOutsideScreen(&window_)) fail("a pop-up: " + o);
        bool any = false;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(top);
            if (!dialog || !dialog->isVisible()) continue;
            any = true;
            const std::string texts = test::walk::popupTexts(dialog);
            std::cout << "walk-note " << current_ << ": a pop-up" << texts << std::endl;
            for (const std::string& o : test::walk::controlsOutside(dialog)) fail("in its pop-up, " + o);
            std::string failure = test::walk::errorShown(dialog);
            if (failure.empty() && test::walk::namesFailedOperation(texts)) failure = texts;
            if (!failure.empty()) fail("a pop-up shows an error: " + failure);
            dialog->reject();
        }
        return any;
    }

    // The failure notices shown since the last look.
    void checkToasts() {
        if (!toasts_) return;
        for (const std::string& t : toasts_->take()) failOnce("an error toast: " + t);
    }

    static bool waitTurns(const std::function<bool()>& done, int turns) {
        return test::walk::waitTurns(done, turns, kTurn);
    }

    // Lets the window lay itself out after a step; fails on a runaway layout, a page that never
    // goes quiet or takes unbounded passes, and on the controls it shows outside itself.
    void settle(const std::string& what) {
        step(what);
        app_->restart();
        const auto start = std::chrono::steady_clock::now();
        auto lastChange = start;
        int last = -1;
        bool quiet = false;
        while (std::chrono::steady_clock::now() - start < kSettleLimit) {
            QTest::qWait(20);
            const auto now = std::chrono::steady_clock::now();
            if (app_->total() != last) {
                last = app_->total();
                lastChange = now;
            } else if (now - lastChange >= kQuiet) {
                quiet = true;
                break;
            }
        }
        busiestSeen_ = std::max(busiestSeen_, app_->busiest());
        if (!app_->runaway().empty()) fail("the layout feeds itself: " + app_->runaway());
        else if (!quiet)
            fail("no rest " + std::to_string(kSettleLimit.count()) + " s after the step: " + std::to_string(app_->total()) +
                 " layout events, " + std::to_string(app_->busiest()) + " on " + app_->busiestName());
        else if (app_->busiest() > kMaxPasses)
            fail("unbounded layout passes: " + std::to_string(app_->busiest()) + " layout events on " + app_->busiestName());
        checkToasts();
        if (closeDialogs()) return;
        QWidget* page = pages()->currentWidget();
        // The entries of what the folder does not offer open the access-denied page on purpose.
        if (const std::string failure = test::walk::errorShown(page); !failure.empty() && !deniedByDesign_)
            failOnce("the page shows an error: " + failure);
        const QRect stackInWindow(pages()->mapTo(&window_, QPoint()), pages()->QWidget::size());
        if (!window_.rect().adjusted(-1, -1, 1, 1).contains(stackInWindow))
            fail("the pages lie outside the window: " + test::walk::describe(pages(), 0));
        for (const std::string& o : test::walk::controlsOutside(page)) fail(o);
    }

    // Back to the first page; the window lays itself out without the pages that went (until then
    // it keeps the least size they asked for).
    void toRoot() {
        while (pages()->size() > 1)
            if (!pages()->pop()) break;
        closeDialogs();
        QCoreApplication::processEvents();
    }

    void resize(QSize size) {
        window_.resize(size);
        if (window_.size() != size)
            fail("the window would not take the size " + sizeText(size) + ": it stays at " + sizeText(window_.size()) +
                 ", its least size " + sizeText(window_.minimumSize()) + ", on top " +
                 test::walk::describe(pages()->currentWidget(), 0));
    }

    // The dashboard, and the side menu open over it, at that size.
    void walkRoot(QSize size) {
        toRoot();
        resize(size);
        settle("the first page at " + sizeText(size));
        auto* page = qobject_cast<GenPage*>(pages()->currentWidget());
        if (!page || !page->scaffold()) return;
        page->scaffold()->openDrawer();
        settle("the side menu at " + sizeText(size));
        if (page->scaffold()->isDrawerOpen()) page->scaffold()->closeDrawer();
    }

    // The page on top, once it is idle.
    bool idle(std::chrono::milliseconds atMost = 5000ms) {
        return QTest::qWaitFor([&] { return pages()->topHost() && !pages()->topHost()->actions().busy(); },
                               static_cast<int>(atMost.count()));
    }

    // Waits until the page has more routes above it than `depth`, or stays idle without.
    bool pushedAbove(std::size_t depth) {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < 4s) {
            if (pages()->size() > depth) return true;
            QTest::qWait(25);
            if (std::chrono::steady_clock::now() - start > 400ms && pages()->topHost() &&
                !pages()->topHost()->actions().busy() && pages()->size() <= depth)
                return false;
        }
        return pages()->size() > depth;
    }

    // Each pop-up list the form on top opens: the lists of its child-table fields and the choice
    // lists of its drop-downs.
    void walkPopups(const std::string& what) {
        auto* form = qobject_cast<GenFormPage*>(pages()->currentWidget());
        if (!form) return;
        std::vector<std::string> lookups;
        std::vector<std::string> choices;
        std::vector<std::string> dialogs;
        for (ControlRenderer* r : form->findChildren<ControlRenderer*>()) {
            if (!r->isVisible() || !r->isEnabled() || !r->control()) continue;
            if (qobject_cast<ChildTableDropdown*>(r)) lookups.push_back(r->control()->fieldName);
            else if (qobject_cast<SearchableDropdown*>(r)) choices.push_back(r->control()->fieldName);
            else if (qobject_cast<PopUpWidget*>(r)) dialogs.push_back(r->control()->fieldName);
        }
        const std::size_t depth = pages()->size();
        for (const std::string& field : lookups) {
            auto* top = qobject_cast<GenFormPage*>(pages()->currentWidget());
            ControlRenderer* r = top && top->layoutWidget() ? top->layoutWidget()->renderer(field) : nullptr;
            QWidget* target = r ? r->focusTarget() : nullptr;
            if (!target || !target->isVisible() || !target->isEnabled()) continue;
            step(what + ", the list of " + field);
            target->setFocus(Qt::TabFocusReason);
            QTest::keyClick(target, Qt::Key_Return);
            if (!pushedAbove(depth)) {
                settle(what + ", after Enter on " + field);
                continue;
            }
            settle(what + ", the pop-up list of " + field);
            if (auto* list = qobject_cast<GenListPage*>(pages()->currentWidget()))
                (void)firstPageOf(*list, what + ", the pop-up list of " + field);
            while (pages()->size() > depth) pages()->pop();
            idle();
        }
        for (const std::string& field : choices) {
            auto* top = qobject_cast<GenFormPage*>(pages()->currentWidget());
            auto* d = top && top->layoutWidget() ? qobject_cast<SearchableDropdown*>(top->layoutWidget()->renderer(field))
                                                 : nullptr;
            if (!d || !d->comboBox() || !d->comboBox()->isVisible() || !d->comboBox()->isEnabled()) continue;
            step(what + ", the choices of " + field);
            // As the user would, the field is brought into sight before its list opens.
            for (QWidget* p = d->parentWidget(); p; p = p->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(p)) {
                    area->ensureWidgetVisible(d->comboBox());
                    break;
                }
            // The settling checks the shown list on the screen.
            d->comboBox()->showPopup();
            settle(what + ", the choices of " + field);
            d->comboBox()->hidePopup();
        }
        // A pop-up form is checked inside itself and on the screen, then closed, as it settles.
        for (const std::string& field : dialogs) {
            auto* top = qobject_cast<GenFormPage*>(pages()->currentWidget());
            auto* p = top && top->layoutWidget() ? qobject_cast<PopUpWidget*>(top->layoutWidget()->renderer(field)) : nullptr;
            QWidget* target = p ? p->focusTarget() : nullptr;
            if (!target || !target->isVisible() || !target->isEnabled()) continue;
            step(what + ", the pop-up of " + field);
            target->setFocus(Qt::TabFocusReason);
            QTest::keyClick(target, Qt::Key_Space);
            (void)QTest::qWaitFor([&] { return p->openDialog() != nullptr; }, 3000);
            settle(what + ", the pop-up of " + field);
        }
    }

    // The Edit button shown on the page on top (a list's preview), else null.
    QWidget* editButton() const {
        for (ControlRenderer* r : pages()->currentWidget()->findChildren<ControlRenderer*>())
            if (r->isVisible() && r->control() && r->control()->fieldName == "btnEdit" && r->focusTarget() &&
                r->focusTarget()->isEnabled())
                return r->focusTarget();
        return nullptr;
    }

    // Start of the launcher on top pressed; its run followed until the result sheet or "No data"
    // shows.
    void runReport(const std::string& at) {
        auto* form = qobject_cast<GenFormPage*>(pages()->currentWidget());
        ControlRenderer* start = form && form->layoutWidget() ? form->layoutWidget()->renderer("base.start") : nullptr;
        if (!start || !start->focusTarget()) return;
        step(at + ", the report run");
        start->focusTarget()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start->focusTarget(), Qt::Key_Space);
        const auto result = [&] {
            for (auto* viewer : window_.findChildren<NeskaSheetViewerWidget*>())
                if (viewer->isVisible() && viewer->sheet() && viewer->sheet()->rowCount() > 0) return true;
            return !test::shownTextsSaying(&window_, "No data").isEmpty();
        };
        if (!QTest::qWaitFor(result, 20000)) {
            fail("the report showed neither a result nor \"No data\"");
            return;
        }
        settle(at + ", the report's result");
    }

    // The list of the page once its first page came: null, and a failure named after the step,
    // when it never comes or answers a failure in place of its cards.
    GenListWidget* firstPageOf(GenListPage& page, const std::string& what) {
        step(what + ", its first page");
        QPointer<GenListPage> held(&page);
        GenListWidget* list = nullptr;
        const bool loaded = waitTurns(
            [&] {
                list = held && held->list() ? held->list()->list() : nullptr;
                return list && test::walk::firstPageLoaded(*list);
            },
            kLoadTurns);
        if (!loaded) {
            fail("the list never loaded its first page");
            return nullptr;
        }
        if (const std::string failure = test::walk::errorCard(*list->controller()); !failure.empty()) {
            failOnce("the list shows an error: " + failure);
            return nullptr;
        }
        return list;
    }

    // Whether the list page's screen gives the record a preview (asked as the list asks it).
    bool previewDue(GenListPage& page, std::int64_t objectId) {
        PageHost* host = pages()->topHost();
        if (!page.controller() || !host) return false;
        const GenListArguments& arguments = page.model()->arguments();
        GenRequest r;
        r.isSelect = arguments.isSelect;
        r.objectId = objectId;
        r.args = arguments.getArgs;
        r.context = host->ref();
        auto given = std::make_shared<std::optional<bool>>();
        spawn(askPreview(page.controller(), arguments.tableName, std::move(r), given),
              [this](const std::string& e) { fail("the preview could not be asked: " + e); });
        if (!waitTurns([&] { return given->has_value(); }, kLoadTurns)) {
            fail("the screen never answered the preview of its first card");
            return false;
        }
        return **given;
    }

    // The list page on top, checked as it is: still on top, inside the window, its preview laid
    // out. False when it went.
    bool checkListPage(const QPointer<GenListPage>& page) {
        if (!page || pages()->currentWidget() != page) {
            fail("the list page is no longer on top");
            return false;
        }
        if (const std::string fault = test::walk::previewFault(*page, kPreviewWidths); !fault.empty())
            fail(fault);
        return true;
    }

    // The list page of an entry: its first page, the first card's preview beside the list, then
    // (when asked) the page itself through the sizes users have and back, and the first card's
    // form (with, when asked, its pop-up lists).
    void walkList(GenListPage& opened, const std::string& at, QSize size, bool popups, bool resizeThrough) {
        const QPointer<GenListPage> page(&opened);
        GenListWidget* w = firstPageOf(opened, at);
        if (!w) return;
        CardListView* cards = w->cardView();
        const bool hasCards = cards && cards->cardModel()->cardCount() > 0;
        if (hasCards) settle(at + ", its cards");
        // Beside the list the first card's preview shows by itself, when its screen gives one.
        const GenCardPtr first = w->controller()->cardAt(0);
        if (hasCards && page && page->shownLayout() == ListLayout::split && page->model()->property().listPreview &&
            first && first->objectId > 0 && previewDue(*page, first->objectId)) {
            step(at + ", the first card's preview");
            if (!waitTurns([&] { return !page || page->previewPage() != nullptr; }, kLoadTurns))
                fail("the first card's preview never showed beside the list");
            settle(at + ", the first card's preview");
            if (!checkListPage(page)) return;
        }
        if (resizeThrough) {
            for (QSize s : listSizes()) {
                if (s == window_.size()) continue;
                resize(s);
                settle(at + ", the list resized to " + sizeText(s));
                if (!checkListPage(page)) return;
            }
            resize(size);
            settle(at + ", the list back at " + sizeText(size));
            if (!checkListPage(page)) return;
        }
        if (!hasCards) return;
        const std::size_t depth = pages()->size();
        step(at + ", Enter on the first card");
        idle();
        cards = page && page->list() && page->list()->list() ? page->list()->list()->cardView() : nullptr;
        if (!cards || cards->model()->rowCount() == 0) return;
        cards->setFocus(Qt::TabFocusReason);
        cards->setCurrentIndex(cards->model()->index(0, 0));
        QTest::keyClick(cards, Qt::Key_Return);
        bool formOpened = pushedAbove(depth);
        if (!formOpened) {
            // A card that Enter only previews: the preview's Edit opens its form.
            settle(at + ", the first card chosen");
            if (QWidget* edit = editButton()) {
                step(at + ", Edit in the first card's preview");
                edit->setFocus(Qt::TabFocusReason);
                QTest::keyClick(edit, Qt::Key_Space);
                formOpened = pushedAbove(depth);
            }
        }
        if (!formOpened) return;
        settle(at + ", the first card's form");
        if (popups) walkPopups(at + ", the first card's form");
        if (resizeThrough) resizeTop(at + ", the first card's form", size);
    }

    // The page on top through every size the program meets, and back.
    void resizeTop(const std::string& what, QSize back) {
        for (QSize s : walkSizes()) {
            resize(s);
            settle(what + ", the window resized to " + sizeText(s));
        }
        resize(back);
        settle(what + ", the window back at " + sizeText(back));
    }

    // The entry's page opened at that size: a list (walkList), or a form with (when asked) its
    // pop-up lists and its page through every size.
    void walkEntry(const WalkEntry& e, QSize size, bool popups, bool resizeThrough) {
        toRoot();
        resize(size);
        idle();
        reported_.clear();
        deniedByDesign_ = e.item.childTableName == GenListForms::accessDenied;
        const std::string at = e.path + " at " + sizeText(size);
        step(at + ": open");
        if (!pages()->pushNamed(e.route.name, e.route.arguments)) {
            fail("no route " + e.route.name);
            return;
        }
        settle(at);
        if (auto* list = qobject_cast<GenListPage*>(pages()->currentWidget())) {
            walkList(*list, at, size, popups, resizeThrough);
            return;
        }
        if (qobject_cast<GenFormPage*>(pages()->currentWidget())) {
            idle();
            settle(at + ", its form");
            if (popups) walkPopups(at);
            // A report's launcher runs it at the main size: its result is the page resized then.
            if (resizeThrough && e.item.argument.rfind("report.", 0) == 0) runReport(at);
        }
        if (resizeThrough) resizeTop(at, size);
    }

private:
    MainPage& window_;
    CountingApplication* app_;
    std::unique_ptr<test::walk::ToastWatch> toasts_;
    std::string current_;
    // The failures of the entry walked, each reported once.
    std::set<std::string> reported_;
    // The entry walked opens the access-denied page itself.
    bool deniedByDesign_ = false;
    int failures_ = 0;
    int busiestSeen_ = 0;
};

int envNumber(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// The walk of one shard, run by the shard's test in a child process (never on its own).
class ScreenWalkChild : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CountingApplication::ensure(); }
    void SetUp() override {
        ASSERT_NE(CountingApplication::instance(), nullptr) << "the walk runs in a program of its own";
        test::prepareProgramStart();
        if (HasFatalFailure()) return;
        TasksStartUp::registerAll();
        TimerHost::install(std::make_shared<QtTimerHost>());
    }
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        BackgroundWorker::waitAll();
        LoginService::logout();
        GenListForm::clearRegisteredAll();
        TimerHost::install(nullptr);
        UnitOfWork::setExportStarter({});
        Toast::setSink({});
    }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
};

TEST_F(ScreenWalkChild, DISABLED_WalkOneShard) {
    const int shard = envNumber("NESKA_WALK_SHARD", 0);
    const int shards = envNumber("NESKA_WALK_SHARDS", 1);
    const int from = envNumber("NESKA_WALK_FROM", 0);

    ASSERT_EQ(openFirstFolder("walk"), "");
    ASSERT_EQ(test::walk::fillWalkFolder(), "");
    // The full program: a server's folder (its exports noted, never sent) with payments and the
    // point of sale's journal.
    ASSERT_EQ(FolderHooks::saveSettingIsolate("synchronize_export_automatic", DynValue(int64_t{1})), "");
    UnitOfWork::setExportStarter([](const std::string&) {});
    auto till = std::make_shared<Journal>();
    till->journalId = "TK";
    till->type = "CD";
    SessionService::setJournalPos(till);
    const auto openAs = [&](const std::string& dbType) {
        window.reset();
        CloudDbAccess served = *SessionService::apiParam().cloudDbAccess;
        served.dbType = dbType;
        SessionService::setCloudDbAccess(served);
        registerMenus();
        MainMenuCache::drop();
        InitAppData start{"/login"};
        start.sessionOpen = true;
        window = std::make_unique<MainPage>(start);
        window->resize(kMain);
        window->show();
        // The notices show over the window, as in the program.
        ToastOverlay::install(window.get());
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->pageStack()->size() == 1u; }, 20000));
    };
    openAs("logistics");
    if (HasFatalFailure()) return;
    std::vector<WalkEntry> entries = Walk(*window).entries();
    ASSERT_GT(entries.size(), 10u) << "the menus offer too few entries";
    // Another kind of folder walks the entries that the full program does not offer.
    const char* kind = std::getenv("NESKA_WALK_KIND");
    if (kind && *kind && std::string(kind) != "logistics") {
        std::set<std::string> known;
        for (const WalkEntry& e : entries) known.insert(entryKey(e.item));
        openAs(kind);
        if (HasFatalFailure()) return;
        std::vector<WalkEntry> own;
        for (WalkEntry& e : Walk(*window).entries())
            if (!known.count(entryKey(e.item))) own.push_back(std::move(e));
        entries = std::move(own);
        ASSERT_FALSE(entries.empty()) << "a folder of the kind " << kind << " offers nothing of its own";
    }
    // The lookup tables the entries open, as a server's folder has them.
    std::vector<std::string> lookupTables;
    for (const WalkEntry& e : entries)
        if (UiGen::isLookupTableName(e.item.childTableName)) lookupTables.push_back(e.item.childTableName);
    ASSERT_EQ(test::walk::storeLookupTables(lookupTables), "");
    Walk walk(*window);
    std::cout << "walk-count " << entries.size() << std::endl;
    const auto started = std::chrono::steady_clock::now();
    if (shard == 0 && from == 0) {
        std::cout << "walk-entry -1 the first page and the side menu" << std::endl;
        for (QSize s : walkSizes()) walk.walkRoot(s);
    }
    // Each entry at the main size with its pop-up lists and the window resized through every size,
    // on a phone, and at one of the other sizes in turn.
    std::vector<QSize> others;
    for (QSize s : walkSizes())
        if (s != kMain && s != kPhone) others.push_back(s);
    for (int i = std::max(from, 0); i < static_cast<int>(entries.size()); ++i) {
        if (i % shards != shard) continue;
        const WalkEntry& e = entries[static_cast<std::size_t>(i)];
        std::cout << "walk-entry " << i << " " << e.path << std::endl;
        const auto skip = std::find_if(skipped().begin(), skipped().end(),
                                       [&](const auto& s) { return s.first == e.item.childTableName; });
        if (skip != skipped().end()) {
            std::cout << "walk-skip " << e.path << ": " << skip->second << std::endl;
            continue;
        }
        setDeveloperMode(e.developer);
        walk.walkEntry(e, kMain, true, true);
        walk.walkEntry(e, kPhone, true, false);
        walk.walkEntry(e, others[static_cast<std::size_t>(i) % others.size()], false, false);
    }
    walk.toRoot();
    walk.checkToasts();
    std::cout << "walk-busiest " << walk.busiestSeen() << std::endl;
    std::cout << "walk-seconds "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count()
              << std::endl;
    std::cout << "walk-done" << std::endl;
}

// One shard of the walk, in a child process; a crash is reported with the step it happened in and
// the walk goes on from the next entry.
class ScreenWalk : public ::testing::TestWithParam<int> {};

std::string selfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

TEST_P(ScreenWalk, EveryPageSettlesInsideTheWindow) {
    const int shard = GetParam();
    QTemporaryDir screenDir;
    ASSERT_TRUE(screenDir.isValid());
    // A screen as large as the largest window, so that pop-ups are placed as on a real display.
    const QString config = screenDir.filePath("screen.json");
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"screens":[{"name":"walk","x":0,"y":0,"width":1920,"height":1200,"logicalDpi":96,)"
                R"("logicalBaseDpi":96,"dpr":1}]})");
    }
    std::vector<std::string> failures;
    int from = 0;
    for (int round = 0; round < 40; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
        // The last shard walks what a DBF-bridged folder offers besides.
        const bool bridged = shard == kShards;
        env.insert("NESKA_WALK_SHARD", QString::number(bridged ? 0 : shard));
        env.insert("NESKA_WALK_SHARDS", QString::number(bridged ? 1 : kShards));
        env.insert("NESKA_WALK_KIND", bridged ? "peppol" : "logistics");
        env.insert("NESKA_WALK_FROM", QString::number(from));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QString::fromStdString(selfPath()),
                    {"--gtest_filter=ScreenWalkChild.DISABLED_WalkOneShard", "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(child.waitForStarted(10000));
        std::string out;
        QElapsedTimer running;
        running.start();
        bool hung = false;
        while (!child.waitForFinished(200)) {
            out += child.readAllStandardOutput().toStdString();
            if (running.elapsed() > kChildLimitMs) {
                hung = true;
                child.kill();
                child.waitForFinished(10000);
                break;
            }
        }
        out += child.readAllStandardOutput().toStdString();
        std::istringstream lines(out);
        std::string line;
        std::string lastStep = "(before the first step)";
        int lastEntry = from - 1;
        bool done = false;
        while (std::getline(lines, line)) {
            if (line.rfind("walk-step ", 0) == 0) lastStep = line.substr(10);
            else if (line.rfind("walk-entry ", 0) == 0) {
                lastEntry = std::atoi(line.c_str() + 11);
                std::cout << line << std::endl;
            } else if (line.rfind("walk-fail ", 0) == 0) failures.push_back(line.substr(10));
            else if (line.rfind("walk-", 0) == 0) {
                if (line == "walk-done") done = true;
                std::cout << line << std::endl;
            }
        }
        if (done && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) break;
        const std::string how = hung ? "stopped after " + std::to_string(kChildLimitMs / 1000) + " s"
                                : child.exitStatus() == QProcess::CrashExit ? "a crash"
                                                                            : "exit " + std::to_string(child.exitCode());
        if (done) {
            failures.push_back("the walk ended with " + how + " after its last step");
            break;
        }
        failures.push_back("the program ended (" + how + ") during: " + lastStep);
        if (lastEntry < from) {
            // Nothing was walked: the start itself failed.
            std::cout << out << std::endl;
            break;
        }
        from = lastEntry + 1;
    }
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Shard, ScreenWalk, ::testing::Range(0, kShards + 1));

}  // namespace screen_walk_test
}  // namespace neska
