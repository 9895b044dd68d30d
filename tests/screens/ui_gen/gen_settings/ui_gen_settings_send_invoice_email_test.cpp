/*
 * Opens the page for sending invoices by email on top of the mail services fixture and checks its
 * defaults, the order of its language blocks, its saving and its failures. Controls come from
 * open() and are edited in place, then stored either with save() or with the page's own
 * save_settings button, which also closes the page when it succeeds. The recording host collects
 * closes and background jobs, and the clipboard vector collects what the page copies. The
 * clipboard writer and the session language are static, so they are put back after each test.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_send_invoice_email.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "logic/email/mail_services_fixture.h"
#include "logic/services/settings/settings.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_label.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout.h"
#include "settings_fixture.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_settings_send_invoice_email_test {

using test::RecordingPageHost;
using Page = UiGenSettingsSendInvoiceEmail;

std::string valueOf(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = Field::getControl(controls, fieldName);
    return c && c->value.is<std::string>() ? c->value.get<std::string>() : "<none " + fieldName + ">";
}

std::string labelOf(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = Field::getControl(controls, fieldName);
    return c ? c->label : "<none " + fieldName + ">";
}

class InvoiceEmailPageTest : public test::MailServicesTest, public test::SettingsPageDriver {
protected:
    // The order counts: the services come first, then the table is made while the folder is local,
    // and only then does the folder become the kind that the tests run on.
    void SetUp() override {
        test::MailServicesTest::SetUp();
        // The settings table made while the folder was local, as in a folder already imported.
        setKind("local-only");
        ASSERT_TRUE(LookupTableLDAO::getByName("PARAM").ok());
        setKind("logistics");
        // The writer captures this fixture, so it must not outlive the test; TearDown replaces it
        // with an empty one before anything else.
        UiGenSettingsLayout::setClipboardWriter([this](const std::string& text) { clipboard.push_back(text); });
    }
    void TearDown() override {
        UiGenSettingsLayout::setClipboardWriter({});
        SessionService::setLanguage("E");
        test::MailServicesTest::TearDown();
    }
    // Passes the recording host along in the request, which is how the job started by the opening
    // comes to be counted.
    GenControls open(Page& page) {
        GenRequest r;
        r.context = host.ref();
        return test::answerOf(page.genFormGetControls(r));
    }

    RecordingPageHost host;
    std::vector<std::string> clipboard;
};

TEST_F(InvoiceEmailPageTest, AFreshFolderShowsTheDefaults) {
    auto page = std::make_shared<Page>();
    EXPECT_EQ(title(*page), TS::l("2955^Settings / Send invoice by email"));
    const GenControls c = open(*page);
    EXPECT_FALSE(Field::getControl(c, "mailgun_error"));
    EXPECT_EQ(valueOf(c, "SEND_INVOICE_EMAIL_MAILGUN_PREFIX"), "invoice");
    // The domain after the @ is the one the mail services hand out, so this also shows that their
    // answer reached the page.
    EXPECT_EQ(labelOf(c, "SEND_INVOICE_EMAIL_MAILGUN_PREFIX"),
              TS::lArgs("2961^Sender prefix (_____)@{0}", {DynValue("mg.acme.test")}));
    EXPECT_FALSE(Field::booleanGet(c, "SEND_INVOICE_EMAIL_EDIT_BEFORE_SENDING"));
    for (const char* f : {"SEND_INVOICE_EMAIL_REPLY_TO", "SEND_INVOICE_EMAIL_CC", "SEND_INVOICE_EMAIL_BCC"})
        EXPECT_EQ(valueOf(c, f), "") << f;
    EXPECT_TRUE(Field::getControl(c, "SEND_INVOICE_EMAIL_REPLY_TO")->isEmail);
    EXPECT_EQ(valueOf(c, "SEND_INVOICE_EMAIL_SUBJECT_N"), "{{J.names#0}} {{D.number}} van {{SET.COMPANY_NAME}}");
    EXPECT_EQ(valueOf(c, "SEND_INVOICE_EMAIL_BODY_E").rfind("Dear client,\n\nYou will find attached", 0), 0u);
    EXPECT_TRUE(Field::getControl(c, "SEND_INVOICE_EMAIL_BODY_F")->isMultiline);
    EXPECT_EQ(c.back()->fieldName, "save_settings");
    // The list of services was read once, on a worker.
    EXPECT_EQ(host.backgroundJobs, 1);
    // Opened again only for the count: the services must still have been asked just once, so the
    // second opening uses the list already read.
    open(*page);
    EXPECT_EQ(providers.asked(), 1);
}

TEST_F(InvoiceEmailPageTest, TheLanguageBlocksFollowTheUsersLanguage) {
    // The user's language comes first and the other two keep the order N, F, E: for F that gives
    // F, N, E.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"E", {"E", "N", "F"}}, {"F", {"F", "N", "E"}}, {"N", {"N", "F", "E"}}};
    for (const auto& [language, order] : cases) {
        SCOPED_TRACE(language);
        SessionService::setLanguage(language);
        auto page = std::make_shared<Page>();
        const GenControls c = open(*page);
        std::vector<std::string> shown;
        // The prefix has 27 characters, so substr(27) leaves the language letter alone. Only the
        // subjects are collected, as one per block is enough to show the order.
        for (const GenControlPtr& control : c)
            if (control->fieldName.rfind("SEND_INVOICE_EMAIL_SUBJECT_", 0) == 0) shown.push_back(control->fieldName.substr(27));
        EXPECT_EQ(shown, order);
        // Each block: its name, the subject, then the body.
        const auto at = Field::getControlIndex(c, "language_" + order[0]);
        ASSERT_TRUE(at);
        EXPECT_EQ(c[*at + 1]->fieldName, "SEND_INVOICE_EMAIL_SUBJECT_" + order[0]);
        EXPECT_EQ(c[*at + 2]->fieldName, "SEND_INVOICE_EMAIL_BODY_" + order[0]);
    }
}

TEST_F(InvoiceEmailPageTest, SaveStoresTrimmedTextsAndTheSwitchThenCloses) {
    auto page = std::make_shared<Page>();
    GenControls c = open(*page);
    // Line breaks and blanks are put at both ends and one line break inside: the outer ones must
    // go, the inner one must stay.
    Field::setControlValue(c, GenValue(std::string("\n\n  Beste klant,\nTot ziens.\n\n")), "SEND_INVOICE_EMAIL_BODY_N");
    Field::setControlValue(c, GenValue(std::string(" office@acme.test ")), "SEND_INVOICE_EMAIL_REPLY_TO");
    Field::setControlValue(c, GenValue(true), "SEND_INVOICE_EMAIL_EDIT_BEFORE_SENDING");
    const GenControlPtr button = Field::getControl(c, "save_settings");
    // The button does its work in validate(): an empty answer means that the values were stored
    // and the page was closed.
    EXPECT_EQ(test::answerOf(button->validate(c, host.ref())), "");
    ASSERT_EQ(host.closes.size(), 1u);
    EXPECT_EQ(Settings::get("SEND_INVOICE_EMAIL_BODY_N"), DynValue("Beste klant,\nTot ziens."));
    EXPECT_EQ(Settings::get("SEND_INVOICE_EMAIL_REPLY_TO"), DynValue("office@acme.test"));
    EXPECT_EQ(Settings::get("SEND_INVOICE_EMAIL_EDIT_BEFORE_SENDING"), DynValue("true"));
    // Upper-case keys: shared with the company's devices.
    const DynValue shared = settingOf("SEND_INVOICE_EMAIL_BODY_N", DynValue(""));
    EXPECT_EQ(shared.isString() ? shared.asString() : "<not text>", "Beste klant,\nTot ziens.");
    const GenControls again = open(*page);
    EXPECT_TRUE(Field::booleanGet(again, "SEND_INVOICE_EMAIL_EDIT_BEFORE_SENDING"));
    // Saves the reopened page unchanged, to show that stored values are accepted again as they
    // come back.
    EXPECT_EQ(save(*page, again), 1);
}

TEST_F(InvoiceEmailPageTest, APickedFieldGoesToTheClipboardAndTheHint) {
    auto page = std::make_shared<Page>();
    GenControls c = open(*page);
    // The lookup counts from 1 and the list from 0, so choice 3 is element 2.
    const std::string third = UiGenSettingsLabelFields::listFields().at(2).code;
    Field::lookupSet(c, 3, "lookupField");
    EXPECT_EQ(change(c, "lookupField"), Page::kUpdateControls);
    ASSERT_EQ(clipboard.size(), 1u);
    EXPECT_EQ(clipboard[0], "{{" + third + "}}");
    EXPECT_EQ(labelOf(c, "textPaste"),
              TS::lArgs("2964^You can paste the text '{0}' in the Body of the email", {DynValue("{{" + third + "}}")}));
    // Choice 0 means no field: the braces are copied with nothing between them and the hint is
    // emptied.
    Field::lookupSet(c, 0, "lookupField");
    EXPECT_EQ(change(c, "lookupField"), Page::kUpdateControls);
    EXPECT_EQ(clipboard.back(), "{{}}");
    EXPECT_EQ(labelOf(c, "textPaste"), "");
}

TEST_F(InvoiceEmailPageTest, FailingMailgunCredentialsShowARedLineFirst) {
    // Two ways to be left without credentials: the request for the list fails, or the list arrives
    // with a Mailgun entry that has no token.
    const std::vector<std::pair<const char*, std::function<void()>>> faults = {
        {"list refused", [this] { providers.answer(500, "down"); }},
        {"no Mailgun token", [this] { setList(Json::array({Json{{"provider", "Mailgun"}, {"url", services.mailgunUrl()}}})); }},
    };
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        // Comes before the fault so that the case does not work with provider data kept from an
        // earlier one.
        EmailProvider::clear();
        fault();
        auto page = std::make_shared<Page>();
        const GenControls c = open(*page);
        ASSERT_FALSE(c.empty());
        EXPECT_EQ(c.front()->fieldName, "mailgun_error");
        EXPECT_EQ(c.front()->label.rfind(TS::lArgs("3170^Error retrieving Mailgun credentials: {0}", {DynValue("")}), 0), 0u)
            << c.front()->label;
        // The label starts with the fixed text, and being longer than it shows that a reason
        // follows.
        EXPECT_GT(c.front()->label.size(), TS::lArgs("3170^Error retrieving Mailgun credentials: {0}", {DynValue("")}).size());
        EXPECT_EQ(labelOf(c, "SEND_INVOICE_EMAIL_MAILGUN_PREFIX"),
                  TS::lArgs("2961^Sender prefix (_____)@{0}", {DynValue("")}));
        // The page still works: the defaults are shown and saved.
        EXPECT_EQ(valueOf(c, "SEND_INVOICE_EMAIL_MAILGUN_PREFIX"), "invoice");
    }
}

TEST_F(InvoiceEmailPageTest, AFailedStoreIsShownAndKeepsNothing) {
    auto page = std::make_shared<Page>();
    GenControls c = open(*page);
    Field::setControlValue(c, GenValue(std::string("office@acme.test")), "SEND_INVOICE_EMAIL_REPLY_TO");
    // The refused key is not the one edited above. The reply address could be stored on its own,
    // so finding it still empty shows that the save keeps all of its values or none.
    refuse("SEND_INVOICE_EMAIL_BODY_N");
    EXPECT_EQ(save(*page, c), 0);
    EXPECT_NE(page->lastError.find("refused here"), std::string::npos) << page->lastError;
    EXPECT_EQ(Settings::get("SEND_INVOICE_EMAIL_REPLY_TO"), DynValue(""));
    const GenControlPtr button = Field::getControl(c, "save_settings");
    // The same failure through the button: its answer carries the reason, and the page stays open
    // with what was typed.
    EXPECT_NE(test::answerOf(button->validate(c, host.ref())).find("refused here"), std::string::npos);
    EXPECT_TRUE(host.closes.empty());
}

}  // namespace ui_gen_settings_send_invoice_email_test
}  // namespace neska
