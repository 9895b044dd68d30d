/*
 * Runs the output actions of the document preview from end to end: making and opening the PDF,
 * mailing the invoice and printing labels. The fixture replaces the file opener and the toast sink
 * with recorders, so each test compares the answer text with what was opened, shown, pushed or
 * received. An empty answer stands for success, another text is the error shown to the user. Mails
 * go over SMTP to a test server whose certificate authority is trusted between SetUp and TearDown.
 * The tests first store settings, journals and rows, then build the invoice, then call the action,
 * because the action reads the stored state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "base/services/toast.h"
#include "base/tools/string_tools.h"
#include "doc_screen_fixture.h"
#include "logic/email/email_sender.h"
#include "logic/email/mailgun.h"
#include "logic/layout/pdf_labels.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_email.h"
#include "model/om_api/item.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/loop_answer.h"
#include "support/pdf_readback.h"
#include "support/recording_page_host.h"
#include "support/smtp_server.h"
#include "support/widget_app.h"

namespace neska {
namespace {

namespace fs = std::filesystem;

// The answer of an output action, the event loop running while its workers do.
std::string outputAnswer(Task<std::string> task) {
    // A failure text in the answer is reported here. An action that gave no value yields a marker
    // text, so the caller's comparison fails with a readable message instead of an exception from
    // an empty optional.
    const test::LoopAnswer<std::string> answer = test::answerAfterLoop(std::move(task));
    EXPECT_EQ(answer.failed, "");
    return answer.value.value_or("<the action did not end>");
}

// Binary mode keeps the bytes as they are on disk, which the comparison with the mail attachment
// needs. A file that cannot be opened gives an empty string.
std::string outputFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Stored on customer C9 in SetUp and expected again as the recipient, so both places must use this
// one constant.
constexpr const char* kOutputCustomerMail = "compta@lemaire.test";

// Holds what the actions leave behind: opened paths, toasts and page pushes. The hooks installed
// in SetUp point at this object, so TearDown has to take them out again.
class DocPreviewOutputTest : public doc_screen_fixture::DocScreenTest {
protected:
    void SetUp() override {
        test::ensureWidgetApplication();
        DocScreenTest::SetUp();
        // Kept because the language test changes the session language, which lives outside this
        // object; TearDown puts it back.
        language = SessionService::language();
        // The path is noted and true is returned as if the file had been opened, so no viewer
        // starts during the tests.
        UiGenDocPreview::setFileOpener([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
        Toast::setSink([this](const ToastRequest& r) { toasts.push_back(r); });
        // The test servers are built with this same authority, so the mail client accepts their
        // TLS certificate.
        EmailSender::setTrustedCaForTest(ca.certificatePem());
        // C9 has a mail address and C0 has none, which gives the recipient check one customer for
        // each outcome.
        ThirdParty t = thirdParty("C9", "Garage Lemaire");
        t.email = kOutputCustomerMail;
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
        thirdParty("C0", "Client sans adresse");
        // The layout tables are made while the folder is local-only: a cloud folder would ask
        // the server first.
        for (const char* table : {"INVOICE_LAYOUT", "LABEL_LAYOUT", "LABEL_SETTINGS"}) {
            LookupCodeLDAO lookups(table);
            ASSERT_TRUE(lookups.isTable(table)) << table;
        }
    }
    void TearDown() override {
        // The opener and the sink capture this fixture, so they are removed before it is
        // destroyed; a later call would otherwise reach a dead object.
        EmailSender::setTrustedCaForTest("");
        Toast::setSink({});
        UiGenDocPreview::setFileOpener(nullptr);
        SessionService::setLanguage(language);
        DocScreenTest::TearDown();
    }

    // Invoice VF 12 of the customer with two rows.
    static Doc invoice(const std::string& customer = "C9", const std::string& journalId = "VF") {
        // The number 12 and the journal VF come back in the expected texts, such as the default
        // subject "Invoice VF 12". The customer name is chosen to match the two customers stored
        // in SetUp.
        doc_screen_fixture::DocShape shape;
        shape.journalId = journalId;
        shape.number = 12;
        shape.thirdPartyId = customer;
        shape.thirdPartyName = customer == "C9" ? "Garage Lemaire" : "Client sans adresse";
        shape.amountToPay = 121;
        Doc d = storeDoc(shape);
        // Both row identifiers contain the document id and the row order, so rows of two invoices
        // in one test stay distinct: document 5 gets out-row-5-1 and out-row-5-2. No itemId is
        // set, which the label test relies on.
        for (int i = 1; i <= 2; ++i) {
            DocRow row;
            row.doc_id = d.id;
            row.journalId = d.journalId;
            row.number = d.number;
            row.rowOrder = i;
            row.name = "Bolt" + std::to_string(i);
            row.qty = 1;
            row.docRowId = "out-row-" + std::to_string(d.id) + "-" + std::to_string(i);
            row.sysUId = "uid-out-row-" + std::to_string(d.id) + "-" + std::to_string(i);
            EXPECT_EQ(DocRowLDAO::justSaveSync(row), "");
        }
        return d;
    }
    // A cloud folder sending by its SMTP account on the test server.
    static void smtpAccount(int port) {
        // The folder kind is set first and the account saved afterwards. A failing ASSERT leaves
        // just this helper, so the calling test goes on and shows its own failures too.
        setFolderKind("logistics");
        noAutomaticExport();
        ASSERT_EQ(SettingsEmail::saveSmtp("smtp", "127.0.0.1", std::to_string(port), "", "sales@acme.test", "Sm7p-Pa55"), "");
    }
    static void save(const std::string& key, const std::string& value) { ASSERT_EQ(Settings::save(key, DynValue(value)), ""); }
    // The fixture's page host stands for the mounted preview page and records the forms that the
    // action pushes.
    std::string send(const Doc& doc) { return outputAnswer(UiGenDocPreview::sendInvoiceByEmail(doc, page.ref())); }

    test::TestCa ca;
    std::string language;
    test::RecordingPageHost page;
    std::vector<std::string> opened;
    std::vector<ToastRequest> toasts;
};

// The action has to answer with an empty text and open exactly one file, the one whose name
// DocLDAO derives for this document. The printed text is then read back from that file, so a PDF
// without the rows fails as well.
TEST_F(DocPreviewOutputTest, CreatePdfMakesTheDocumentsPdfAndOpensIt) {
    const Doc doc = invoice();
    ASSERT_EQ(outputAnswer(UiGenDocPreview::createPdf(doc)), "");
    const std::string pdf = DocLDAO::getFileNamePdf(doc).value();
    ASSERT_EQ(opened, std::vector<std::string>{pdf});
    // The dash sends the extracted text to standard output, where the names of both rows are
    // looked for.
    const std::string words = test::commandOutput("pdftotext -layout '" + pdf + "' -");
    for (const char* part : {"Bolt1", "Bolt2"}) EXPECT_NE(words.find(part), std::string::npos) << words;
}

// Follows one mail from the settings to the server and checks the envelope, the headers, the text
// and the attachment separately, since an address can be right in one of them and wrong in
// another.
TEST_F(DocPreviewOutputTest, TheInvoiceMailReachesTheServerWithItsPdfCopiesAndDefaultTexts) {
    test::SmtpTestServer smtp(ca, {.user = "sales@acme.test", .password = "Sm7p-Pa55"});
    smtpAccount(smtp.port());
    // Two copies: the first after blanks, then a comma, a blank and another comma.
    save("SEND_INVOICE_EMAIL_CC", "   first@acme.test, ,second@acme.test");
    save("SEND_INVOICE_EMAIL_BCC", "archive@acme.test");
    save("SEND_INVOICE_EMAIL_REPLY_TO", "office@acme.test");
    // A subject of blanks counts as not set, so the default subject is expected below.
    save("SEND_INVOICE_EMAIL_SUBJECT_E", "  ");
    // This template is not blank itself, but invoice() sets no reference, so just blanks remain
    // once it is filled. The default body expected below therefore depends on testing the filled
    // text and not the template.
    save("SEND_INVOICE_EMAIL_BODY_E", "{{D.yourReference}}  ");
    const Doc doc = invoice();

    ASSERT_EQ(send(doc), "");

    // One toast for the whole sending, even though the mail goes to four recipients.
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, "Email sent");
    EXPECT_EQ(toasts[0].duration, std::chrono::milliseconds(2000));
    const auto received = smtp.messages();
    ASSERT_EQ(received.size(), 1u);
    const std::string& mime = received[0].data;
    EXPECT_EQ(received[0].mailFrom, "sales@acme.test");
    // The envelope lists the customer first, then the copies, then the blind copy. The blank entry
    // between the two commas is dropped and the leading blanks are trimmed.
    EXPECT_EQ(received[0].rcptTo, (std::vector<std::string>{kOutputCustomerMail, "first@acme.test", "second@acme.test",
                                                            "archive@acme.test"}));
    EXPECT_EQ(test::smtpHeader(mime, "To"), kOutputCustomerMail);
    EXPECT_EQ(test::smtpHeader(mime, "Cc"), "first@acme.test, second@acme.test");
    // A blind copy belongs in the envelope alone. Its address anywhere in the message would show
    // it to the other recipients.
    EXPECT_EQ(mime.find("archive@acme.test"), std::string::npos);
    EXPECT_EQ(test::smtpHeader(mime, "Subject"), "Invoice VF 12");
    EXPECT_EQ(test::smtpPartText(mime, "Content-Type: text/plain"), "Please find attached your invoice.");
    const std::string pdf = DocLDAO::getFileNamePdf(doc).value();
    const std::string name = fs::path(pdf).filename().string();
    EXPECT_NE(mime.find("Content-Type: application/pdf; name=\"" + name + "\""), std::string::npos) << mime.substr(0, 2000);
    const std::string attached = test::smtpPartText(mime, "filename=\"" + name + "\"");
    // Searching backwards from position 0 can match just at the start, so this is a prefix test
    // for the PDF signature.
    EXPECT_EQ(attached.rfind("%PDF", 0), 0u);
    // The decoded attachment must equal the file on disk byte for byte, which catches damage done
    // by the transfer encoding.
    EXPECT_EQ(attached, outputFileBytes(pdf));
    // Mailing makes the PDF without showing it, unlike createPdf.
    EXPECT_TRUE(opened.empty());
}

// Texts are stored under the key endings F, N and E, each starting with its own letter, so the
// mail itself tells which key was read.
TEST_F(DocPreviewOutputTest, TheSubjectAndBodyFollowTheUsersLanguage) {
    test::SmtpTestServer smtp(ca, {.user = "sales@acme.test", .password = "Sm7p-Pa55"});
    smtpAccount(smtp.port());
    for (const char* letter : {"F", "N", "E"}) {
        save(std::string("SEND_INVOICE_EMAIL_SUBJECT_") + letter, std::string(letter) + "-subject {{D.number}}");
        save(std::string("SEND_INVOICE_EMAIL_BODY_") + letter, std::string(letter) + "-body {{D.number}}");
    }
    const Doc doc = invoice();
    // Each pair is the session language and the key ending expected for it. NL shares the texts of
    // N, while D and an empty language fall back to E. With NL the subject is "N-subject 12".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"F", "F"}, {"N", "N"}, {"NL", "N"}, {"E", "E"}, {"D", "E"}, {"", "E"}};
    for (const auto& [language, keys] : cases) {
        SCOPED_TRACE(language);
        SessionService::setLanguage(language);
        ASSERT_EQ(send(doc), "");
        // The server lives through the whole loop and collects the mails, so the last one belongs
        // to the current language.
        const auto received = smtp.messages();
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(test::smtpHeader(received.back().data, "Subject"), keys + "-subject 12");
        // The body is trimmed because blanks or line ends around the text do not matter here.
        EXPECT_EQ(StringTools::trim(test::smtpPartText(received.back().data, "Content-Type: text/plain")),
                  keys + "-body 12");
    }
}

// Each case spoils one condition of a sending that would otherwise work and expects its error
// text, no mail and no toast.
TEST_F(DocPreviewOutputTest, NothingIsSentWithoutPdfRecipientOrSenderAndFailuresAreErrors) {
    // setUp receives the port of the case's own server and runs after the common reset, so it
    // states just what differs from an empty SMTP account.
    struct Case {
        const char* name;
        std::function<void(int port)> setUp;
        std::string customer;
        std::string answer;  // exact, or with a trailing "*" its beginning; "" for the PDF's own
        std::string journalId = "VF";
    };
    // A journal whose layout cannot be filled: the PDF is not made.
    Journal broken = journal("VB", "CI", true);
    // The journal names its layout by code, and that code is created in the layout table below.
    broken.layouts = {"BROKEN"};
    ASSERT_EQ(JournalLDAO::justSaveSync(broken), "");
    {
        LookupCodeLDAO layouts("INVOICE_LAYOUT");
        ASSERT_EQ(layouts.createIfNotExist("BROKEN", "broken layout"), "");
        LookupCode c = *test::must(layouts.getByCode("BROKEN"));
        // The JSON breaks off after the children key, so it cannot be parsed as a layout.
        c.valueComment = "[{\"type\": \"row\", \"children\": ";
        ASSERT_EQ(layouts.save(c), "");
    }
    const std::vector<Case> cases = {
        {"PDF that cannot be made", [](int port) { smtpAccount(port); }, "C9", "", "VB"},
        {"customer without address", [](int port) { smtpAccount(port); }, "C0",
         "No valid customer email address found"},
        {"unknown sender setting", [](int port) {
             // The working account is saved first, so the sender setting is the sole reason for
             // the refusal.
             smtpAccount(port);
             ASSERT_EQ(SettingsEmail::saveSetting("email_setting_sender", DynValue("7")), "");
         }, "C9", "No email sender configured. Please configure email settings."},
        {"Google without a sign-in", [](int port) {
             smtpAccount(port);
             ASSERT_EQ(SettingsEmail::saveSetting("email_setting_sender", DynValue("1")), "");
         }, "C9", "No email sender configured. Please configure email settings."},
        {"SMTP without a user", [](int) {
             // No account is saved here, so the empty one written by the loop's reset stays in
             // force.
             setFolderKind("logistics");
             noAutomaticExport();
         }, "C9", "No email sender configured. Please configure email settings."},
        {"light folder: the Mailgun address", [](int port) {
             // The SMTP account stays complete, but the folder goes back to local-only, and the
             // answer then comes from loading the provider.
             smtpAccount(port);
             setFolderKind("local-only");
         }, "C9", "Error loading Email provider:*"},
        {"refused login", [](int port) {
             // The right account is saved and then overwritten with a wrong password, so the
             // connection succeeds and the login fails.
             smtpAccount(port);
             ASSERT_EQ(SettingsEmail::saveSmtp("smtp", "127.0.0.1", std::to_string(port), "", "sales@acme.test", "wrong"), "");
         }, "C9", "Error sending email via SMTP: *"},
        {"closed port", [](int) { smtpAccount(test::SmtpTestServer::closedPort()); }, "C9",
         "Error sending email via SMTP: *"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so a mail seen at the end can only come from this case.
        test::SmtpTestServer smtp(ca, {.user = "sales@acme.test", .password = "Sm7p-Pa55"});
        // The settings survive from one case to the next: the Google case leaves the sender at 1.
        // Folder kind, sender and account are therefore put back before the case applies its own
        // changes.
        setFolderKind("local-only");
        ASSERT_EQ(SettingsEmail::saveSetting("email_setting_sender", DynValue("2")), "");
        ASSERT_EQ(SettingsEmail::saveSmtp("smtp", "", "587", "", "", ""), "");
        c.setUp(smtp.port());
        toasts.clear();
        const Doc doc = invoice(c.customer, c.journalId);
        const std::string answer = send(doc);
        // For the PDF case the exact wording belongs to the PDF code, so the answer must be
        // non-empty and equal to what createPdf gives for the same document.
        if (c.answer.empty()) {
            EXPECT_NE(answer, "");
            EXPECT_EQ(answer, DocLDAO::createPdf(doc));
        } else if (c.answer.back() == '*')
            EXPECT_EQ(answer.rfind(c.answer.substr(0, c.answer.size() - 1), 0), 0u) << answer;
        else
            EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(smtp.messages().empty());
        EXPECT_TRUE(toasts.empty());
        // The PDF was made before anything else was checked.
        EXPECT_EQ(fs::exists(DocLDAO::getFileNamePdf(doc).value()), !c.answer.empty());
    }
}

// With the edit setting on, the action ends by pushing a filled mail form, and sending is left to
// that form. The second half covers a page that is no longer mounted.
TEST_F(DocPreviewOutputTest, EditBeforeSendingOpensTheMailFormAndSendsNothing) {
    test::SmtpTestServer smtp(ca, {.user = "sales@acme.test", .password = "Sm7p-Pa55"});
    smtpAccount(smtp.port());
    save("SEND_INVOICE_EMAIL_EDIT_BEFORE_SENDING", "true");
    save("SEND_INVOICE_EMAIL_CC", "a@acme.test,b@acme.test");
    save("SEND_INVOICE_EMAIL_SUBJECT_E", "");
    const Doc doc = invoice();
    ASSERT_EQ(send(doc), "");
    ASSERT_EQ(page.pushes.size(), 1u);
    EXPECT_EQ(page.pushes[0].name, "/gen_form");
    // std::get throws when the push carries another argument type, which also fails the test.
    const auto& form = std::get<GenFormArguments>(page.pushes[0].arguments);
    EXPECT_EQ(form.tableName, "SettingsEmailTest");
    ASSERT_TRUE(form.getArgs);
    const GenArgs& args = *form.getArgs;
    EXPECT_EQ(args.at("emailFrom"), DynValue("sales@acme.test"));
    EXPECT_EQ(args.at("emailTo"), DynValue(kOutputCustomerMail));
    // The copies are saved without a blank after the comma and reach the form in the same joined
    // style as the mail header.
    EXPECT_EQ(args.at("emailCC"), DynValue("a@acme.test, b@acme.test"));
    // No blind copy was saved in this test, so the field is present but empty.
    EXPECT_EQ(args.at("emailBCC"), DynValue(""));
    EXPECT_EQ(args.at("subject"), DynValue("Invoice VF 12"));
    EXPECT_EQ(args.at("isFromReadOnly"), DynValue(true));
    const std::string pdf = DocLDAO::getFileNamePdf(doc).value();
    EXPECT_NE(args.at("attachments").asString().find(fs::path(pdf).filename().string()), std::string::npos);
    EXPECT_TRUE(smtp.messages().empty());
    EXPECT_TRUE(toasts.empty());

    // A page that went while the PDF was made sends nothing.
    save("SEND_INVOICE_EMAIL_EDIT_BEFORE_SENDING", "false");
    // Editing is switched off first, since a mounted page would now have its mail sent at once.
    // The empty server list thus shows that the unmounted host stopped the sending, and the empty
    // answer that this is no error.
    test::RecordingPageHost gone;
    gone.unmount();
    EXPECT_EQ(outputAnswer(UiGenDocPreview::sendInvoiceByEmail(doc, gone.ref())), "");
    EXPECT_TRUE(smtp.messages().empty());
    EXPECT_TRUE(toasts.empty());
}

// Goes through the label preconditions in turn, layout and page first, then the page's
// readability, then the rows with items, and ends with a real print.
TEST_F(DocPreviewOutputTest, LabelsNeedTheirLayoutAndPageAndPrintTheDocumentsItems) {
    // Creates code 1 on the first call and overwrites its text on later ones, so each case
    // replaces the values of the case before.
    const auto memo = [](const std::string& table, const std::string& text) {
        LookupCodeLDAO lookups(table);
        ASSERT_EQ(lookups.createIfNotExist("1", table), "");
        LookupCode c = *test::must(lookups.getByCode("1"));
        c.valueComment = text;
        ASSERT_EQ(lookups.save(c), "");
    };
    Item bolt;
    bolt.itemId = "BOLT";
    bolt.names = {"Bolt M8"};
    bolt.sysUId = SessionService::sysUId();
    ASSERT_EQ(ItemLDAO::justSaveSync(bolt), "");
    // Its two rows have a name but no item, so they give no labels.
    const Doc withoutItems = invoice();
    Doc withItems = invoice();
    // A third row, the one row with an item. Its quantity of 2 is what makes two labels in the
    // printed case.
    DocRow row;
    row.doc_id = withItems.id;
    row.itemId = "BOLT";
    row.qty = 2;
    row.rowOrder = 3;
    row.sysUId = "uid-out-label-row";
    ASSERT_EQ(DocRowLDAO::justSaveSync(row), "");
    // The default page parameters as JSON give a readable page setting. Within this test the name
    // hides the fixture's page host.
    const std::string page = PdfParameters().toJsonText();

    struct Case {
        const char* name;
        std::string layout, settings;
        // Points at one of the two invoices above, which outlive the loop.
        const Doc* doc;
        std::string answer;  // exact, or with a trailing "*" its beginning
    };
    const std::vector<Case> cases = {
        {"nothing defined", "", "", &withItems, "Please first define the label layout via the menu Settings / Labels"},
        {"layout without page", "{{B.barcode}}", "  ", &withItems,
         "Please first define the label layout via the menu Settings / Labels"},
        {"page not readable", "{{B.barcode}}", "{\"height\": \"tall\"}", &withItems, "Error in the label page settings:\n*"},
        {"no item rows", "{{B.barcode}}", page, &withoutItems, "No labels to print for this document"},
        {"printed", "{{I.names#0^font12}}\n{{B.barcode^font12}}", page, &withItems, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo("LABEL_LAYOUT", c.layout);
        memo("LABEL_SETTINGS", c.settings);
        // Cleared for each case, so the size checked at the end of the pass counts this case's
        // files alone.
        opened.clear();
        const std::string answer = outputAnswer(UiGenDocPreview::createLabels(*c.doc));
        if (!c.answer.empty() && c.answer.back() == '*')
            EXPECT_EQ(answer.rfind(c.answer.substr(0, c.answer.size() - 1), 0), 0u) << answer;
        else
            EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(opened.size(), c.answer.empty() ? 1u : 0u);
    }
    // The printed case has to stay last: the list still holds its file here because no later case
    // clears it.
    ASSERT_EQ(opened.size(), 1u);
    const std::string words = test::commandOutput("pdftotext -layout '" + opened[0] + "' -");
    size_t labels = 0;
    // Counts the item name in the extracted text, moving one character on after each hit. Quantity
    // 2 gives two labels, so two hits.
    for (size_t at = words.find("Bolt M8"); at != std::string::npos; at = words.find("Bolt M8", at + 1)) ++labels;
    EXPECT_EQ(labels, 2u) << words;
}

}  // namespace
}  // namespace neska
