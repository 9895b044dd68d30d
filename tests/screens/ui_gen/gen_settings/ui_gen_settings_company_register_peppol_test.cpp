#include "screens/ui_gen/gen_settings/ui_gen_settings_company_register_peppol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "logic/services/settings/settings.h"
#include "peppol_register_fixture.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "support/answer_of.h"
#include "support/holding_page_host.h"
#include "support/recording_page_host.h"
#include "support/rest_account.h"
#include "support/rest_server.h"
#include "support/temp_dir.h"

namespace neska {
namespace ui_gen_settings_company_register_peppol_test {

using Page = UiGenSettingsCompanyRegisterPeppol;
using test::RecordingPageHost;

std::shared_ptr<Page> registerPage() { return std::make_shared<Page>(); }

GenControls openPage(Page& page, RecordingPageHost& host, const std::string& subForm = "") {
    GenRequest r;
    r.context = host.ref();
    r.subForm = subForm;
    return test::answerOf(page.genFormGetControls(r));
}

// The page's first text: the explanation, or the failure shown in place of the form.
std::string firstText(const GenControls& controls) {
    return controls.empty() || !controls.front() ? std::string() : controls.front()->label;
}

// The code typed, then the field's own check and the confirmation.
std::string typeAndConfirm(const GenControls& controls, std::int64_t code, RecordingPageHost& host,
                           std::string* fieldAnswer = nullptr) {
    Field::integerSet(controls, code, Page::kCode);
    const std::string check = test::CompanyPageDriver::press(controls, Page::kCode, host);
    if (fieldAnswer) *fieldAnswer = check;
    return test::CompanyPageDriver::press(controls, Page::kConfirm, host);
}

class RegisterPeppolTest : public test::PeppolRegisterTest {};

// Opened without the account typed at initialisation during this run: only the text, no request.
TEST_F(RegisterPeppolTest, NotInitialisedShowsTheTextAndMailsNothing) {
    SessionService::setApiAccount("", "");
    auto page = registerPage();
    RecordingPageHost host;
    const GenControls controls = openPage(*page, host);
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(firstText(controls),
              "To register your company to Peppol, you have to re-initialize Neska.\n"
              "Please sign out and return to the initialization form.");
    EXPECT_TRUE(mail.mailgunPosts().empty());
    EXPECT_EQ(companyReads(), 0);
}

// Each failing check shows its text in place of the form, and no code goes out.
TEST_F(RegisterPeppolTest, FailingChecksShowTheirTextAndMailNothing) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string subForm;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"the reseller's VAT number", [this] { serverCompany("Dupont et Fils SPRL", "0123.456.848"); }, "",
         "Your VAT number BE0123456749 does not match the one registered by your reseller BE0123456848."},
        {"the initialisation's VAT number",
         [] {
             CloudDbAccess access = *SessionService::apiParam().cloudDbAccess;
             access.companyVatNumber = "0999.999.999";
             SessionService::setCloudDbAccess(access);
         },
         "",
         "Your VAT number BE0123456749 does not match the one registered when you initialized Neska (BE0999999999). "
         "\nPlease reinitialize Neska (Sign out and return to initialize form)."},
        {"no e-mail address",
         [this] {
             test::RestAccount::Json user = test::RestAccount::user();
             user["email"] = "";
             account.setUserBody(user.dump());
         },
         "", "Your reseller did not registered your email address. Please contact them."},
        {"an empty environment", [] { set("COMPANY_PEPPOL_ENVIRONMENT", ""); }, "",
         "Please select a valid Peppol environment."},
        {"an empty environment, switching", [] { set("COMPANY_PEPPOL_ENVIRONMENT", ""); }, Page::kSwitchToProduction,
         "Please select a valid Peppol environment."},
        {"an unknown environment", [] { set("COMPANY_PEPPOL_ENVIRONMENT", "staging"); }, "",
         "Please select a valid Peppol environment."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        auto page = registerPage();
        RecordingPageHost host;
        const GenControls controls = openPage(*page, host, c.subForm);
        ASSERT_EQ(controls.size(), 1u);
        EXPECT_EQ(firstText(controls), c.text);
        EXPECT_TRUE(mail.mailgunPosts().empty());
        // Back to the fixture's folder.
        serverCompany("Dupont et Fils SPRL", "0123.456.749");
        account.setUserBody(test::RestAccount::user().dump());
        CloudDbAccess access = *SessionService::apiParam().cloudDbAccess;
        access.companyVatNumber = "0123.456.749";
        SessionService::setCloudDbAccess(access);
        set("COMPANY_PEPPOL_ENVIRONMENT", "integration");
    }
}

// The supplier's BE0123456749 equals the record's BE and 0123.456.749; the page says what is
// registered, in which environment, and mails the account's address from the sending domain.
TEST_F(RegisterPeppolTest, TheFormTellsWhatIsRegisteredAndMailsTheFirstCode) {
    auto page = registerPage();
    RecordingPageHost host;
    const GenControls controls = openPage(*page, host);
    ASSERT_TRUE(Field::getControl(controls, Page::kCode));
    EXPECT_EQ(firstText(controls),
              "You are about to register your company to the peppol network (in integration).\n"
              "Dupont et Fils SPRL\nBE0123456749\n\n"
              "We sent a confirmation code to your email address me@acme.test. Please check your email and enter "
              "the code here:");
    const std::vector<test::MailServiceServers::Post> posts = mail.mailgunPosts();
    ASSERT_EQ(posts.size(), 1u);
    std::vector<std::pair<std::string, std::string>> fields = posts[0].fields;
    EXPECT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"from", "noreply@mg.acme.test"}));
    EXPECT_EQ(fields[1], (std::pair<std::string, std::string>{"to", "me@acme.test"}));
    EXPECT_EQ(fields[2], (std::pair<std::string, std::string>{"subject", "Confirmation code to register to Peppol network"}));
    const std::vector<std::int64_t> codes = mailedCodes();
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_GE(codes[0], 100000);
    EXPECT_LE(codes[0], 999999);
    EXPECT_EQ(host.toasts, (std::vector<std::string>{"Sending code ...", "Code sent to me@acme.test"}));
    // The account records and the mail were asked from background jobs.
    EXPECT_GE(host.backgroundJobs, 2);
}

// A name that one of the two contains raises no warning; other names raise it, and the company
// can still register. A receiver is warned too.
TEST_F(RegisterPeppolTest, NameAndReceiverWarnings) {
    struct Case {
        const char* name;
        std::string serverName, companyName;
        bool receiver;
        bool nameWarning;
    };
    const std::vector<Case> cases = {
        {"contained", "DUPONT SHOP SRL", "Dupont Shop", false, false},
        {"different", "Atelier SRL", "Shop Ltd", false, true},
        {"different, a receiver", "Atelier SRL", "Shop Ltd", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serverCompany(c.serverName, "0123.456.749");
        set("COMPANY_NAME", c.companyName);
        ASSERT_EQ(Settings::save("COMPANY_PEPPOL_RECEIVER", DynValue(c.receiver)), "");
        set("COMPANY_ZAVIVI_UUID", "");
        auto page = registerPage();
        RecordingPageHost host;
        const GenControls controls = openPage(*page, host);
        const std::string text = firstText(controls);
        const std::string warning = "WARNING: The company name you provided (" + c.companyName +
                                    ") does not match the one registered by your reseller (" + c.serverName + ").";
        EXPECT_EQ(text.find(warning) != std::string::npos, c.nameWarning) << text;
        EXPECT_EQ(text.find("WARNING: To register your company as a receiver in Neska") != std::string::npos, c.receiver)
            << text;
        if (c.nameWarning && !c.receiver)
            EXPECT_EQ(typeAndConfirm(controls, mailedCodes().back(), host), Page::kCloseForm);
    }
    EXPECT_EQ(accessPoint.supplierBodies().size(), 1u);
}

// Every code mailed by this opening holds: the first one after two resends registers, the
// settings, the access point and the server's copy showing it.
TEST_F(RegisterPeppolTest, TheFirstCodeAfterTwoResendsRegisters) {
    auto page = registerPage();
    RecordingPageHost host;
    const GenControls controls = openPage(*page, host);
    EXPECT_EQ(press(controls, Page::kResend, host), "");
    EXPECT_EQ(press(controls, Page::kResend, host), "");
    const std::vector<std::int64_t> codes = mailedCodes();
    ASSERT_EQ(codes.size(), 3u);
    std::string fieldAnswer;
    EXPECT_EQ(typeAndConfirm(controls, codes[0], host, &fieldAnswer), Page::kCloseForm);
    EXPECT_EQ(fieldAnswer, "");
    const std::string uuid = text("COMPANY_ZAVIVI_UUID");
    EXPECT_FALSE(uuid.empty());
    EXPECT_TRUE(accessPoint.knowsSupplier(uuid));
    ASSERT_EQ(copies->all().size(), 1u);
    EXPECT_EQ(text("COMPANY_PEPPOL_ENVIRONMENT"), "integration");
    EXPECT_EQ(host.toasts.back(), "Supplier registered in integration");
}

// A rebuild of the shown page mails nothing and keeps its codes; another opening mails a new
// code, and the earlier opening's codes no longer hold.
TEST_F(RegisterPeppolTest, OneCodePerOpeningAndAnEarlierOpeningsCodeIsRefused) {
    auto page = registerPage();
    RecordingPageHost first;
    GenControls controls = openPage(*page, first);
    controls = openPage(*page, first);
    ASSERT_EQ(mailedCodes().size(), 1u);
    const std::int64_t earlier = mailedCodes()[0];
    EXPECT_TRUE(page->isCodeValid(earlier));

    RecordingPageHost second;
    controls = openPage(*page, second);
    ASSERT_EQ(mailedCodes().size(), 2u);
    std::string fieldAnswer;
    if (mailedCodes()[1] != earlier) {
        EXPECT_EQ(typeAndConfirm(controls, earlier, second, &fieldAnswer), Page::kWrongCode);
        // The field checks the form only: it tells nothing of which code holds.
        EXPECT_EQ(fieldAnswer, "");
    }
    EXPECT_TRUE(accessPoint.supplierBodies().empty());
    EXPECT_EQ(typeAndConfirm(controls, mailedCodes()[1], second), Page::kCloseForm);
}

// Five wrong codes drop every code sent; a new code holds again. A code holds 15 minutes.
TEST_F(RegisterPeppolTest, FiveWrongCodesAndOldCodesAreRefused) {
    auto page = registerPage();
    auto clock = std::make_shared<Page::Clock::time_point>(Page::Clock::now());
    page->now = [clock] { return *clock; };
    RecordingPageHost host;
    const GenControls controls = openPage(*page, host);
    const std::int64_t good = mailedCodes().at(0);
    const std::int64_t wrong = good == 999999 ? 100000 : good + 1;
    for (int i = 1; i < Page::kMaxWrongCodes; ++i) EXPECT_EQ(typeAndConfirm(controls, wrong, host), Page::kWrongCode);
    EXPECT_EQ(typeAndConfirm(controls, wrong, host), Page::kTooManyWrong);
    EXPECT_EQ(typeAndConfirm(controls, good, host), Page::kTooManyWrong);
    EXPECT_TRUE(accessPoint.supplierBodies().empty());

    EXPECT_EQ(press(controls, Page::kResend, host), "");
    const std::int64_t fresh = mailedCodes().back();
    *clock += Page::kCodeValidity - std::chrono::seconds(1);
    EXPECT_TRUE(page->isCodeValid(fresh));
    *clock += std::chrono::seconds(1);
    EXPECT_FALSE(page->isCodeValid(fresh));
    EXPECT_EQ(typeAndConfirm(controls, fresh, host), Page::kWrongCode);
    EXPECT_TRUE(accessPoint.supplierBodies().empty());
}

// The wrong codes are counted across resends while a code still holds: four, a resend, one more
// drop every code sent, the older and the newer. The code of the next resend has a count of its own.
TEST_F(RegisterPeppolTest, WrongCodesAreCountedAcrossResends) {
    auto page = registerPage();
    RecordingPageHost host;
    const GenControls controls = openPage(*page, host);
    const std::int64_t first = mailedCodes().at(0);
    const auto wrongFor = [this] {
        const std::vector<std::int64_t> sent = mailedCodes();
        std::int64_t wrong = 100000;
        while (std::find(sent.begin(), sent.end(), wrong) != sent.end()) ++wrong;
        return wrong;
    };
    for (int i = 1; i < Page::kMaxWrongCodes; ++i) EXPECT_EQ(typeAndConfirm(controls, wrongFor(), host), Page::kWrongCode);
    EXPECT_EQ(press(controls, Page::kResend, host), "");
    const std::int64_t second = mailedCodes().at(1);
    EXPECT_EQ(typeAndConfirm(controls, wrongFor(), host), Page::kTooManyWrong);
    EXPECT_FALSE(page->isCodeValid(first));
    EXPECT_FALSE(page->isCodeValid(second));
    EXPECT_EQ(typeAndConfirm(controls, second, host), Page::kTooManyWrong);
    EXPECT_EQ(typeAndConfirm(controls, first, host), Page::kTooManyWrong);
    EXPECT_TRUE(accessPoint.supplierBodies().empty());

    EXPECT_EQ(press(controls, Page::kResend, host), "");
    const std::int64_t third = mailedCodes().at(2);
    for (int i = 1; i < Page::kMaxWrongCodes; ++i) EXPECT_EQ(typeAndConfirm(controls, wrongFor(), host), Page::kWrongCode);
    EXPECT_EQ(typeAndConfirm(controls, third, host), Page::kCloseForm);
    EXPECT_EQ(accessPoint.supplierBodies().size(), 1u);
}

// The code field runs its check on Enter and on leaving, uncounted: it answers by the form of the
// number alone, the same for the code sent as for any other six digits, and drops no code.
TEST_F(RegisterPeppolTest, TheCodeFieldChecksTheFormOnly) {
    auto page = registerPage();
    RecordingPageHost host;
    const GenControls controls = openPage(*page, host);
    const std::int64_t sent = mailedCodes().at(0);
    const std::int64_t other = sent == 999999 ? 100000 : sent + 1;
    struct Case {
        std::int64_t typed;
        const char* answer;
    };
    const std::vector<Case> cases = {{sent, ""},          {other, ""},          {100000, ""},
                                     {999999, ""},        {99999, Page::kWrongCode}, {1000000, Page::kWrongCode},
                                     {0, Page::kWrongCode}, {-123456, Page::kWrongCode}};
    for (int round = 0; round < 3; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            Field::integerSet(controls, c.typed, Page::kCode);
            EXPECT_EQ(test::CompanyPageDriver::press(controls, Page::kCode, host), c.answer);
        }
    // Twenty-four checks later the code still holds and confirms.
    EXPECT_TRUE(page->isCodeValid(sent));
    EXPECT_EQ(typeAndConfirm(controls, sent, host), Page::kCloseForm);
}

// Switching a company registered in integration unregisters it there and registers it anew
// in production, which becomes the folder's environment.
TEST_F(RegisterPeppolTest, SwitchingToProduction) {
    accessPoint.addSupplier("sup-old");
    set("COMPANY_ZAVIVI_UUID", "sup-old");
    set("COMPANY_IBAN_ZAVIVI_UUID", "sup-old-iban-1");
    set("COMPANY_NAME_ZAVIVI_UUID", "sup-old-name-1");
    auto page = registerPage();
    RecordingPageHost host;
    const GenControls controls = openPage(*page, host, Page::kSwitchToProduction);
    EXPECT_NE(firstText(controls).find("(in production)"), std::string::npos);
    accessPoint.setEnvironment("*");
    EXPECT_EQ(typeAndConfirm(controls, mailedCodes().at(0), host), Page::kCloseForm);
    EXPECT_EQ(accessPoint.deletedSuppliers(), std::vector<std::string>{"sup-old"});
    EXPECT_EQ(text("COMPANY_PEPPOL_ENVIRONMENT"), "production");
    const std::string uuid = text("COMPANY_ZAVIVI_UUID");
    EXPECT_NE(uuid, "sup-old");
    EXPECT_FALSE(uuid.empty());
    ASSERT_EQ(accessPoint.supplierBodies().size(), 1u);
    // Created anew: no id of the old registration travels.
    EXPECT_EQ(accessPoint.supplierBodies()[0].find("sup-old"), std::string::npos);
    const std::vector<std::string> toasts(host.toasts.end() - 4, host.toasts.end());
    EXPECT_EQ(toasts, (std::vector<std::string>{"Unregistering from integration ...", "Supplier unregistered",
                                                "Registering to production ...", "Supplier registered in production"}));
}

// The access point registered the company but the server kept no copy: the text says so, the
// page stays open with its codes, and the ids are stored.
TEST_F(RegisterPeppolTest, AFailedBackupAfterAGoodRegistration) {
    rest.failRoute("POST", "registerpeppol", test::RestServer::Failure::withStatus(500, "down"));
    auto page = registerPage();
    RecordingPageHost host;
    const GenControls controls = openPage(*page, host);
    const std::int64_t code = mailedCodes().at(0);
    const std::string answer = typeAndConfirm(controls, code, host);
    EXPECT_NE(answer, Page::kCloseForm);
    EXPECT_FALSE(answer.empty());
    EXPECT_EQ(page->lastError, answer);
    EXPECT_NE(answer.find("has been correctly registered to Peppol in integration"), std::string::npos) << answer;
    EXPECT_FALSE(text("COMPANY_ZAVIVI_UUID").empty());
    EXPECT_TRUE(page->isCodeValid(code));
}

// While the mail of a resend waits, neither button starts.
TEST_F(RegisterPeppolTest, OneButtonAtATime) {
    auto page = registerPage();
    test::HoldingPageHost host;
    const GenControls controls = openPage(*page, host);
    host.holdBackground = true;
    test::SharedAnswer<std::string> resend;
    spawn(test::keepAnswer(Field::getControl(controls, Page::kResend)->validate(controls, host.ref()), resend),
          [](const std::string& e) { ADD_FAILURE() << e; });
    ASSERT_EQ(host.heldJobs(), 1);
    Field::integerSet(controls, mailedCodes().at(0), Page::kCode);
    EXPECT_EQ(press(controls, Page::kConfirm, host), Page::kRunning);
    EXPECT_EQ(press(controls, Page::kResend, host), Page::kRunning);
    host.holdBackground = false;
    host.releaseBackground();
    ASSERT_TRUE(resend);
    EXPECT_EQ(*resend, "");
    EXPECT_EQ(press(controls, Page::kConfirm, host), Page::kCloseForm);
}

// Codes are six digits, drawn afresh each time.
TEST(RegisterPeppolCodes, SixDigitsDrawnAfresh) {
    std::set<std::int64_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::int64_t code = Page::getRandomSixDigits();
        ASSERT_GE(code, 100000);
        ASSERT_LE(code, 999999);
        seen.insert(code);
    }
    EXPECT_GT(seen.size(), 1900u);
}

// With every log on, neither the codes nor the account's password reach the log.
TEST_F(RegisterPeppolTest, NoCodeOrPasswordInTheLog) {
    test::TempDir logs;
    const std::string savedPath = LogService::logPath;
    const int savedLevel = LogService::logLevel;
    const int savedApi = LogService::logLevelApi;
    LogService::logPath = logs.path().string() + "/";
    LogService::logLevel = 9;
    LogService::logLevelApi = 9;
    auto page = registerPage();
    RecordingPageHost host;
    const GenControls controls = openPage(*page, host);
    EXPECT_EQ(press(controls, Page::kResend, host), "");
    EXPECT_EQ(typeAndConfirm(controls, 1, host), Page::kWrongCode);
    EXPECT_EQ(typeAndConfirm(controls, mailedCodes().at(0), host), Page::kCloseForm);
    LogService::logPath = savedPath;
    LogService::logLevel = savedLevel;
    LogService::logLevelApi = savedApi;
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(logs.path())) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        all += s.str();
    }
    for (const std::int64_t code : mailedCodes())
        EXPECT_EQ(all.find(std::to_string(code)), std::string::npos) << code;
    EXPECT_EQ(all.find(test::RestAccount::kPassword), std::string::npos);
}

}  // namespace ui_gen_settings_company_register_peppol_test
}  // namespace neska
