/*
 * Builds two kinds of window for pictures: a column of four captioned title bars, and a page on
 * which a notice appears. The bars grow out of one another, as argument sets are copied and then
 * changed. For the notices the page is built with its overlay first, and a step then shows the
 * toast and waits until the fade-in has ended.
 */
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "base/services/toast.h"
#include "screen_state.h"
#include "screens/simple_form_generator/app_text_style.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/synchronization_status_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/title_bar.h"
#include "ui/simple_form_generator/gen/ui/shared/toast_overlay.h"

namespace neska {
namespace {

// Ends as soon as it is started. It fills the save and delete actions of the bars, which are there
// to be looked at.
Task<void> shellBarNoAction(PageRef) { co_return; }

// A window on the page background with a caption above each bar.
std::unique_ptr<QWidget> barWindow(int width) {
    auto window = std::make_unique<QWidget>();
    window->setObjectName("titleBars");
    window->setStyleSheet("QWidget#titleBars { background: #F8FAFD; }");
    window->resize(width, 430);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(6);
    // The arguments come by value, so moving them into the bar leaves the caller's set whole for
    // the next copy. A level below 0, the default, leaves the indicator as it is, and a bar
    // without an indicator is passed over.
    const auto add = [&](const char* caption, TitleBar::Args args, std::int64_t level = -1) {
        layout->addWidget(new AppText(TextType::subTitle, caption, window.get()));
        auto* bar = new TitleBar(std::move(args), window.get());
        if (level >= 0 && bar->indicator()) bar->indicator()->updateWarningLevel(level);
        layout->addWidget(bar);
        layout->addSpacing(6);
    };
    TitleBar::Args plain;
    plain.title = "Items";
    plain.showMenu = true;
    add("plain, with the menu button", plain);

    TitleBar::Args actions;
    actions.title = "Customer Garage Dupont";
    actions.showBack = true;
    actions.onSave = shellBarNoAction;
    actions.onDelete = shellBarNoAction;
    actions.onClear = [] {};
    add("back, Delete, Save and clear", actions);

    // A copy of the set with all actions, from which empty functions take Delete and clear away
    // again. The developer bar below copies the full set and not this one, so it has all three.
    TitleBar::Args saveOnly = actions;
    saveOnly.onDelete = {};
    saveOnly.onClear = {};
    saveOnly.saveLabel = "Book";
    add("an own save caption, an unseen error in the log", saveOnly, 5);

    TitleBar::Args developer = actions;
    developer.isDeveloperMode = true;
    add("developer mode", developer);
    layout->addStretch(1);
    return window;
}

// A page with its bar and some text, a notice over it.
std::unique_ptr<QWidget> toastPage() {
    auto window = std::make_unique<QWidget>();
    window->setObjectName("toastPage");
    window->setStyleSheet("QWidget#toastPage { background: #F8FAFD; }");
    window->resize(800, 500);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    TitleBar::Args args;
    args.title = "Items";
    args.showMenu = true;
    args.onSave = shellBarNoAction;
    layout->addWidget(new TitleBar(std::move(args), window.get()));
    AppText::Options options;
    options.maxLines = 6;
    auto* body = new AppText(TextType::primary,
                             "Garage Dupont\nRue de la Station 12\n4000 Liège\n\nThe notice lies over the page "
                             "and lets clicks through to it.",
                             options, window.get());
    auto* inner = new QVBoxLayout();
    inner->setContentsMargins(24, 70, 24, 0);
    inner->addWidget(body);
    layout->addLayout(inner);
    layout->addStretch(1);
    // Toast::show is called without a window by the steps below, so the overlay has to be in place
    // before they run.
    ToastOverlay::install(window.get());
    return window;
}

std::string showToast(QWidget&) {
    // The wait that follows runs the event loop, which the fade needs to advance; a plain sleep
    // would hold it still.
    Toast::show("The record is saved and will be sent to the server");
    // The fade-in is over before the picture.
    QTest::qWait(ToastOverlay::kFadeMilliseconds + 150);
    return "";
}

std::string showBottomToast(QWidget&) {
    Toast::show("Cannot reach the server", {.backgroundColor = Toast::kRed, .position = ToastPosition::bottom});
    QTest::qWait(ToastOverlay::kFadeMilliseconds + 150);
    return "";
}

}  // namespace

// The two bar states differ in nothing but the width handed to the same builder, 1000 or 599.
std::vector<ScreenState> shellBarStates() {
    return {
        {"title-bars", "title bars: plain, Delete Save and clear, own caption with a warning, developer mode",
         [] { return barWindow(1000); }, {}},
        {"title-bars-599", "the same title bars on a phone, 599 wide", [] { return barWindow(599); }, {}},
        {"toast", "a notice at the top of a page", toastPage, showToast},
        {"toast-bottom", "a red notice at the bottom of a page", toastPage, showBottomToast},
    };
}

}  // namespace neska
