/*
 * Two tests drive the program's real window with key events and then read the result from the
 * store, the PDF and the mail service. The free functions send keys to whatever widget has the
 * focus, and the fixture's helpers build on them: they focus a field, type or press, then poll the
 * page stack until it has the expected depth. Page depth is the main signal, since a form or
 * lookup list adds one page and closing it takes that page away. A helper that returns true often
 * means just that the keys were sent, so the tests wait for the effect themselves. The window
 * exists from logIn on, and the fixture's page helpers need it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "app/main/app_start.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/third_party.h"
#include "app/main/main_page.h"
#include "base/services/network_guard.h"
#include "base/services/secure_storage.h"
#include "base/services/session_service.h"
#include "logic/services/login_service.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/overlay_button.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/list_page_model.h"
#include "support/mail_services.h"
#include "support/must.h"
#include "support/program_start.h"
#include "support/rest_server.h"
#include "support/pdf_readback.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "base/tools/numeric_tools.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/menu/register_menus.h"
#include "screens/ui_gen/register/register_gen_list_form.h"

namespace neska {
namespace shop_day_keys_test {

// Null while no widget has the focus, for instance while a page is being replaced; the callers
// check for it.
QWidget* dayFocused() { return QApplication::focusWidget(); }

// A renderer often passes the focus to an editor inside it, so descendants count too. The equality
// test is needed because isAncestorOf is false for the widget itself. Null on either side gives
// false, which lets the waits call it at any moment.
bool dayInside(QWidget* w, ControlRenderer* r) { return w && r && (w == r || r->isAncestorOf(w)); }

// Without a focused widget the key is dropped silently, so a lost focus shows up later as a wait
// that times out. Events are processed before returning, so handlers queued by the key have run
// when the next statement looks at the window.
void dayPress(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (!dayFocused()) return;
    QTest::keyClick(dayFocused(), key, modifiers);
    QApplication::processEvents();
}

// Tab (or Shift+Tab) until the focus is where wanted; false after many presses.
[[nodiscard]] bool dayTabTo(const std::function<bool(QWidget*)>& wanted, bool back = false) {
    // The check comes before the press, so no Tab is sent when the focus is already right. After
    // 80 presses of about 15 ms each the last position gets one more check below the loop.
    for (int i = 0; i < 80; ++i) {
        if (dayFocused() && wanted(dayFocused())) return true;
        if (!dayFocused()) return false;
        // QWidget takes Tab with Shift as a move backwards, so no separate Backtab key is needed.
        QTest::keyClick(dayFocused(), Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QTest::qWait(15);
    }
    return dayFocused() && wanted(dayFocused());
}

// A day in a shop on a new local-only folder, through the program's own window: log in, a
// customer and an item, an invoice of two rows, then the invoice found in the document list, its
// preview and its PDF.
class ShopDayKeysTest : public ::testing::Test {
protected:
    // Runs once, before the first fixture object is built, because Qt widgets can't be created
    // without a QApplication.
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        test::prepareProgramStart();
        // A fatal assertion in a called function returns from that function alone, so the failure
        // has to be asked for here to stop the set-up.
        if (HasFatalFailure()) return;
        // Takes the place of the system's PDF viewer: the path is recorded and true reports that
        // the file was opened. The lambda holds this, so TearDown must remove it before the
        // fixture goes away.
        UiGenDocPreview::setFileOpener([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
    }
    void TearDown() override {
        // The pages go first, while the session and the registered forms they may use still exist.
        // The zero wait then runs the event loop once, which also carries out deletions posted
        // with deleteLater.
        window.reset();
        QTest::qWait(0);
        UiGenDocPreview::setFileOpener(nullptr);
        LoginService::logout();
        GenListForm::clearRegisteredAll();
    }

    // Dereferences window, which is empty until logIn has shown it.
    PageStack* pages() const { return window->pageStack(); }
    // Null when the page on top is not a form. The waits use that as their "not there yet".
    GenFormPage* formPage() const { return qobject_cast<GenFormPage*>(pages()->currentWidget()); }
    GenListPage* listPage() const { return qobject_cast<GenListPage*>(pages()->currentWidget()); }
    // Null when the top page is no form, has no layout yet or has no control of that name. The
    // tests therefore also use it to ask whether a control is shown at all, as with btnAddRow and
    // btnSaveRow.
    ControlRenderer* field(const std::string& name) const {
        GenFormPage* page = formPage();
        return page && page->layoutWidget() ? page->layoutWidget()->renderer(name) : nullptr;
    }
    static GenListWidget* listOf(GenListPage* page) { return page && page->list() ? page->list()->list() : nullptr; }
    // Gives -1 when there is no list or card view and 0 when the list is empty; waiting for more
    // than 0 covers both.
    static int cardCount(GenListPage* page) {
        GenListWidget* list = listOf(page);
        return list && list->cardView() ? list->cardView()->model()->rowCount() : -1;
    }
    // Reads the table from the route's arguments, so it tells two lists apart where listPage()
    // would accept either. Other kinds of page give an empty string.
    std::string topTable() const {
        const RouteSettings& top = pages()->top()->settings;
        if (const auto* f = std::get_if<GenFormArguments>(&top.arguments)) return f->tableName;
        if (const auto* l = std::get_if<GenListArguments>(&top.arguments)) return l->tableName;
        return {};
    }
    // Waits up to 5 seconds for the top page's actions to finish and returns false if they don't.
    // The tests call it after a pick or an entry, so the next key is not sent while the form is
    // still working on the last one.
    bool idle() const {
        return QTest::qWaitFor([&] { return pages()->topHost() && !pages()->topHost()->actions().busy(); }, 5000);
    }
    // The focus put on a field of the form (as a click would), then the keyboard alone.
    bool focusOn(const std::string& name) const {
        // The renderer is looked up again on every poll because the form may rebuild its controls
        // meanwhile. The focus is set just when it is outside the field, so an inner editor that
        // already has it keeps it.
        return QTest::qWaitFor(
            [&] {
                ControlRenderer* r = field(name);
                if (!r || !r->focusTarget()) return false;
                if (!dayInside(dayFocused(), r)) r->focusTarget()->setFocus(Qt::TabFocusReason);
                return dayInside(dayFocused(), r);
            },
            5000);
    }
    bool typeInto(const std::string& name, const QString& text) const {
        if (!focusOn(name)) return false;
        // Ctrl+A selects what the field holds, so the typed text replaces it instead of being
        // added to it. The closing Tab leaves the field as a user would. Whether the form accepted
        // the value is not checked here.
        QTest::keyClick(dayFocused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dayFocused(), text);
        dayPress(Qt::Key_Tab);
        return true;
    }
    // True means that Space was sent to the button; the caller waits for what the button does.
    bool pressButton(const std::string& name) const {
        if (!focusOn(name)) return false;
        dayPress(Qt::Key_Space);
        return true;
    }
    // A list on top: Down to the first card that is wanted, Enter.
    bool chooseCard(GenListPage* list, const std::function<bool(const GenCard&)>& wanted) const {
        if (!QTest::qWaitFor([&] { return cardCount(list) > 0; }, 5000)) return false;
        CardListView* cards = listOf(list)->cardView();
        cards->setFocus(Qt::TabFocusReason);
        // Starting at row 0 keeps the view's current card in step with the loop's row. If the
        // third card is wanted, the loop sends two Downs and then Enter. If none matches, it walks
        // to the end and returns false without pressing Enter.
        cards->setCurrentIndex(cards->model()->index(0, 0));
        for (int row = 0; row < cards->cardModel()->cardCount(); ++row) {
            if (wanted(*cards->cardModel()->cardAt(row))) {
                dayPress(Qt::Key_Return);
                return true;
            }
            dayPress(Qt::Key_Down);
        }
        return false;
    }
    // Enter on a lookup of the form opens its list; the card is chosen with Down and Enter.
    bool pick(const std::string& name, std::int64_t id) const {
        if (!focusOn(name)) return false;
        // The depth before the lookup is the reference: from a form at depth 5 the list must bring
        // 6, and the choice must bring 5 again. The result proves that the list has closed, not
        // that the field took the value.
        const std::size_t before = pages()->size();
        dayPress(Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return pages()->size() == before + 1 && listPage(); }, 5000)) return false;
        if (!chooseCard(listPage(), [id](const GenCard& c) { return c.objectId == id; })) return false;
        return QTest::qWaitFor([&] { return pages()->size() == before; }, 5000);
    }
    // A true result doesn't mean that the list is built, so callers go on to wait for
    // listOf(listPage()) or the add button.
    bool openList(const std::string& tableName) const {
        GenListArguments args;
        args.tableName = tableName;
        return pages()->pushNamed("/gen_list", args);
    }
    // "+" of the list on top, by Tab from its cards, then Space.
    bool plus() const {
        GenListWidget* list = listOf(listPage());
        if (!list || !list->addButton()) return false;
        // Space reaches whatever has the focus, so the method waits until the button really has
        // it. Success needs both one page more and a form as the current page.
        list->addButton()->setFocus(Qt::TabFocusReason);
        if (!QTest::qWaitFor([&] { return list->addButton()->hasFocus(); }, 2000)) return false;
        const std::size_t before = pages()->size();
        dayPress(Qt::Key_Space);
        return QTest::qWaitFor([&] { return pages()->size() == before + 1 && formPage(); }, 5000);
    }

    // A new local-only folder opened in the program's window, logged in by the keyboard, on the
    // dashboard.
    void logIn(const char* dbName) {
        // Folder, window and login depend on each other in this order. The check after each call
        // keeps a failed step from running the next one, and the method returns void because the
        // ASSERT macros require it.
        test::chooseLocalOnlyFolder(dbName, "SH");
        if (HasFatalFailure()) return;
        test::showProgramWindow(window);
        if (HasFatalFailure()) return;
        test::logInByKeys(*window, "first-Secret-1");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SessionService::user().has_value());
    }

    // A customer made by "+", its code and name, Save.
    std::optional<ThirdParty> addCustomer() {
        // Any failing step ends in nullopt, and the calling test then prints the last error of the
        // Customer form.
        if (!openList("Customer") || !QTest::qWaitFor([&] { return listOf(listPage()) != nullptr; }, 5000))
            return std::nullopt;
        // Taken with the list on top, so coming back to this depth after Save means that the form
        // has closed. A form that refuses to save stays open and the wait runs out.
        const std::size_t list = pages()->size();
        if (!plus() || !typeInto("thirdPartyCode", "dupont") || !typeInto("companyName", "Garage Dupont") ||
            !pressButton("btnSave") || !QTest::qWaitFor([&] { return pages()->size() == list; }, 5000))
            return std::nullopt;
        // The code was typed in lower case and is looked up in capitals, so this also relies on
        // the form storing it as DUPONT.
        return test::must(ThirdPartyLDAO::getByThirdPartyCode("DUPONT"));
    }

    // Declared first, so it is built before the window and destroyed after it.
    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
    // Filled by the recording opener, one path for each PDF it is asked to open. The first entry
    // stays the reference path for the pop-up and the clipboard later on.
    std::vector<std::string> opened;
};

// Follows one invoice the whole way: entry, storage, preview, PDF, the fallback when no viewer
// opens, and the mail. Each stage uses records or paths of the one before, which is why it is a
// single long test.
TEST_F(ShopDayKeysTest, ACustomerAnItemAnInvoiceItsPreviewAndItsPdfByTheKeyboard) {
    logIn("shop");
    if (HasFatalFailure()) return;

    // A customer: "+", its code and name, Save.
    ASSERT_TRUE(openList("Customer"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listOf(listPage()) != nullptr; }, 5000));
    ASSERT_TRUE(plus());
    ASSERT_TRUE(typeInto("thirdPartyCode", "dupont"));
    ASSERT_TRUE(typeInto("companyName", "Garage Dupont"));
    ASSERT_TRUE(typeInto("Email", "dupont@client.test"));
    ASSERT_TRUE(pressButton("btnSave"));
    // Two pages are the dashboard and the Customer list, so the form has closed. The form's last
    // error is printed otherwise.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 2u; }, 5000))
        << GenListForm::getRegistered("Customer")->lastError;
    const std::optional<ThirdParty> customer = test::must(ThirdPartyLDAO::getByThirdPartyCode("DUPONT"));
    ASSERT_TRUE(customer);

    // An item: "+", its code, name and price, Save.
    ASSERT_TRUE(openList(GenListForms::item));
    // The Customer list is still on the stack below, and it would satisfy a plain test for a list
    // page; comparing the table makes sure that the item list is meant.
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == GenListForms::item && listOf(listPage()); }, 5000));
    ASSERT_TRUE(plus());
    ASSERT_TRUE(typeInto("@itemId", "oil"));
    ASSERT_TRUE(typeInto("@names[0", "Engine oil"));
    ASSERT_TRUE(typeInto("€salePrice", "12.5"));
    ASSERT_TRUE(pressButton("btnSave"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == GenListForms::item && listPage(); }, 5000))
        << GenListForm::getRegistered(GenListForms::item)->lastError;
    const std::optional<Item> oil = test::must(ItemLDAO::getByItemId("OIL"));
    ASSERT_TRUE(oil);

    // The invoice: the journal a new folder starts with (the journal list that the header's
    // journal opens lists no journal yet, so it is set as the last one chosen), "+", the
    // customer, two rows.
    auto docScreen = std::dynamic_pointer_cast<UiGenDoc>(GenListForm::getRegistered(GenListForms::doc));
    ASSERT_TRUE(docScreen);
    docScreen->journalId = "INV";
    ASSERT_TRUE(openList(GenListForms::doc));
    GenListPage* docs = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The pointer is kept on purpose: comparing listPage() with docs later shows that this
        // very page is back on top, not another list at the same depth.
        docs = listPage();
        return listOf(docs) && listOf(docs)->addButton();
    }, 5000));
    const std::size_t listPages = pages()->size();
    ASSERT_TRUE(idle());
    ASSERT_TRUE(plus()) << pages()->size() << " pages, top " << topTable();
    // A new invoice opens with its first row already in edit, so the item field is there without
    // pressing btnAddRow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field("rowItem_id") != nullptr; }, 5000));
    ASSERT_TRUE(pick("thirdParty_id", customer->id));
    ASSERT_TRUE(idle());
    ASSERT_TRUE(pick("rowItem_id", oil->id));
    ASSERT_TRUE(idle());
    ASSERT_TRUE(typeInto("rowQty", "2"));
    ASSERT_TRUE(idle());
    ASSERT_TRUE(pressButton("btnSaveRow"));
    // The row editor has closed when btnAddRow is shown and btnSaveRow is gone. Testing both
    // avoids acting on a form that is halfway between the two states.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field("btnAddRow") && !field("btnSaveRow"); }, 5000));
    ASSERT_TRUE(pressButton("btnAddRow"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field("btnSaveRow") != nullptr; }, 5000));
    // The same item again: the count of two rows checked below also shows that equal items stay
    // separate rows.
    ASSERT_TRUE(pick("rowItem_id", oil->id));
    ASSERT_TRUE(idle());
    ASSERT_TRUE(typeInto("rowQty", "1.5"));
    ASSERT_TRUE(idle());
    ASSERT_TRUE(pressButton("btnSaveRow"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field("btnAddRow") && !field("btnSaveRow"); }, 5000));
    ASSERT_TRUE(pressButton("btnSave"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listPages && listPage() == docs; }, 5000));

    // Found in the list: its card chosen, the preview shows it.
    std::optional<Doc> invoice;
    const std::string journalId = docScreen->journalId;
    // The form may close before the invoice can be read, so a failed or empty result is simply
    // tried again until the time is up. Number 1 is the first invoice of this journal in a new
    // folder.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        Result<std::optional<Doc>> first = DocLDAO::getByJournalIdNumberSync(journalId, 1);
        if (first.ok() && first.value()) invoice = first.value();
        return invoice.has_value();
    }, 5000));
    EXPECT_EQ(invoice->thirdPartyId, customer->thirdPartyId);
    ASSERT_EQ(test::must(DocRowLDAO::getListOfDocSync(*invoice)).size(), 2u);
    ASSERT_TRUE(chooseCard(docs, [&](const GenCard& c) { return c.objectId == invoice->id; }));
    ControlRenderer* output = nullptr;
    // The button alone could belong to a preview drawn for another selection, so the model's
    // selected id must match as well.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        output = docs->preview() ? docs->preview()->layoutWidget()->renderer("btnOutput") : nullptr;
        return output && docs->model()->selectedId() == invoice->id;
    }, 5000));

    // Output: Space opens it, Tab to the PDF icon, Space.
    // The preview may be drawn again meanwhile: its button is looked up at each step.
    auto outputButton = [&]() -> OverlayButton* {
        ControlRenderer* r = docs->preview() ? docs->preview()->layoutWidget()->renderer("btnOutput") : nullptr;
        return r ? r->findChild<OverlayButton*>() : nullptr;
    };
    // Once the announcements of the save have refreshed the list and its preview, the preview
    // stays as drawn (the focus coming back to the cards must not draw it again and again).
    OverlayButton* seen = nullptr;
    // Counts polls in a row that found the same button. The first sight of a button resets the
    // count to 0, so five equal polls after it are needed, about 300 ms in all; a redraw starts
    // again. The limit of 100 polls is about 5 seconds. The pointer seen is compared and never
    // dereferenced.
    int still = 0;
    for (int waited = 0; still < 5 && waited < 100; ++waited) {
        QTest::qWait(50);
        still = outputButton() == seen ? still + 1 : 0;
        seen = outputButton();
    }
    ASSERT_EQ(still, 5) << "the preview is drawn again and again";
    // The focus is set again on each poll, because a redraw replaces the button and loses it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        OverlayButton* b = outputButton();
        if (b && !b->hasFocus()) b->setFocus(Qt::TabFocusReason);
        return b && b->hasFocus();
    }, 3000));
    dayPress(Qt::Key_Space);
    // A QPointer turns null when the icon is deleted, so the Tab search below compares with
    // nothing instead of a stale address.
    QPointer<HoverIconButton> pdfIcon;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        OverlayButton* b = outputButton();
        if (!b || !b->isExpanded()) return false;
        // Ends the opening animation at once, so the icons are taken from the fully opened button.
        b->finishAnimation();
        if (b->iconButtons().empty()) return false;
        // The PDF icon is found by its place: it is the first, and the e-mail icon used later is
        // the second. A change in their order would make the test press the wrong one.
        pdfIcon = b->iconButtons().front();
        return true;
    }, 3000));
    ASSERT_TRUE(dayTabTo([&](QWidget* w) { return pdfIcon && w == pdfIcon.data(); }));
    dayPress(Qt::Key_Space);
    // Making the PDF gets 20 seconds, far more than the steps that just move through the window.
    // The size check after it shows that one Space opened one file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 20000));
    ASSERT_EQ(opened.size(), 1u);

    // The PDF read back: the customer, the rows and the total.
    const std::string text = test::commandOutput("pdftotext -layout '" + opened.front() + "' -");
    EXPECT_NE(text.find("Garage Dupont"), std::string::npos) << text;
    EXPECT_NE(text.find("Engine oil"), std::string::npos) << text;
    // Read again from the store, so the PDF is compared with the total that was saved and the test
    // does no price or VAT arithmetic of its own.
    const Doc stored = *test::must(DocLDAO::getSync(invoice->id));
    EXPECT_NE(text.find(NumericTools::formatFixed(stored.amountToPay, 2)), std::string::npos)
        << stored.amountToPay << "\n" << text;

    // Where nothing opens it, the window says where the PDF was written and copies the path.
    // Output again, Tab to the PDF icon, Space.
    UiGenDocPreview::setFileOpener([](const std::string&) { return false; });
    ASSERT_TRUE(QTest::qWaitFor([&] {
        OverlayButton* b = outputButton();
        if (b && !b->hasFocus()) b->setFocus(Qt::TabFocusReason);
        return b && b->hasFocus();
    }, 3000));
    // The button may still be open from the first output. Space is sent just when it is closed, so
    // an open menu is left as it is.
    if (!outputButton()->isExpanded()) dayPress(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        OverlayButton* b = outputButton();
        if (!b || !b->isExpanded()) return false;
        b->finishAnimation();
        if (b->iconButtons().empty()) return false;
        pdfIcon = b->iconButtons().front();
        return true;
    }, 3000));
    ASSERT_TRUE(dayTabTo([&](QWidget* w) { return pdfIcon && w == pdfIcon.data(); }));
    dayPress(Qt::Key_Space);
    QWidget* written = nullptr;
    // The pop-up is caught by polling, with the assignment inside the condition so that the widget
    // found is the one used below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (written = QApplication::activeModalWidget()) != nullptr; }, 20000));
    QLabel* message = written->findChild<QLabel*>("popupMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_NE(message->text().toStdString().find(opened.front()), std::string::npos) << message->text().toStdString();
    Button* copy = nullptr;
    // The button is found by its visible label, so a changed or translated text leaves copy null
    // and stops the test at the next assertion.
    for (Button* b : written->findChildren<Button*>())
        if (b->options().label == "Copy the path") copy = b;
    ASSERT_NE(copy, nullptr);
    copy->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return copy->hasFocus(); }, 2000));
    dayPress(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), opened.front());
    // The window a window manager gives back the focus to, once the pop-up has gone.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(idle());
    UiGenDocPreview::setFileOpener([this](const std::string& path) {
        opened.push_back(path);
        return true;
    });

    // Mailed: a local-only folder sends through the services the server names. Output again,
    // Tab to the e-mail icon, Space; the service gets the PDF whole.
    test::RestServer rest;
    // The second value is the folder name given to logIn at the start of the test; the two must
    // stay equal.
    rest.setExpectedAccess("local", "shop");
    test::EmailProviderRoute providers(rest);
    test::MailServiceServers services;
    rest.start();
    // The list of providers has a single entry, so the mail has one service to go to and its posts
    // can be counted.
    providers.answer(200, test::MailServiceServers::Json::array({services.mailgunEntry()}).dump());
    // The session gets the address of this server here for the first time in the test; the entry,
    // the preview and the PDF before it didn't use it.
    SessionService::setBaseUrl(rest.baseUrl());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        OverlayButton* b = outputButton();
        if (b && !b->hasFocus()) b->setFocus(Qt::TabFocusReason);
        return b && b->hasFocus();
    }, 3000));
    if (!outputButton()->isExpanded()) dayPress(Qt::Key_Space);
    QPointer<HoverIconButton> mailIcon;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        OverlayButton* b = outputButton();
        if (!b || !b->isExpanded()) return false;
        b->finishAnimation();
        // Two icons must exist before the second one is taken by its index.
        if (b->iconButtons().size() < 2) return false;
        mailIcon = b->iconButtons()[1];
        return true;
    }, 3000));
    ASSERT_TRUE(dayTabTo([&](QWidget* w) { return mailIcon && w == mailIcon.data(); }));
    {
        // What of the sending calls a server (the provider list, the post) runs in a background
        // job: on the window thread the guard stops the test with the call's name.
        struct GuardOn {
            GuardOn() { NetworkGuard::setFailOnWindowThreadForTest(true); }
            ~GuardOn() { NetworkGuard::setFailOnWindowThreadForTest(false); }
        } guard;
        dayPress(Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !services.mailgunPosts().empty(); }, 20000));
        ASSERT_TRUE(idle());
    }
    const auto posts = services.mailgunPosts();
    ASSERT_EQ(posts.size(), 1u);
    const std::string pdfPath = test::must(DocLDAO::getFileNamePdf(stored));
    std::ifstream pdfFile(pdfPath, std::ios::binary);
    // Reads the file in one go. The extra parentheses keep the compiler from taking the line for a
    // function declaration. A file that can't be opened gives an empty string, which the size
    // check below catches before two empty contents could pass as equal.
    const std::string pdfBytes((std::istreambuf_iterator<char>(pdfFile)), std::istreambuf_iterator<char>());
    ASSERT_EQ(posts[0].files.size(), 1u);
    EXPECT_EQ(posts[0].files[0].fileName, std::filesystem::path(pdfPath).filename().string());
    EXPECT_GT(pdfBytes.size(), 1000u);
    // Compared inside EXPECT_TRUE so that a mismatch prints the two sizes and not the whole binary
    // content.
    EXPECT_TRUE(posts[0].files[0].bytes == pdfBytes) << posts[0].files[0].bytes.size() << " of " << pdfBytes.size();
    std::string to, from;
    // A field that is missing leaves its string empty and fails the check after the loop. The
    // recipient must be the address typed into the customer's form at the start.
    for (const auto& [name, value] : posts[0].fields) {
        if (name == "to") to = value;
        if (name == "from") from = value;
    }
    EXPECT_EQ(to, "dupont@client.test");
    // The sender is of the service's own domain.
    EXPECT_EQ(from, "invoice@mg.acme.test");
}

// Covers what the first test leaves out: lookups on the item form and the journal chosen through
// the list's header, where the first test sets it by hand.
TEST_F(ShopDayKeysTest, AnItemWithItsUnitAndVatCodeAndAnInvoiceInTheJournalChosenInTheHeader) {
    logIn("counter");
    if (HasFatalFailure()) return;

    // An item in the short editor: its unit and its VAT code chosen in their lists.
    ASSERT_TRUE(openList(GenListForms::item));
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == GenListForms::item && listOf(listPage()); }, 5000));
    ASSERT_TRUE(plus());
    ASSERT_TRUE(typeInto("@itemId", "oil"));
    ASSERT_TRUE(typeInto("@names[0", "Engine oil"));
    ASSERT_TRUE(typeInto("€salePrice", "12.5"));
    // The unit and VAT code are read from the store first because pick() finds a card by its
    // record id, not by its text.
    const std::optional<LookupCode> litre = test::must(LookupCodeLDAO("UNIT").getByCode("L"));
    ASSERT_TRUE(litre);
    ASSERT_TRUE(pick("@unit", litre->id));
    ASSERT_TRUE(idle());
    const std::optional<LookupCode> six = test::must(LookupCodeLDAO("VAT").getByCode("6"));
    ASSERT_TRUE(six);
    ASSERT_TRUE(pick("@saleVatCodeNational", six->id));
    ASSERT_TRUE(idle());
    ASSERT_TRUE(pressButton("btnSave"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == GenListForms::item && listPage(); }, 5000))
        << GenListForm::getRegistered(GenListForms::item)->lastError;
    const std::optional<Item> oil = test::must(ItemLDAO::getByItemId("OIL"));
    ASSERT_TRUE(oil);
    // The item keeps the codes themselves, "L" and "6", although the cards were chosen by id.
    EXPECT_EQ(oil->unit, "L");
    EXPECT_EQ(oil->saleVatCodeNational, "6");

    const std::optional<ThirdParty> customer = addCustomer();
    ASSERT_TRUE(customer) << GenListForm::getRegistered("Customer")->lastError;

    // The document list: the journal in the header by Enter, Down, Enter.
    ASSERT_TRUE(openList(GenListForms::doc));
    GenListPage* docs = nullptr;
    ControlRenderer* journal = nullptr;
    // Header, focus target and add button can appear at different moments, so all are awaited
    // together before the depth is noted.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        docs = listPage();
        GenListWidget* list = listOf(docs);
        journal = list && list->header() ? list->header()->renderer("@journalId") : nullptr;
        return journal && journal->focusTarget() && list->addButton();
    }, 5000));
    ASSERT_TRUE(idle());
    const std::size_t listPages = pages()->size();
    journal->focusTarget()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dayInside(dayFocused(), journal); }, 2000));
    dayPress(Qt::Key_Return);
    // Waiting for at least one card matters: Down on a list without cards would have nothing to
    // move to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listPages + 1 && listPage() && cardCount(listPage()) > 0; },
                                5000))
        << topTable();
    EXPECT_EQ(topTable(), GenListForms::journal);
    // Unlike chooseCard(), this sets no current card first, so it also tests that the keys work
    // from the focus the list opens with.
    dayPress(Qt::Key_Down);
    dayPress(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listPages && listPage() == docs; }, 5000));
    auto docScreen = std::dynamic_pointer_cast<UiGenDoc>(GenListForm::getRegistered(GenListForms::doc));
    ASSERT_TRUE(docScreen);
    // The choice has to reach the registered form, which is where the first test writes the
    // journal directly.
    ASSERT_TRUE(QTest::qWaitFor([&] { return docScreen->journalId == "INV"; }, 5000)) << docScreen->journalId;

    // "+", the customer and the item picked, Save.
    ASSERT_TRUE(idle());
    ASSERT_TRUE(plus()) << pages()->size() << " pages, top " << topTable();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field("rowItem_id") != nullptr; }, 5000));
    ASSERT_TRUE(pick("thirdParty_id", customer->id));
    ASSERT_TRUE(idle());
    ASSERT_TRUE(pick("rowItem_id", oil->id));
    ASSERT_TRUE(idle());
    // The quantity is left as the form proposes it; this test is about the codes and the journal.
    ASSERT_TRUE(pressButton("btnSaveRow"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field("btnAddRow") && !field("btnSaveRow"); }, 5000));
    ASSERT_TRUE(pressButton("btnSave"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listPages && listPage() == docs; }, 5000));

    std::optional<Doc> invoice;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        Result<std::optional<Doc>> first = DocLDAO::getByJournalIdNumberSync("INV", 1);
        if (first.ok() && first.value()) invoice = first.value();
        return invoice.has_value();
    }, 5000));
    EXPECT_EQ(invoice->thirdPartyId, customer->thirdPartyId);
    const std::vector<DocRow> rows = test::must(DocRowLDAO::getListOfDocSync(*invoice));
    ASSERT_EQ(rows.size(), 1u);
    // The row must carry the item's code and the VAT code "6" chosen on the item, which shows that
    // picking the item brought its VAT code along.
    EXPECT_EQ(rows.front().itemId, "OIL");
    EXPECT_EQ(rows.front().vatCode, "6");
}

}  // namespace shop_day_keys_test
}  // namespace neska
