/*
 * Pictures a card list by itself and as a control inside a form, both fed by a small in-memory
 * parts screen. An opener hands openPictureWindow a function that makes the body widget; it is
 * parked in the shared variable pictureBody, pictureRoute calls it when the stack asks for the
 * host page, and the variable is emptied again. The folder, the registered screens and the control
 * renderers are put in place before the body is made. The wait functions then poll until the ten
 * cards are loaded and return an empty string, or a message on failure.
 */
#include <QCoreApplication>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/main/app_start.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {
namespace {

// The pointers refer to string literals, which live as long as the program, so nothing has to be
// copied or freed.
struct PictureItem {
    const char* code;
    const char* name;
    const char* price;
};
// waitForPictureCards waits for exactly these ten entries, so adding or removing one means
// changing its number as well.
constexpr PictureItem kPictureItems[] = {
    {"OF-12", "Oil filter", "12.50"},          {"BP-F", "Brake pads, front", "64.90"},
    {"BP-R", "Brake pads, rear", "58.40"},     {"WB-55", "Wiper blades, 55 cm", "18.90"},
    {"SP-4", "Spark plugs (set of 4)", "32.00"}, {"AF-7", "Air filter", "21.75"},
    {"CL-1", "Coolant, 1 l", "9.95"},          {"BT-70", "Battery 70 Ah", "119.00"},
    {"HL-H7", "Headlight bulb H7", "7.40"},    {"TY-16", "Tyre 205/55 R16", "89.00"},
};

// A screen of a few parts with a code, a name and a price column.
class PictureParts : public GenListForm {
public:
    explicit PictureParts(std::string table) : GenListForm(std::move(table)) {}
    Task<GenCards> genListGetCards(GenRequest r) override {
        GenCards out;
        const int count = static_cast<int>(std::size(kPictureItems));
        // Gives at most 20 cards from r.offset on. Offset 0 yields indexes 0 to 9; offset 10 fails
        // the first test and yields an empty list, so no part is listed twice.
        for (int i = r.offset; i < count && i < r.offset + 20; ++i) {
            const PictureItem& item = kPictureItems[i];
            GenControlPtr code = GenControl::text(item.code);
            GenControlPtr name = GenControl::text(item.name);
            GenControlPtr price = GenControl::text(std::string(item.price) + " EUR");
            // The object id is the index plus one: index 2, the rear brake pads, becomes card 3,
            // the one openCardList selects.
            out.push_back(GenCard::make({GenCardColumn::fixedWidth({code}, 90), GenCardColumn::variableWidth({name}, 100),
                                         GenCardColumn::fixedWidth({price}, 110)},
                                        i + 1));
        }
        co_return out;
    }
};

// The body the next "/host" route shows.
std::function<QWidget*()> pictureBody;

std::optional<PageRoute> pictureRoute(const RouteSettings& requested) {
    PageRoute route;
    route.settings = requested;
    auto* page = new QWidget();
    // A child widget does not paint its own background unless told to, so without this the window
    // colour set below would not show.
    page->setAutoFillBackground(true);
    QPalette look = page->palette();
    look.setColor(QPalette::Window, QColor(0xF5, 0xF6, 0xFA));
    page->setPalette(look);
    if (pictureBody) {
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        // The layout makes the body a child of page, so the bare pointer needs no delete of its
        // own.
        column->addWidget(pictureBody());
    }
    route.page = page;
    route.ownsPage = true;
    return route;
}

std::unique_ptr<QWidget> openPictureWindow(std::function<QWidget*()> body, QSize size) {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    // The same screen class is registered under two names, so the form and the list inside it can
    // name different tables that hold the same parts.
    GenListForm::registerForm(std::make_shared<PictureParts>("PictureParts"));
    GenListForm::registerForm(std::make_shared<PictureParts>("PictureRows"));
    installControlRenderers();
    pictureBody = std::move(body);
    auto stack = std::make_unique<PageStack>(pictureRoute);
    // Sized before the push, so the page is built at its final size.
    stack->resize(size);
    if (!stack->pushNamed("/host")) throw std::runtime_error("no host page");
    // Emptied once the page exists, so a body and what it captured do not carry over to the next
    // window. This relies on pushNamed calling pictureRoute before it returns.
    pictureBody = {};
    return stack;
}

std::unique_ptr<QWidget> openCardList() {
    return openPictureWindow(
        [] {
            GenList::Args args;
            args.controller = std::make_shared<GenControllerImpl>();
            args.arguments.tableName = "PictureParts";
            args.selectedId = 3;
            args.notifier = std::make_shared<CardRefreshNotifier>();
            return new GenList(args);
        },
        {900, 560});
}

std::unique_ptr<QWidget> openListInForm() {
    return openPictureWindow(
        [] {
            LayoutOptions options;
            options.arguments.tableName = "PictureParts";
            options.arguments.objectId = 7;
            options.maxWidth = 900;
            options.screen = ScreenMetrics{1000, 700};
            options.embedded = true;
            FormLayoutContext context;
            context.controller = std::make_shared<GenControllerImpl>();
            auto* form = new FormLayoutWidget(context, options);
            // The 7 given to the list repeats the object id in the form's arguments.
            form->setControls({GenControl::text("Parts of the repair"), GenControl::list("PictureRows", 7)});
            return form;
        },
        {1000, 640});
}

// Gives null when the window holds no card list. waitForPictureCards turns that into a message, so
// after a successful wait the pointer can be used without another test.
CardListView* firstPictureCardList(QWidget& window) {
    const QList<CardListView*> views = window.findChildren<CardListView*>();
    return views.isEmpty() ? nullptr : views.front();
}

std::string waitForPictureCards(QWidget& window) {
    CardListView* view = firstPictureCardList(window);
    if (!view) return "the window shows no card list";
    // The cards load asynchronously; qWaitFor keeps the event loop running until the count fits or
    // its time is up.
    if (!QTest::qWaitFor([&] { return view->cardModel()->cardCount() == 10; })) return "the cards did not load";
    return "";
}

std::string hoverFifthPictureCard(QWidget& window) {
    if (std::string e = waitForPictureCards(window); !e.empty()) return e;
    CardListView* view = firstPictureCardList(window);
    // Row 4 is the fifth card, as rows count from 0. visualRect answers in viewport coordinates,
    // which is why the mouse is moved on the viewport and not on the view.
    const QRect row = view->visualRect(view->cardModel()->index(4));
    QTest::mouseMove(view->viewport(), QPoint(view->viewport()->width() / 2, row.center().y()));
    if (!QTest::qWaitFor([&] { return view->hoveredRow() == 4; })) return "the fifth card is not under the pointer";
    // Painted at once, so the card's hover look is drawn before the function reports success.
    view->viewport()->repaint();
    return "";
}

}  // namespace

std::vector<ScreenState> listControlStates() {
    return {
        {"list-cards", "a list of parts: card 3 selected, card 5 under the pointer, the + button", openCardList,
         hoverFifthPictureCard},
        {"list-control-in-form", "a form with a list control of its rows (500 px high)", openListInForm,
         waitForPictureCards},
    };
}

}  // namespace neska
