/*
 * Pictures a list page in three layouts: the list beside its preview on a wide window, the list
 * alone on a narrow one, and the preview in the list's place after a tap. StatesCustomerScreen
 * supplies six made-up customers from constants, and openCustomers registers it before the main
 * page asks for its table. The check functions build on one another: waitForListCards proves that
 * page, cards and title are there, and the functions for a single layout go on from that point.
 * They return an empty string on success and a message otherwise.
 */
#include <QSize>
#include <QTest>
#include <stdexcept>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {
namespace {

// Customers with a preview of the chosen one.
class StatesCustomerScreen : public GenListForm {
public:
    StatesCustomerScreen() : GenListForm("StatesCustomer") {
        listPreview = true;
        listMaxWidth = 1000;
    }
    // Names and cities run in parallel, one index picking both, so the two arrays need the same
    // six entries that the modulo below counts with.
    static constexpr const char* kNames[] = {"Garage Dupont", "Boulangerie Martin", "Atelier Peeters",
                                             "Fleurs Janssens", "Brasserie du Pont", "Imprimerie Lemaire"};
    static constexpr const char* kCities[] = {"Liège", "Namur", "Gent", "Leuven", "Dinant", "Mons"};

    Task<std::string> genListGetTitle(GenRequest) override { co_return std::string("Customers"); }
    Task<GenCards> genListGetCards(GenRequest r) override {
        GenCards cards;
        // The six cards fit in the first request; a later offset gets an empty list, so no
        // customer appears twice.
        if (r.offset == 0) {
            for (std::int64_t i = 0; i < 6; ++i) cards.push_back(cardOf(i + 1));
        }
        co_return cards;
    }
    Task<GenCardPtr> genListGetCard(GenRequest r) override { co_return cardOf(r.objectId); }
    Task<GenControls> genPreviewGetControls(GenRequest r) override {
        // Ids start at 1, so 1 is taken off before the lookup: id 2 gives index 1. An id below 1
        // would turn into a huge index in the cast, so ids have to be 1 or more.
        const std::size_t i = std::size_t((r.objectId - 1) % 6);
        const auto field = [](const char* name, const char* label, std::string value) {
            GenControl::TextFieldArgs args;
            args.initialValue = GenValue(std::move(value));
            return GenControl::textField(name, label, args);
        };
        // The id is worked into the values: for id 2 the code is C2 and the phone number ends in
        // 62, which shows whose preview is on screen.
        co_return GenControls{GenControl::text(kNames[i], {.fieldName = "title"}),
                              field("code", "Code", "C" + std::to_string(r.objectId)),
                              field("city", "City", kCities[i]),
                              field("phone", "Phone", "+32 4 123 45 6" + std::to_string(r.objectId)),
                              GenControl::buttonSelect()};
    }

private:
    // Used for the full list and for a single card asked for by id, so both give the same card.
    GenCardPtr cardOf(std::int64_t id) const {
        const std::size_t i = std::size_t((id - 1) % 6);
        return GenCard::make({GenCardColumn::variableWidth({GenControl::text(kNames[i])}, 60),
                              GenCardColumn::variableWidth({GenControl::text(kCities[i])}, 40)},
                             id);
    }
};

std::function<std::unique_ptr<QWidget>()> openCustomers(int width, int height) {
    return [width, height]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        // Registered before the page is pushed, as the list route names its screen by table name
        // alone.
        GenListForm::registerForm(std::make_shared<StatesCustomerScreen>());
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(width, height);
        GenListArguments args;
        args.tableName = "StatesCustomer";
        if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
        return window;
    };
}

// Follows the chain from page to card view and gives null while a link is absent, so it can be
// polled as the page is still being built.
CardListView* cardsOfPage(GenListPage* page) {
    return page && page->list() && page->list()->list() ? page->list()->list()->cardView() : nullptr;
}

std::string waitForListCards(GenListPage* page) {
    if (!page) return "the window shows no list page";
    if (!QTest::qWaitFor([&] { return cardsOfPage(page) && cardsOfPage(page)->model()->rowCount() >= 6; }))
        return "the list shows no cards";
    // The title comes from an asynchronous task of its own, so loaded cards do not prove that it
    // is set.
    if (!QTest::qWaitFor([&] { return page->title().has_value(); })) return "the list has no title";
    return "";
}

// Layout C: the first customer previewed beside the list.
std::string waitForSplit(QWidget& window) {
    GenListPage* page = shownListPage(window);
    if (std::string e = waitForListCards(page); !e.empty()) return e;
    if (!QTest::qWaitFor([&] { return page->previewPage() != nullptr; })) return "no preview beside the list";
    // A preview page that exists need not be drawn yet; the short wait lets pending layout and
    // paint events run.
    QTest::qWait(50);
    return "";
}

// Layout C drawn at 1280 wide, then the window taken to 1024, 1920 and back to 1280: the halves and
// the preview's fields follow each size as a page drawn at it would show them.
std::string resizeSplit(QWidget& window) {
    if (std::string e = waitForSplit(window); !e.empty()) return e;
    GenListPage* page = shownListPage(window);
    // Kept for the comparison at the end: the same pointer means that resizing rearranged the
    // preview instead of building a new one.
    const ControlsToWidget* preview = page->preview();
    // Goes below and above the starting width and ends on 1280x800 again, so the picture can be
    // compared with the one drawn at that size from the start.
    for (const QSize size : {QSize(1024, 800), QSize(1920, 1080), QSize(1280, 800)}) {
        window.resize(size);
        if (!QTest::qWaitFor([&] { return page->width() == size.width(); })) return "the page kept its width";
        QTest::qWait(50);
    }
    if (page->preview() != preview) return "the preview was built again";
    return "";
}

// Layout A: the list alone on a phone.
std::string waitForPhoneList(QWidget& window) {
    GenListPage* page = shownListPage(window);
    if (std::string e = waitForListCards(page); !e.empty()) return e;
    // Keeps a window that shows another layout from being pictured as the phone list.
    if (page->shownLayout() != ListLayout::listOnly) return "not the list alone";
    QTest::qWait(50);
    return "";
}

// Layout B: the second customer tapped, its preview in place of the list.
std::string tapOnPhone(QWidget& window) {
    GenListPage* page = shownListPage(window);
    if (std::string e = waitForListCards(page); !e.empty()) return e;
    CardListView* cards = cardsOfPage(page);
    // Model row 1 is the second customer, id 2. Its rectangle is in viewport coordinates, so the
    // click goes to the viewport.
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {},
                      cards->visualRect(cards->model()->index(1, 0)).center());
    // Both conditions are awaited, as the layout may switch before the preview's content exists.
    if (!QTest::qWaitFor([&] { return page->shownLayout() == ListLayout::phonePreview && page->preview(); }))
        return "the tap showed no preview";
    QTest::qWait(50);
    return "";
}

}  // namespace

// The window size passed to openCustomers steers the layout: 1200 and wider for the split, 400 for
// the phone. The resized state opens just like the 1280 one and differs in its check function.
std::vector<ScreenState> listPageStates() {
    return {
        {"list-page-preview-1200", "a list page with the preview of its first record, 1200 wide",
         openCustomers(1200, 760), waitForSplit},
        {"list-page-preview-1280", "the list page and its preview at 1280x800", openCustomers(1280, 800), waitForSplit},
        {"list-page-preview-1920", "the list page and its preview at 1920x1080", openCustomers(1920, 1080), waitForSplit},
        {"list-page-preview-resized-1280",
         "the list page drawn at 1280x800, taken to 1024, 1920 and back to 1280: as if drawn at 1280",
         openCustomers(1280, 800), resizeSplit},
        {"list-page-phone", "the same list on a phone: the list alone (layout A)", openCustomers(400, 760),
         waitForPhoneList},
        {"list-page-phone-preview", "the same list on a phone after a tap: the preview in its place (layout B)",
         openCustomers(400, 760), tapOnPhone},
    };
}

}  // namespace neska
