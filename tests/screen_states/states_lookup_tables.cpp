/*
 * Pictures the editor of a user-defined lookup table at its start, at its numeric values and at
 * its end. The three states share openShoeSizes, which opens the demo folder, saves two display
 * languages, stores a shoe-size table and opens its form by id. They differ in the function run
 * afterwards, which waits for the form and, for two of them, moves the scroll bar. Errors while
 * opening are thrown; errors while waiting or scrolling come back as a message, with an empty
 * string for success.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <QPoint>
#include <QTest>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "logic/services/settings/settings.h"
#include "model/om_api/lookup_code.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"

namespace neska {
namespace lookup_table_states {

// An empty error means success and passes without effect; another one is thrown with what in
// front, so a failed save stops the state before a window is built.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// A user table of shoe sizes: three alphanumeric values, a numeric one whose picture makes it a
// choice on the code form, two logical ones and a memo.
LookupTable storeShoeSizes() {
    Result<LookupTable> made = LookupTableLDAO::newSizedSync("SHOE_SIZES");
    if (!made.ok()) throw std::runtime_error("a new lookup table: " + made.error());
    LookupTable t = std::move(made).value();
    t.type = 6;
    t.names[0] = "Shoe sizes";
    // The second name is set if the new table has room for one. The other slots are indexed
    // without a test, so newSizedSync has to deliver the lists already sized.
    if (t.names.size() > 1) t.names[1] = "Pointures";
    t.isTranslation = false;
    const char* alphas[] = {"Code", "Description", "EU size"};
    const int lengths[] = {6, 30, 4};
    // Titles and lengths run in parallel. The last pass gives slot 2 the title EU size and the
    // length 4, which fits the four characters of its picture 99.9.
    for (int i = 0; i < 3; ++i) {
        t.titleAlphas[i] = alphas[i];
        t.lengthAlphas[i] = lengths[i];
    }
    t.pictureAlphas[2] = "99.9";
    t.titleNumerics[0] = "Width";
    t.lengthNumerics[0] = 1;
    // Semicolons separate the choices, here three: Narrow, Normal and Wide.
    t.pictureNumerics[0] = "@^ Narrow;Normal;Wide";
    t.titleBooleans[0] = "Children";
    t.titleBooleans[1] = "Discontinued";
    t.titleComment = "Notes";
    must(LookupTableLDAO::createAndSave(t), "the shoe sizes");
    // Returned after the save, because openShoeSizes needs the record's id to open the form.
    return t;
}

std::unique_ptr<QWidget> openShoeSizes() {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    // The display names are labelled with the folder's languages.
    must(Settings::save("COMPANY_LANG1", DynValue("English")), "the first language");
    must(Settings::save("COMPANY_LANG2", DynValue("French")), "the second language");
    const LookupTable t = storeShoeSizes();
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(1000, 980);
    GenFormArguments args;
    args.objectId = t.id;
    args.tableName = "LookupTable";
    args.title = "modify Lookup table";
    args.hasTitleBar = true;
    if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
    return window;
}

// The numeric values, the first with a picture that offers choices on the code form.
std::string ltScrollToNumerics(QWidget& window) {
    // Page, layout and scroll range can be relied on once the form is shown, so this wait comes
    // before they are used.
    if (std::string e = waitForShownForm(window); !e.empty()) return e;
    GenFormPage* page = shownFormPage(window);
    // Looked up by control name, so a renamed control ends in a message and not in a picture of
    // the wrong place.
    ControlRenderer* target = page->layoutWidget()->renderer("numerics");
    if (!target) return "no numeric separator";
    // Measured against the scrolled widget and not the viewport, so the result does not depend on
    // the current scroll position. mapTo requires that widget to be an ancestor of target.
    const int top = target->mapTo(page->scrollArea()->widget(), QPoint(0, 0)).y();
    // Leaves 20 pixels above the separator: a top of 500 scrolls to 480, while a top of 12 would
    // give -8 and is held at 0.
    page->scrollArea()->verticalScrollBar()->setValue(std::max(0, top - 20));
    QTest::qWait(80);
    return "";
}

// The end of the form: the logical titles, the memo's title, the buttons and the list of codes.
std::string ltScrollToEnd(QWidget& window) {
    if (std::string e = waitForShownForm(window); !e.empty()) return e;
    QScrollBar* bar = shownFormPage(window)->scrollArea()->verticalScrollBar();
    // A maximum of 0 means the whole form fits in the window, and the picture would then equal the
    // unscrolled one.
    if (bar->maximum() == 0) return "the form does not scroll";
    bar->setValue(bar->maximum());
    QTest::qWait(80);
    return "";
}

}  // namespace lookup_table_states

std::vector<ScreenState> lookupTableStates() {
    using namespace lookup_table_states;
    // Each state opens a window of its own, so the scroll position of one does not carry over to
    // the next.
    return {
        {"lookup_table_form", "the form of a stored user table: its name read-only, two display names framed, one "
                              "frame per alphanumeric and numeric value, the logical titles, the memo title, the "
                              "buttons and the list of its codes",
         [] { return openShoeSizes(); }, [](QWidget& w) { return waitForShownForm(w); }},
        {"lookup_table_form_numerics", "the same form at its numeric values: the width, whose picture offers "
                                       "three choices on the code form, and the unused values",
         [] { return openShoeSizes(); }, [](QWidget& w) { return ltScrollToNumerics(w); }},
        {"lookup_table_form_end", "the same form scrolled to its end: the logical titles in one frame, the memo's "
                                  "title, Save and Delete, and the button to the table's codes",
         [] { return openShoeSizes(); }, [](QWidget& w) { return ltScrollToEnd(w); }},
    };
}

}  // namespace neska
