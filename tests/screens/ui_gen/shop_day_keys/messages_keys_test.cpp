/*
 * Drives the program's window by keyboard on a fresh folder and checks what the user, or the
 * terminal, gets to see. The fixture brings each test to a logged-in window; the tests then type
 * through helpers that first move the keyboard focus to a named field of the top form. Results are
 * read from three places: the pop-up's labels, the field's own error mark, and the store, which
 * tells whether a save really took place. Saves and checks may finish after the key press, so
 * steps wait with a time limit instead of reading at once.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "app/main/main_page.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "logic/services/login_service.h"
#include "logic/services/settings/settings.h"
#include "model/om_api/item.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/must.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_field.h"

namespace neska {
namespace messages_keys_test {

QWidget* msgFocused() { return QApplication::focusWidget(); }

// With no focused widget the key is dropped silently, so callers secure the focus first. Pending
// events run before returning, so a focus change caused by the key has happened by the next step.
void msgPress(Qt::Key key) {
    if (!msgFocused()) return;
    QTest::keyClick(msgFocused(), key);
    QApplication::processEvents();
}

// A widget counts as inside itself; null on either side gives false.
bool msgInside(QWidget* w, QWidget* r) { return w && r && (w == r || r->isAncestorOf(w)); }

// What stderr receives between start and finish: the terminal of a user who started the program.
class TerminalCapture {
public:
    TerminalCapture() {
        // Text buffered earlier must reach the real stderr, not the capture file.
        std::fflush(stderr);
        saved_ = ::dup(2);
        file_ = std::tmpfile();
        // Without a temporary file stderr stays where it was, and finish() returns an empty text.
        if (file_) ::dup2(::fileno(file_), 2);
    }
    // Restores stderr even when a failed ASSERT leaves the test before finish() is called.
    ~TerminalCapture() { finish(); }
    std::string finish() {
        // A negative descriptor means already finished: a second call, such as the destructor's,
        // returns the same text and touches nothing.
        if (saved_ < 0) return text_;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
        if (!file_) return text_;
        // Duplicated descriptors share one file position, which the captured writes left at the
        // end; reading has to start from the beginning.
        std::rewind(file_);
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text_.append(buffer, n);
        std::fclose(file_);
        file_ = nullptr;
        return text_;
    }

private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
    std::string text_;
};

// The messages a new user meets on a new local-only folder, through the program's window.
class MessagesKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        test::prepareProgramStart();
        // A failed ASSERT inside a helper returns from that helper alone, so the caller has to
        // stop itself.
        if (HasFatalFailure()) return;
        test::chooseLocalOnlyFolder("messages", "ME");
        if (HasFatalFailure()) return;
        test::showProgramWindow(window);
        if (HasFatalFailure()) return;
        test::logInByKeys(*window, "first-Secret-1");
    }
    // The window goes first, and its pending events and deferred deletions run, before the session
    // and the registered forms it may use are taken away.
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        LoginService::logout();
        GenListForm::clearRegisteredAll();
    }

    PageStack* pages() const { return window->pageStack(); }
    ControlRenderer* field(const std::string& name) const { return test::topFormField(pages(), name); }
    // Looks the field up again on each try, so a form redrawn meanwhile does not leave a stale
    // pointer. Focus is set only when it is not already within the field; false after five seconds
    // without success.
    bool focusOn(const std::string& name) const {
        return QTest::qWaitFor(
            [&] {
                ControlRenderer* r = field(name);
                if (!r || !r->focusTarget()) return false;
                if (!msgInside(msgFocused(), r)) r->focusTarget()->setFocus(Qt::TabFocusReason);
                return msgInside(msgFocused(), r);
            },
            5000);
    }
    // Ctrl+A selects the old content, so the typed text replaces it. Pass thenTab as false to keep
    // the focus in the field, for instance to press Return there.
    bool typeInto(const std::string& name, const QString& text, bool thenTab = true) const {
        if (!focusOn(name)) return false;
        QTest::keyClick(msgFocused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(msgFocused(), text);
        if (thenTab) msgPress(Qt::Key_Tab);
        return true;
    }
    bool pressButton(const std::string& name) const {
        if (!focusOn(name)) return false;
        msgPress(Qt::Key_Space);
        return true;
    }
    bool openForm(const std::string& tableName, std::int64_t objectId) const {
        GenFormArguments args;
        args.objectId = objectId;
        args.tableName = tableName;
        args.title = tableName;
        args.hasTitleBar = true;
        return pages()->pushNamed("/gen_form", args);
    }
    // The text of the pop-up that opens, which Return then closes; "(none)" when none opened.
    std::string messageShown() const {
        QWidget* message = nullptr;
        if (!QTest::qWaitFor([&] { return (message = QApplication::activeModalWidget()) != nullptr; }, 10000))
            return "(none)";
        std::string shown;
        // All labels are joined, one per line, so callers search for a part of the text rather
        // than compare the whole.
        for (QLabel* label : message->findChildren<QLabel*>()) shown += label->text().toStdString() + "\n";
        QTest::keyClick(msgFocused() ? msgFocused() : message, Qt::Key_Return);
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000))
            shown += "(still open)";
        // The window a window manager gives back the focus to, once the pop-up has gone.
        QApplication::setActiveWindow(window.get());
        return shown;
    }

    // Declared before the window, hence built before it and destroyed after it.
    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
};

TEST_F(MessagesKeysTest, ALoginRefusalIsShownAfterEnterInThePasswordAndAfterSignIn) {
    if (HasFatalFailure()) return;
    // Signed out, a user the folder does not know: the login makes no account for it.
    window.reset();
    QTest::qWait(0);
    LoginService::logout();
    test::prepareProgramStart();
    test::showProgramWindow(window);
    if (HasFatalFailure()) return;
    // An ASSERT in a lambda ends just the lambda; the loop checks for a fatal failure after
    // calling it.
    const std::function<void()> ways[] = {
        [&] { msgPress(Qt::Key_Return); },  // Enter in the password field
        [&] { ASSERT_TRUE(pressButton("login_button")); },
    };
    // The second pass starts on the same login form, still holding the first pass's input, which
    // typeInto replaces.
    for (const auto& way : ways) {
        ASSERT_TRUE(typeInto("userName", "NOBODY"))
            << test::topTableOf(pages()) << " focus "
            << (msgFocused() ? msgFocused()->metaObject()->className() : "none") << " modal "
            << (QApplication::activeModalWidget() != nullptr) << " field " << (field("userName") != nullptr);
        ASSERT_TRUE(typeInto("password", "some-Secret-2", false));
        way();
        if (HasFatalFailure()) return;
        const std::string shown = messageShown();
        EXPECT_NE(shown.find("User is not defined"), std::string::npos) << shown;
        EXPECT_EQ(test::topTableOf(pages()), "Login");
        EXPECT_FALSE(SessionService::user().has_value());
    }
}

TEST_F(MessagesKeysTest, ARefusedVatNumberIsNamedAndItsFieldStaysMarkedWhileWrong) {
    if (HasFatalFailure()) return;
    ASSERT_EQ(Settings::save("COMPANY_COUNTRY", DynValue(std::string("BE"))), "");
    ASSERT_TRUE(openForm("Customer", 0));
    ASSERT_TRUE(typeInto("thirdPartyCode", "acme"));
    ASSERT_TRUE(typeInto("companyName", "Acme"));
    // A Belgian number whose check digits are wrong (49 would be right).
    ASSERT_TRUE(typeInto("vatNumber", "0123456788"));
    auto* vat = qobject_cast<TextFieldRenderer*>(field("vatNumber"));
    ASSERT_NE(vat, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vat->check().hasError; }, 5000)) << vat->labelShown();

    ASSERT_TRUE(pressButton("btnSave"));
    const std::string shown = messageShown();
    EXPECT_NE(shown.find("VAT number: is not valid"), std::string::npos) << shown;
    // The refused save must have stored nothing.
    EXPECT_FALSE(test::must(ThirdPartyLDAO::getByThirdPartyCode("ACME")).has_value());
    // Closed, the message leaves the field marked while its value is still wrong.
    QTest::qWait(200);
    vat = qobject_cast<TextFieldRenderer*>(field("vatNumber"));
    ASSERT_NE(vat, nullptr);
    EXPECT_TRUE(vat->check().hasError) << vat->labelShown();
    EXPECT_NE(vat->labelShown().find("is not valid"), std::string::npos) << vat->labelShown();
    EXPECT_TRUE(vat->check().labelRed);

    // Mended, the mark goes and the save goes through.
    ASSERT_TRUE(typeInto("vatNumber", "0123456749"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vat->check().hasError; }, 5000)) << vat->labelShown();
    // Taken before the press: a successful save closes the form, which shows as a smaller page
    // stack.
    const std::size_t depth = pages()->size();
    ASSERT_TRUE(pressButton("btnSave"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() < depth; }, 5000))
        << GenListForm::getRegistered("Customer")->lastError;
    EXPECT_TRUE(test::must(ThirdPartyLDAO::getByThirdPartyCode("ACME")).has_value());
}

TEST_F(MessagesKeysTest, AnItemSaveWritesNoDebugLineOnTheTerminal) {
    if (HasFatalFailure()) return;
    Item made = test::must(ItemLDAO::create());
    made.itemId = "LAMP";
    made.names = {"Lamp"};
    ASSERT_EQ(ItemLDAO::justSaveSync(made), "");
    // Read back from the store, because the form is opened by the stored record's id.
    const Item item = test::must(ItemLDAO::getByItemIdSync("LAMP")).value();
    ASSERT_TRUE(openForm(GenListForms::item, item.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field("@names[0") != nullptr; }, 5000));

    // Starts once the form is open, so only output from typing and saving is captured.
    TerminalCapture terminal;
    ASSERT_TRUE(typeInto("@names[0", "Desk lamp"));
    const std::size_t depth = pages()->size();
    ASSERT_TRUE(pressButton("btnSave"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() < depth; }, 5000))
        << GenListForm::getRegistered(GenListForms::item)->lastError;
    const std::string shown = terminal.finish();
    // Proves the save happened; without it, a silent terminal would say nothing about saving.
    EXPECT_EQ(test::must(ItemLDAO::getByItemIdSync("LAMP")).value().names.front(), "Desk lamp");
    EXPECT_EQ(shown.find(">>>"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("genFormSave"), std::string::npos) << shown;
}

}  // namespace messages_keys_test
}  // namespace neska
