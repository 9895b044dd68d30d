/*
 * Shows e-mail settings for three kinds of sender, a mail editor with attachments and the invoice
 * mail page, some of them driven by the keyboard. Accounts and texts are stored while the demo
 * folder counts as local, and the pages then open as a cloud folder. The provider account comes
 * from a local test server that lives until the process ends. Language, base address, provider
 * data and file picker are shared by the process, so the openers and steps set or clear them in a
 * fixed order around the window.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "app/main/main_page.h"
#include "base/services/cache_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "logic/email/email_provider.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_email.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_email.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_send_invoice_email.h"
#include "support/mail_services.h"
#include "support/rest_server.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"

namespace neska {
namespace settings_states {
// The option pages' shared helpers (states_settings.cpp).
void must(const std::string& error, const char* what);
// Redeclared so that the two openers below can prepare the folder themselves: they need work
// between that and the window, or arguments that openSettingsForm cannot pass.
void openAs(const std::string& dbType, const std::function<void()>& store);
std::function<std::unique_ptr<QWidget>()> openSettingsForm(std::string dbType, std::string formName, std::string title,
                                                           int height, std::function<void()> store);
}  // namespace settings_states

namespace settings_email_states {

using settings_states::must;

// The kind is a number kept as text. As used here, "1" selects the Google account, "2" the SMTP
// server and "3" the provider named by the server.
void sender(const char* kind) { must(SettingsEmail::saveSetting("email_setting_sender", DynValue(kind)), "the sender"); }

// The account is saved before it is selected, so the chosen sender has its data when the page
// reads it.
void smtpAccount() {
    must(SettingsEmail::saveSmtp("smtp", "smtp.acme.test", "587", "tls", "shop@acme.test", "Sm7p-Pa55"), "the account");
    sender("2");
}

void googleAccount() {
    must(SettingsEmail::saveGoogleAuth("atk.picture", "owner@acme.test", "rtk.picture"), "the Google account");
    sender("1");
}

// Stores no account, only the choice: the account's details are not in the folder but come from
// the server's answer.
void mailgunAccount() { sender("3"); }

// The folder's server, naming a Mailgun account: kept for the rest of the run, for the page's
// worker may still ask it.
struct Server {
    // Must stay declared before providers, which is built from it; members are constructed in
    // order of declaration.
    test::RestServer rest;
    test::EmailProviderRoute providers{rest};
    Server() {
        rest.setExpectedAccess("local", "demo");
        // The answer is registered before the server starts, so the first request already finds
        // it. It is an array with a single account.
        providers.answer(200, test::RestServer::Json::array(
                                  {{{"provider", "Mailgun"},
                                    {"token", "key-picture"},
                                    {"url", "https://api.mailgun.example/v3/mg.acme.test"}}})
                                  .dump());
        rest.start();
    }
};

Server& server() {
    // Built on the first call and deliberately not deleted, so no destructor stops it at exit
    // while a worker may still be asking. Every later call gets the same server.
    static Server* kept = new Server();
    return *kept;
}

// A Dutch-speaking user's invoice mail: the addresses, the switch on, the three languages' texts.
void dutchInvoiceMail() {
    // The session and the translations each hold a language of their own, so both are set, and
    // then the cache is emptied of what was read in the previous language.
    SessionService::setLanguage("N");
    TS::setLanguage("N");
    CacheService::clear();
    // Every value is stored as text, the switch included. The key doubles as the name in the
    // error, so a refused setting can be recognised.
    for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
             {"SEND_INVOICE_EMAIL_REPLY_TO", "boekhouding@acme.test"},
             {"SEND_INVOICE_EMAIL_CC", "verkoop@acme.test"},
             {"SEND_INVOICE_EMAIL_MAILGUN_PREFIX", "factuur"},
             {"SEND_INVOICE_EMAIL_EDIT_BEFORE_SENDING", "true"},
             {"SEND_INVOICE_EMAIL_SUBJECT_N", "Factuur {{D.docId}}"},
             {"SEND_INVOICE_EMAIL_BODY_N", "Beste klant,\n\nIn bijlage vindt u uw factuur.\n\nMet vriendelijke groeten"},
             {"SEND_INVOICE_EMAIL_SUBJECT_F", "Facture {{D.docId}}"},
             {"SEND_INVOICE_EMAIL_BODY_F", "Cher client,\n\nVeuillez trouver ci-joint votre facture."},
             {"SEND_INVOICE_EMAIL_SUBJECT_E", "Invoice {{D.docId}}"},
             {"SEND_INVOICE_EMAIL_BODY_E", "Dear customer,\n\nPlease find attached your invoice."}})
        must(Settings::save(key, DynValue(value)), key);
}

std::function<std::unique_ptr<QWidget>()> openInvoiceMail() {
    return [] {
        // Also sets the language, so it must run before the title is translated further down; the
        // other order would give a title in the previous language.
        settings_states::openAs("logistics", &dutchInvoiceMail);
        // The base address is set once the folder is open, and the known provider is then
        // forgotten, so the page has to ask this server. Both must be done before the window can
        // send its first request.
        SessionService::setBaseUrl(server().rest.baseUrl());
        EmailProvider::clear();
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(900, 1000);
        GenFormArguments args;
        args.tableName = UiGenSettingsSendInvoiceEmail::kFormName;
        args.title = TS::l("2955^Settings / Send invoice by email");
        args.hasTitleBar = true;
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

// Looks the control up anew on each call and keeps no pointer, as pages can be replaced between
// two polls. Null covers a missing form, layout or control alike.
ControlRenderer* fieldOf(QWidget& window, const std::string& name) {
    GenFormPage* page = shownFormPage(window);
    return page && page->layoutWidget() ? page->layoutWidget()->renderer(name) : nullptr;
}

// A missing control and an empty label both give an empty text, so a polling caller can keep
// asking without a test of its own.
std::string labelText(QWidget& window, const std::string& name) {
    ControlRenderer* r = fieldOf(window, name);
    return r && r->control() ? r->control()->label : std::string();
}

// The third field of the pick list picked: the hint shows what went to the clipboard.
std::string pickThirdField(QWidget& window) {
    // Drives the pick in four stages: wait for the form, wait for the server's domain, open the
    // list, answer it. Each stage waits for the one before, since the page changes under the step.
    if (std::string e = waitForShownForm(window); !e.empty()) return e;
    // The domain is the last part of the address in the server's answer, so its presence in the
    // label shows that the answer has arrived and been applied. Acting earlier could have the page
    // redrawn in the middle of the pick.
    if (!QTest::qWaitFor([&] { return labelText(window, "SEND_INVOICE_EMAIL_MAILGUN_PREFIX").find("mg.acme.test") !=
                                      std::string::npos; },
                         10000))
        return "the prefix does not name the domain: " + labelText(window, "SEND_INVOICE_EMAIL_MAILGUN_PREFIX");
    auto* stack = window.findChild<PageStack*>();
    ControlRenderer* pick = fieldOf(window, "lookupField");
    if (!stack || !pick || !pick->focusTarget()) return "no field pick";
    // The key event is sent to the focused widget, as from a user; the list opens as a page on the
    // same stack and not as a dialog.
    pick->focusTarget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pick->focusTarget(), Qt::Key_Return);
    CardListView* cards = nullptr;
    // The pointer is refreshed on each poll, so after a successful wait it belongs to the list now
    // shown. At least three cards are required because the card at index 2 is read next.
    if (!QTest::qWaitFor([&] {
            auto* list = qobject_cast<GenListPage*>(stack->currentWidget());
            cards = list && list->list() && list->list()->list() ? list->list()->list()->cardView() : nullptr;
            return cards && cards->cardModel()->cardCount() >= 3;
        }, 10000))
        return "the field list did not open";
    // The third card chosen, as Enter on it answers the list.
    const GenCardPtr third = cards->cardModel()->cardAt(2);
    if (!third || !stack->topHost()) return "no third field";
    // Closing the list's page with the card's id hands that id back to the form that opened it.
    stack->topHost()->close(PageResult{third->objectId});
    // Two conditions are needed: the form must be the current page again and the hint must have
    // text, which is filled in only after the answer was handled. The failure text tells which of
    // the two was missing.
    if (!QTest::qWaitFor([&] { return shownFormPage(window) && !labelText(window, "textPaste").empty(); }, 10000))
        return "no paste hint: " + std::string(shownFormPage(window) ? "on the form, " : "not on the form, ") +
               labelText(window, "textPaste") + " / " + std::to_string(stack->size()) + " pages";
    // A last wait, as the hint's change has redrawn the form.
    return waitForShownForm(window);
}

// Two files beside the state's working folder, as the file dialog would answer.
std::vector<std::string> twoFiles() {
    std::vector<std::string> paths;
    for (const char* name : {"Factuur FAC-12.pdf", "Algemene voorwaarden.pdf"}) {
        // Uses the working folder, so an earlier file of the same name is overwritten. The stream
        // is a temporary that closes at the end of its statement, so the content is on disk before
        // the path is returned.
        const std::filesystem::path p = std::filesystem::current_path() / name;
        std::ofstream(p, std::ios::binary) << "%PDF-1.4\n%%EOF\n";
        paths.push_back(p.string());
    }
    return paths;
}

// The picker is expected to answer asynchronously, so the ready list is wrapped in a task. It is
// taken by value, which makes the coroutine own it even after the caller's copy is gone.
Task<std::optional<std::vector<std::string>>> pickedFiles(std::vector<std::string> files) {
    co_return std::optional<std::vector<std::string>>(std::move(files));
}

std::function<std::unique_ptr<QWidget>()> openMailEditor() {
    return [] {
        // A configured sender is stored first, so the editor opens in a folder that can send mail.
        settings_states::openAs("logistics", &smtpAccount);
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(900, 900);
        GenFormArguments args;
        args.tableName = UiGenSettingsEmailTest::kFormName;
        args.title = TS::l("596^Settings / Email / Test");
        args.hasTitleBar = true;
        // As the invoice's preview opens it.
        args.getArgs = GenArgs{{"emailFrom", DynValue("shop@acme.test")},
                               {"emailTo", DynValue("dupont@client.test")},
                               {"emailReplyTo", DynValue("office@acme.test")},
                               {"emailCC", DynValue("sales@acme.test, , accounts@acme.test")},
                               {"emailBCC", DynValue("")},
                               {"subject", DynValue("Invoice FAC-12")},
                               {"body", DynValue("Dear customer,\n\nPlease find attached your invoice.\n\nKind regards")},
                               {"isFromReadOnly", DynValue(true)}};
        // The editor becomes the only page of the stack.
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

// Add Attachments by the keyboard, the picker answering two files.
std::string addTwoAttachments(QWidget& window) {
    if (std::string e = waitForShownForm(window); !e.empty()) return e;
    const std::vector<std::string> files = twoFiles();
    // Set before the button is pressed, so no real file dialog opens. The paths are captured by
    // value, so the picker does not depend on this function's variables.
    UiGenSettingsEmailTest::setFilesPicker([files] { return pickedFiles(files); });
    // Found by object name and not through fieldOf, because the button inside the control is
    // needed.
    auto* add = window.findChild<ButtonControl*>("email-attachments");
    if (!add || !add->button()) return "no Add Attachments";
    add->button()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(add->button(), Qt::Key_Space);
    // The result is kept and not returned at once, so the picker can be reset first. The match is
    // on the start of the label, as the file names follow the count.
    const bool shown = QTest::qWaitFor([&] { return labelText(window, "attachmentsText").rfind("2 file(s)", 0) == 0; }, 10000);
    // Reset on success and on failure alike, so the prepared answer does not stay behind for a
    // later page.
    UiGenSettingsEmailTest::setFilesPicker({});
    if (!shown) return "the two files are not listed: " + labelText(window, "attachmentsText");
    // The focus back on the subject, as the next thing a user changes.
    if (ControlRenderer* subject = fieldOf(window, "subject"); subject && subject->focusTarget())
        subject->focusTarget()->setFocus(Qt::TabFocusReason);
    // Gives the focus change time to be drawn before the step reports success.
    QTest::qWait(50);
    return "";
}

}  // namespace settings_email_states

std::vector<ScreenState> settingsEmailStates() {
    using namespace settings_email_states;
    using settings_states::openSettingsForm;
    // The first three open the same form and differ only in the stored account, so what they show
    // depends on the sender kind alone. The last two have openers of their own, for the arguments
    // and the server they need.
    return {
        {"settings-email-smtp",
         "the e-mail settings of a cloud folder sending through an SMTP server: the location (shared) with its note "
         "on the password and tokens, the sender, and the SMTP panel filled in, its password masked",
         openSettingsForm("logistics", UiGenSettingsEmail::kFormName, "563^Settings / Email", 900, &smtpAccount),
         waitForShownForm},
        {"settings-email-google",
         "the e-mail settings sending through a connected Google account: its address, Connect Google Account and "
         "Test Email",
         openSettingsForm("logistics", UiGenSettingsEmail::kFormName, "563^Settings / Email", 700, &googleAccount),
         waitForShownForm},
        {"settings-email-provider",
         "the e-mail settings sending through the Mailgun account the server names: the heading names the service, "
         "Save and Test Email",
         openSettingsForm("logistics", UiGenSettingsEmail::kFormName, "563^Settings / Email", 700, &mailgunAccount),
         waitForShownForm},
        {"settings-email-test",
         "the mail editor as an invoice's preview opens it: the sender read-only, recipient, reply-to, copies with "
         "a blank part, subject and body, then two files added by Add Attachments",
         openMailEditor(), addTwoAttachments},
        {"settings-send-invoice-email",
         "the invoice e-mail settings of a Dutch-speaking user: the addresses, the sender prefix at the Mailgun "
         "domain, editing before sending on, the third field picked with its paste hint in red, then the Dutch, "
         "French and English texts",
         openInvoiceMail(), pickThirdField},
    };
}

}  // namespace neska
