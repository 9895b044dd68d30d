/*
 * Walks the real main window by keyboard through one job: set up a cloud folder, set the invoice
 * mail text, find an invoice, open its mail editor and send it with the PDF. Two local servers
 * stand at the ends: the REST server feeds the login and first import, and the SMTP server keeps
 * what was mailed for the last checks. SetUp must seed and start the REST server before the window
 * exists, and TearDown must drop the window and end background work before stopping it. The steps
 * of the test build on each other, since the stored settings, the invoice and the page stack depth
 * carry over from one to the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main/main_page.h"
#include "base/services/background_worker.h"
#include "base/services/cache_service.h"
#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "base/services/timer_host.h"
#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/email/email_sender.h"
#include "logic/services/login_service.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_email.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/sync_service_import.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "model/om_api/user.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_email.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_send_invoice_email.h"
#include "screens/ui_gen/shop_day_keys/settings_keys.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/user_password.h"
#include "support/program_start.h"
#include "support/rest_server.h"
#include "support/smtp_server.h"
#include "support/temp_dir.h"
#include "support/test_ca.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"
#include "ui/simple_form_generator/gen/ui/shared/overlay_button.h"
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"

namespace neska {
namespace invoice_mail_keys_test {

namespace keys = test::settings_keys;

// Every table the first import of a folder reads from its server.
const char* const kServerTables[] = {
    "codes", "incodes", "anacode", "anastru", "field",   "table",  "status",     "jnl",    "user",
    "ugroup", "rights", "dochead", "docdet",  "docpay",  "pay",    "fidel",      "color",  "colrange",
    "discount", "histtype", "category", "agentpos", "art", "price", "artpart",   "stkmin", "barcode",
    "lotser", "stk",    "cust",    "pers",    "hist",    "histfolder", "attach"};

// Two logins are in play: the API account, which the REST server checks and answers with the
// folder list, and the folder's own user, seeded in its user table. The setup helper receives both
// pairs, so they have to match what SetUp gives the server.
constexpr const char* kApiUser = "anna";
constexpr const char* kApiPassword = "api-Secret-77";
constexpr const char* kUser = "ANNA";
constexpr const char* kPassword = "user-Secret-55";
constexpr const char* kToken = "tok-acme-0123456789";
constexpr const char* kSmtpPassword = "Sm7p-Pa55";
constexpr const char* kCustomerMail = "dupont@client.test";

// A cloud folder set up as a new user sets it up, its server the local test server; the mail
// goes out through the SMTP test server (the account stored as the e-mail page stores it).
class InvoiceMailKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    // Everything the server must answer is put in place before it starts, and the process-wide
    // hooks are set last. Each hook set here is undone in TearDown, because they are static and
    // would otherwise reach the next test in the same program.
    void SetUp() override {
        test::prepareProgramStart();
        // A failed ASSERT inside a helper only leaves that helper, so each caller has to look for
        // the failure itself and return. The same check follows the helpers throughout the test.
        if (HasFatalFailure()) return;
        CloudDbAccess folder;
        folder.dbType = "sql-server";
        folder.dbName = "acme";
        folder.dbToken = kToken;
        folder.prefixId = "AC";
        // The login answer is a JSON array; the brackets make a list of the one folder.
        rest.setLoginAccount(kApiUser, kApiPassword, "[" + folder.toJsonText() + "]");
        // The token and the database name repeat those of the folder above; a change to one side
        // needs the same change on the other.
        rest.setExpectedAccess(kToken, "acme");
        for (const char* table : kServerTables) rest.addTable(table);
        User user;
        user.sysUId = "SYS11";
        user.userId = kUser;
        // The hash is made from the user id together with the password, so it fits only this pair.
        user.passwordHash = UserPassword::encryptUserPassword(kUser, kPassword);
        rest.seed("user", {test::RestServer::Json::parse(user.toJsonText())});
        Journal sales;
        sales.sysUId = "SYS-JNL-FAC";
        // The invoice and its row use this same journal id and type; they have to stay equal.
        sales.journalId = "FAC";
        sales.type = "CI";
        sales.name = "Sales";
        sales.names = {"Sales"};
        rest.seed("jnl", {test::RestServer::Json::parse(sales.toJsonText())});
        rest.start();
        // The earlier address is kept so that TearDown can put it back. The server is asked for
        // its own address only after its start.
        baseUrl = SessionService::baseUrl();
        SessionService::setBaseUrl(rest.baseUrl());
        TimerHost::install(std::make_shared<QtTimerHost>());
        // The SMTP test server is built on this same authority, so the mail code has to trust it
        // for the TLS connection to be accepted.
        EmailSender::setTrustedCaForTest(ca.certificatePem());
        // Stands in for opening a file on the desktop: it reports success and launches nothing.
        UiGenDocPreview::setFileOpener([](const std::string&) { return true; });
    }
    void TearDown() override {
        // The window goes first, while the services its pages use still exist. The zero wait then
        // lets Qt handle pending events before exports, imports and workers are stopped. Only
        // after waitAll is it certain that no background worker still needs the REST server or the
        // base URL, which are released at the end.
        window.reset();
        QTest::qWait(0);
        SyncServiceExport::cancelRunning();
        SyncServiceImport::cancelRunning();
        BackgroundWorker::waitAll();
        LoginService::logout();
        SessionService::setApiAccount("", "");
        EmailSender::setTrustedCaForTest("");
        UiGenDocPreview::setFileOpener(nullptr);
        GenListForm::clearRegisteredAll();
        TimerHost::install(nullptr);
        rest.stop();
        SessionService::setBaseUrl(baseUrl);
    }

    PageStack* pages() const { return window->pageStack(); }
    std::string topTable() const { return test::topTableOf(pages()); }
    GenListPage* listPage() const { return qobject_cast<GenListPage*>(pages()->currentWidget()); }
    // The wait keeps the event loop turning, so the action it waits for can finish. With no page
    // on top the answer stays false, and after 10 seconds the wait gives up.
    bool idle() const {
        return QTest::qWaitFor([&] { return pages()->topHost() && !pages()->topHost()->actions().busy(); }, 10000);
    }
    // An error while reading the state counts as not ended, so the caller goes on waiting rather
    // than taking a failed read for a finished import.
    static bool importEnded() {
        const Result<bool> running = SynchronizationLDAO::isSynchronizationRunning(0, false);
        return running.ok() && !running.value();
    }

    // The customer and an invoice of one row, kept in the folder as its import would.
    static Doc storeInvoice() {
        // The checks here are EXPECT, since an ASSERT cannot be used in a function that returns a
        // value.
        ThirdParty t;
        t.thirdPartyId = "C1";
        t.thirdPartyCode = "C1";
        t.name = "Garage Dupont";
        t.email = kCustomerMail;
        t.sysUId = "uid-mail-keys-tp";
        EXPECT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
        Doc invoice;
        invoice.docId = "MAIL-KEYS-1";
        invoice.sysUId = "uid-mail-keys-doc";
        invoice.journalId = "FAC";
        invoice.journalType = "CI";
        invoice.number = 1;
        invoice.date = DateTime::local(2025, 3, 4, 10, 0);
        invoice.thirdPartyId = "C1";
        invoice.thirdPartyCode = "C1";
        invoice.thirdPartyName = "Garage Dupont";
        EXPECT_EQ(DocLDAO::justSaveSync(invoice), "");
        DocRow row;
        // The id is not assigned anywhere in this function, so the row is built only after the
        // invoice has been saved. The test later compares the same id with the list's selection.
        row.doc_id = invoice.id;
        row.journalId = "FAC";
        row.journalType = "CI";
        row.number = 1;
        row.date = invoice.date;
        row.rowOrder = 1;
        row.itemId = "OIL";
        row.name = "Engine oil";
        row.qty = 2;
        row.unitPrice = 12.5;
        row.docRowId = "MAIL-KEYS-1-R1";
        row.sysUId = "uid-mail-keys-row";
        EXPECT_EQ(DocRowLDAO::justSaveSync(row), "");
        return invoice;
    }

    // The order of these members matters: the SMTP server is built from the authority declared
    // before it, and members are destroyed in reverse, so the window would go first and the home
    // folder last.
    test::SandboxHome home;
    test::RestServer rest;
    test::TestCa ca;
    test::SmtpTestServer smtp{ca};
    std::string baseUrl;
    std::unique_ptr<MainPage> window;
};

TEST_F(InvoiceMailKeysTest, TheInvoiceMailIsEditedBeforeSendingAndGoesOutWithTheNewSubjectAndThePdf) {
    keys::setUpAsANewUser(window, {kApiUser, kApiPassword, kUser, kPassword, 'a', "acme"});
    if (HasFatalFailure()) return;
    // The invoice is stored only once the first import has ended, so that the two do not write to
    // the folder at the same time.
    ASSERT_TRUE(QTest::qWaitFor(&importEnded, 20000));
    ASSERT_EQ(SettingsEmail::saveSmtp("smtp", "127.0.0.1", std::to_string(smtp.port()), "tls", "shop@acme.test",
                                      kSmtpPassword),
              "");
    const Doc invoice = storeInvoice();
    if (HasFatalFailure()) return;

    // Settings / Send invoice by email: a body that names the SMTP password, the switch on, Save.
    test::openMenuEntryByKeys(pages(), "Settings");
    if (HasFatalFailure()) return;
    keys::openTile(pages(), TS::l("3080^Send invoice by email"));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == UiGenSettingsSendInvoiceEmail::kFormName; }, 10000))
        << topTable();
    // The key ends with the first letter of the language only: "en" would give a key ending in
    // "_e".
    const std::string bodyKey = "SEND_INVOICE_EMAIL_BODY_" + SessionService::language().substr(0, 1);
    // The placeholder asks for the stored SMTP password on purpose. The editor and the mail must
    // both show nothing in its place: "pw={{...}}." becomes "pw=.".
    keys::typeInto(pages(), bodyKey, "Dear customer, pw={{SET.email_settings_email_smtp_password}}.");
    if (HasFatalFailure()) return;
    const std::string editKey = "SEND_INVOICE_EMAIL_EDIT_BEFORE_SENDING";
    ControlRenderer* editSwitch = test::topFormField(pages(), editKey);
    ASSERT_NE(editSwitch, nullptr);
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return keys::inside(w, editSwitch); }, 300))
        << "the switch was not reached by Tab: focus on " << keys::focusName();
    keys::press(Qt::Key_Space);
    // The depth is taken before Save, because a successful save closes the page and the shorter
    // stack is the sign of it.
    const std::size_t settingsDepth = pages()->size();
    keys::pressButton(pages(), "save_settings");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() < settingsDepth; }, 10000)) << keys::shownTexts(pages());
    // With the cached settings dropped, the next read has to come from what was stored, not from
    // what the page left in memory.
    CacheService::clearSettings();
    ASSERT_EQ(Settings::get(editKey, true), DynValue("true"));

    // Back from the settings by the title bar's back button, Tab and Enter.
    auto* settingsPage = qobject_cast<GenPage*>(pages()->currentWidget());
    ASSERT_NE(settingsPage, nullptr);
    QWidget* back = settingsPage->scaffold()->titleBar()->findChild<QToolButton*>("back");
    ASSERT_TRUE(back && back->isVisible());
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w == back; }, 60)) << "focus on " << keys::focusName();
    keys::press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 1u && topTable() == "Dashboard"; }, 10000))
        << topTable();

    // The invoice in the document list, its preview beside it.
    test::openMenuEntryByKeys(pages(), "Sales, purchases, stock ...");
    if (HasFatalFailure()) return;
    // Filled in by the wait below, which looks again at each try because the list page and its
    // parts may not exist yet.
    GenListPage* docs = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        docs = listPage();
        return docs && docs->list() && docs->list()->list() && docs->list()->list()->cardView();
    }, 10000)) << topTable();
    CardListView* cards = docs->list()->list()->cardView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards->cardModel()->cardCount() == 1; }, 10000))
        << cards->cardModel()->cardCount() << " cards";
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w == cards; }, 60)) << "focus on " << keys::focusName();
    // Looks the button up afresh at each call, so no pointer is kept across a rebuild of the
    // preview. It gives null while the preview, its layout or the control is absent, which the
    // waits below take as not yet.
    const auto outputButton = [&]() -> OverlayButton* {
        ControlRenderer* r = docs->preview() && docs->preview()->layoutWidget()
                                 ? docs->preview()->layoutWidget()->renderer("btnOutput")
                                 : nullptr;
        return r ? r->findChild<OverlayButton*>() : nullptr;
    };
    // A visible button is not enough: the selection must be this invoice too, or the output would
    // be for another document.
    ASSERT_TRUE(QTest::qWaitFor([&] { return outputButton() && docs->model()->selectedId() == invoice.id; }, 10000));
    ASSERT_TRUE(idle());

    // Output by Tab, Space; Tab to its e-mail icon, Space.
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return outputButton() && keys::inside(w, outputButton()); }, 60))
        << "the output button was not reached by Tab: focus on " << keys::focusName();
    keys::press(Qt::Key_Space);
    // A QPointer turns null by itself if the icon is destroyed while Tab is moving, so the search
    // then fails instead of comparing with a dead widget.
    QPointer<HoverIconButton> mailIcon;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        OverlayButton* b = outputButton();
        if (!b || !b->isExpanded()) return false;
        // Ends the unfolding at once, so the icons are not still moving when the focus is sent to
        // them. The size is checked before the second icon, at index 1, is taken.
        b->finishAnimation();
        if (b->iconButtons().size() < 2) return false;
        mailIcon = b->iconButtons()[1];
        return true;
    }, 3000));
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return mailIcon && w == mailIcon.data(); }, 20))
        << "focus on " << keys::focusName();
    keys::press(Qt::Key_Space);

    // The editor, filled in from the invoice and its settings.
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == UiGenSettingsEmailTest::kFormName; }, 30000))
        << topTable() << keys::shownTexts(pages());
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys::editText(pages(), "emailTo") == kCustomerMail; }, 10000))
        << keys::editText(pages(), "emailTo");
    EXPECT_EQ(keys::editText(pages(), "emailFrom"), "shop@acme.test");
    const std::string proposed = keys::editText(pages(), "subject");
    EXPECT_FALSE(proposed.empty());
    EXPECT_EQ(StringTools::trim(keys::editText(pages(), "body")), "Dear customer, pw=.");
    // The path is worked out from the stored invoice rather than from the local copy. It serves
    // twice: its file name must appear in the editor, and its bytes are compared with the
    // attachment at the end.
    const Result<std::string> pdfPath = DocLDAO::getFileNamePdf(*DocLDAO::getSync(invoice.id).value());
    ASSERT_TRUE(pdfPath.ok()) << pdfPath.error();
    const std::string pdfName = std::filesystem::path(pdfPath.value()).filename().string();
    EXPECT_NE(keys::textsIn(pages()->currentWidget()).find("1 file(s): " + pdfName), std::string::npos)
        << keys::textsIn(pages()->currentWidget());

    // A new subject; Send Email by Tab and Enter, twice at once: one mail goes.
    keys::typeInto(pages(), "subject", "Your invoice of March");
    if (HasFatalFailure()) return;
    ButtonControl* send = pages()->currentWidget()->findChild<ButtonControl*>("send-email");
    ASSERT_TRUE(send && send->button());
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return keys::inside(w, send->button()); }, 40))
        << "focus on " << keys::focusName();
    // The two Returns follow each other with no wait in the test between them, so the second comes
    // before the first mail has been seen to arrive.
    QTest::keyClick(keys::focused(), Qt::Key_Return);
    QTest::keyClick(keys::focused(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return smtp.messages().size() == 1u; }, 30000)) << keys::shownTexts(pages());
    ASSERT_TRUE(idle());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return keys::textsIn(pages()->currentWidget()).find(TS::l("2308^Email sent")) != std::string::npos;
    }, 10000)) << keys::textsIn(pages()->currentWidget());
    // The wait above ends at the first mail and would miss a late second one. This pause leaves
    // time for it to arrive before the count is checked again.
    QTest::qWait(200);
    ASSERT_EQ(smtp.messages().size(), 1u);
    EXPECT_EQ(topTable(), UiGenSettingsEmailTest::kFormName);

    // What the server received: the new subject, the body without the password, the PDF whole.
    const test::SmtpTestServer::Message m = smtp.messages()[0];
    EXPECT_EQ(m.rcptTo, std::vector<std::string>{kCustomerMail});
    EXPECT_EQ(test::smtpHeader(m.data, "Subject"), "Your invoice of March");
    const std::string text = test::smtpPartText(m.data, "text/plain");
    EXPECT_NE(text.find("Dear customer, pw=."), std::string::npos) << text;
    // Searches the whole raw message, headers included, where the check before it reads only the
    // text part.
    EXPECT_EQ(m.data.find(kSmtpPassword), std::string::npos);
    std::ifstream pdfFile(pdfPath.value(), std::ios::binary);
    // The extra parentheses around the first argument make this a variable; without them the line
    // would declare a function.
    const std::string pdfBytes((std::istreambuf_iterator<char>(pdfFile)), std::istreambuf_iterator<char>());
    // Keeps the comparison below from passing on nothing: a file that could not be opened reads as
    // empty, and would equal an empty attachment.
    ASSERT_GT(pdfBytes.size(), 1000u);
    // Compared inside EXPECT_TRUE so that a failure prints the attachment's size and not the
    // binary content of both.
    EXPECT_TRUE(test::smtpPartText(m.data, pdfName) == pdfBytes) << test::smtpPartText(m.data, pdfName).size();
}

}  // namespace invoice_mail_keys_test
}  // namespace neska
