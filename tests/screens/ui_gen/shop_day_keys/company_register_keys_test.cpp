#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTest>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/main/main_page.h"
#include "base/services/background_worker.h"
#include "base/services/cache_service.h"
#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "base/services/timer_host.h"
#include "base/tools/dyn_value.h"
#include "logic/email/email_provider.h"
#include "logic/services/login_service.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/sync_service_import.h"
#include "model/om_api/user.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_company.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_company_peppol.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_company_register_peppol.h"
#include "screens/ui_gen/shop_day_keys/settings_keys.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/user_password.h"
#include "support/access_point_server.h"
#include "support/mail_services.h"
#include "support/program_start.h"
#include "support/rest_account.h"
#include "support/rest_peppol.h"
#include "support/rest_server.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"

namespace neska {
namespace company_register_keys_test {

namespace keys = test::settings_keys;

// Every table the first import of a folder reads from its server.
const char* const kServerTables[] = {
    "codes", "incodes", "anacode", "anastru", "field",   "table",  "status",     "jnl",    "user",
    "ugroup", "rights", "dochead", "docdet",  "docpay",  "pay",    "fidel",      "color",  "colrange",
    "discount", "histtype", "category", "agentpos", "art", "price", "artpart",   "stkmin", "barcode",
    "lotser", "stk",    "cust",    "pers",    "hist",    "histfolder", "attach"};

constexpr const char* kApiUser = "anna";
constexpr const char* kApiPassword = "api-Secret-77";
constexpr const char* kUser = "ANNA";
constexpr const char* kPassword = "user-Secret-55";
constexpr const char* kToken = "tok-acme-0123456789";

std::string stored(const std::string& key) {
    const DynValue value = Settings::get(key);
    return value.isString() ? value.asString() : std::string();
}

// A company registered on the Peppol network through its window by the keyboard alone, on a
// device set up as a new user sets it up. The folder's server, the access point and the mail
// service are local test servers; the server's account record gives the company's defaults.
class CompanyRegisterKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        test::prepareProgramStart();
        if (HasFatalFailure()) return;
        CloudDbAccess folder;
        folder.dbType = "sql-server";
        folder.dbName = "acme";
        folder.dbToken = kToken;
        folder.prefixId = "AC";
        folder.companyVatCountry = "BE";
        folder.companyVatNumber = "0123.456.749";
        rest.setLoginAccount(kApiUser, kApiPassword, "[" + folder.toJsonText() + "]");
        rest.setExpectedAccess(kToken, "acme");
        for (const char* table : kServerTables) rest.addTable(table);
        User user;
        user.sysUId = "SYS11";
        user.userId = kUser;
        user.passwordHash = UserPassword::encryptUserPassword(kUser, kPassword);
        rest.seed("user", {test::RestServer::Json::parse(user.toJsonText())});
        account.install(rest);
        test::RestAccount::Json company = test::RestAccount::company();
        company["name"] = "Dupont et Fils SPRL";
        company["address"] = "Rue Haute, 12\n1000 Bruxelles";
        company["phone"] = "+32 2 555 01 23";
        company["email"] = "info@dupont.test";
        company["vatNumber"] = "0123.456.749";
        account.setCompanyBody(company.dump());
        EmailProvider::clear();
        providers.answer(200, test::MailServiceServers::Json::array({mail.mailgunEntry()}).dump());
        copies = test::installPeppolRoutes(rest);
        accessPoint.serveCredentials(rest);
        rest.start();
        accessPoint.start();
        baseUrl = SessionService::baseUrl();
        SessionService::setBaseUrl(rest.baseUrl());
        TimerHost::install(std::make_shared<QtTimerHost>());
    }
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        // Before their servers go.
        SyncServiceExport::cancelRunning();
        SyncServiceImport::cancelRunning();
        BackgroundWorker::waitAll();
        LoginService::logout();
        SessionService::setApiAccount("", "");
        EmailProvider::clear();
        GenListForm::clearRegisteredAll();
        TimerHost::install(nullptr);
        accessPoint.stop();
        rest.stop();
        SessionService::setBaseUrl(baseUrl);
    }

    PageStack* pages() const { return window->pageStack(); }
    std::string topTable() const { return test::topTableOf(pages()); }

    // The codes mailed so far, in order, read from the messages the mail service received.
    std::vector<std::int64_t> mailedCodes() const {
        std::vector<std::int64_t> out;
        const std::string lead = "Your confirmation code is: ";
        for (const test::MailServiceServers::Post& post : mail.mailgunPosts())
            for (const auto& [name, value] : post.fields)
                if (name == "text" && value.rfind(lead, 0) == 0) out.push_back(std::stoll(value.substr(lead.size())));
        return out;
    }

    // Company data from the main menu's Settings, on a device set up as a new user sets it up.
    void openCompanyData() {
        keys::setUpAsANewUser(window, {kApiUser, kApiPassword, kUser, kPassword, 'a', "acme"});
        if (HasFatalFailure()) return;
        test::openMenuEntryByKeys(pages(), "Settings");
        if (HasFatalFailure()) return;
        keys::openTile(pages(), "Company data");
        if (HasFatalFailure()) return;
        // A folder without a company name takes the account's company from the server.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return topTable() == GenListForms::settingsCompany &&
                   keys::editText(pages(), "@COMPANY_NAME") == "Dupont et Fils SPRL";
        }, 20000)) << topTable() << " " << keys::editText(pages(), "@COMPANY_NAME");
    }
    // What the account does not say, typed; the integration environment chosen; Register.
    void fillInAndRegister() {
        keys::typeInto(pages(), "@COMPANY_IBAN", "BE68539007547034");
        if (HasFatalFailure()) return;
        keys::typeInto(pages(), "@COMPANY_WEB", "https://dupont.test");
        if (HasFatalFailure()) return;
        keys::chooseByLetter(pages(), "@COMPANY_PEPPOL_ENVIRONMENT", 'I', "integration");
        if (HasFatalFailure()) return;
        keys::pressButton(pages(), "registerUpdate");
    }
    // The registration page shown, with its mail number `count` received.
    void awaitRegistrationPage(std::size_t count) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == GenListForms::settingsCompanyRegisterPeppol; }, 20000))
            << topTable();
        ASSERT_TRUE(QTest::qWaitFor([&] { return mailedCodes().size() == count; }, 20000)) << mailedCodes().size();
    }
    void typeCodeAndConfirm(std::int64_t code) {
        keys::typeInto(pages(), "code", QString::number(code));
        if (HasFatalFailure()) return;
        keys::pressButton(pages(), "btnConfirm");
    }
    // Back on the company page, built again with what the registration stored.
    void awaitCompanyPageOffering(const std::string& registerCaption) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == GenListForms::settingsCompany; }, 30000))
            << topTable() << " " << keys::shownTexts(pages()) << " suppliers " << accessPoint.supplierBodies().size();
        const auto offered = [&] {
            auto* control = pages()->currentWidget()->findChild<ButtonControl*>("registerUpdate");
            return control && control->button() && control->button()->text().contains(registerCaption.c_str());
        };
        ASSERT_TRUE(QTest::qWaitFor(offered, 20000));
        CacheService::clearSettings();
    }

    test::SandboxHome home;
    test::RestServer rest;
    test::RestAccount account;
    test::EmailProviderRoute providers{rest};
    test::MailServiceServers mail;
    test::AccessPointServer accessPoint;
    std::shared_ptr<test::PeppolCopies> copies;
    std::string baseUrl;
    std::unique_ptr<MainPage> window;
};

TEST_F(CompanyRegisterKeysTest, TheCodeFromTheMailRegistersTheCompanyInIntegration) {
    openCompanyData();
    if (HasFatalFailure()) return;
    EXPECT_EQ(keys::editText(pages(), "@COMPANY_CITY"), "Bruxelles");
    fillInAndRegister();
    if (HasFatalFailure()) return;

    // The registration page mails its code to the account's address.
    awaitRegistrationPage(1);
    if (HasFatalFailure()) return;
    EXPECT_EQ(mail.mailgunPosts().at(0).fields.at(1).second, "me@acme.test");
    // A wrong code first: the page says so, Enter closes the message, and the page stays.
    const std::int64_t good = mailedCodes()[0];
    typeCodeAndConfirm(good == 999999 ? 100000 : good + 1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return keys::messageTexts().find(UiGenSettingsCompanyRegisterPeppol::kWrongCode) != std::string::npos;
    }, 10000)) << keys::shownTexts(pages());
    keys::press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr; }, 5000))
        << "Enter left the message open: focus on " << keys::focusName();
    // No window manager here: the window is made active again as a desktop's makes it, and its
    // focus is back on the button pressed.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys::focusName().find("btnConfirm") != std::string::npos; }, 5000))
        << keys::focusName();
    EXPECT_EQ(topTable(), GenListForms::settingsCompanyRegisterPeppol);
    EXPECT_TRUE(accessPoint.supplierBodies().empty());
    typeCodeAndConfirm(good);
    if (HasFatalFailure()) return;

    // Back on the company page, which now offers the update of the sender.
    awaitCompanyPageOffering("Update");
    if (HasFatalFailure()) return;
    const std::string uuid = stored("COMPANY_ZAVIVI_UUID");
    ASSERT_FALSE(uuid.empty());
    EXPECT_EQ(stored("COMPANY_PEPPOL_ENVIRONMENT"), "integration");
    EXPECT_EQ(stored("COMPANY_IBAN"), "BE68539007547034");
    EXPECT_TRUE(accessPoint.knowsSupplier(uuid));
    ASSERT_EQ(accessPoint.supplierBodies().size(), 1u);
    EXPECT_NE(accessPoint.supplierBodies()[0].find("BE68539007547034"), std::string::npos);
    EXPECT_NE(accessPoint.supplierBodies()[0].find("Dupont et Fils SPRL"), std::string::npos);
    const std::vector<test::PeppolCopies::Json> backups = copies->all();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].value("Action", ""), "register");
    EXPECT_EQ(backups[0].value("Type", ""), "integration");
    EXPECT_EQ(backups[0].value("PeppolVatId", ""), uuid);
    EXPECT_EQ(backups[0].value("VatNumber", ""), "0123456749");
    EXPECT_EQ(mailedCodes().size(), 1u) << "one code per opening";
}

// Registered in integration, then switched: unregistered there and registered anew in production,
// each step with its own mailed code and backup.
TEST_F(CompanyRegisterKeysTest, SwitchingToProductionTakesANewCodeAndANewSupplier) {
    openCompanyData();
    if (HasFatalFailure()) return;
    fillInAndRegister();
    if (HasFatalFailure()) return;
    awaitRegistrationPage(1);
    if (HasFatalFailure()) return;
    typeCodeAndConfirm(mailedCodes()[0]);
    if (HasFatalFailure()) return;
    awaitCompanyPageOffering("Update");
    if (HasFatalFailure()) return;
    const std::string integration = stored("COMPANY_ZAVIVI_UUID");
    ASSERT_FALSE(integration.empty());

    // The access point takes the tokens of both environments from here on.
    accessPoint.setEnvironment("*");
    keys::pressButton(pages(), "switchToProduction");
    if (HasFatalFailure()) return;
    awaitRegistrationPage(2);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(QTest::qWaitFor([&] { return keys::shownTexts(pages()).find("(in production)") != std::string::npos; },
                                5000))
        << keys::shownTexts(pages());
    typeCodeAndConfirm(mailedCodes()[1]);
    if (HasFatalFailure()) return;
    awaitCompanyPageOffering("Update");
    if (HasFatalFailure()) return;
    // Built again in production, where it stays: the page offers no switch any more.
    const auto switchOffered = [&] {
        auto* control = pages()->currentWidget()->findChild<ButtonControl*>("switchToProduction");
        return control && control->isVisible();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !switchOffered(); }, 10000));

    EXPECT_EQ(stored("COMPANY_PEPPOL_ENVIRONMENT"), "production");
    const std::string production = stored("COMPANY_ZAVIVI_UUID");
    EXPECT_FALSE(production.empty());
    EXPECT_NE(production, integration);
    EXPECT_EQ(accessPoint.deletedSuppliers(), std::vector<std::string>{integration});
    EXPECT_TRUE(accessPoint.knowsSupplier(production));
    std::vector<std::string> steps;
    for (const test::PeppolCopies::Json& copy : copies->all())
        steps.push_back(copy.value("Action", "") + " " + copy.value("Type", "") + " " + copy.value("PeppolVatId", ""));
    EXPECT_EQ(steps, (std::vector<std::string>{"register integration " + integration,
                                               "unregister integration " + integration,
                                               "register production " + production}));
}

// The import of received Peppol documents opens from the Process menu of a company that receives
// documents over Peppol: the task's launcher, on top.
TEST_F(CompanyRegisterKeysTest, TheImportOfReceivedDocumentsOpensFromTheProcessMenuOfAReceiver) {
    keys::setUpAsANewUser(window, {kApiUser, kApiPassword, kUser, kPassword, 'a', "acme"});
    if (HasFatalFailure()) return;
    ASSERT_EQ(Settings::save(SettingsCompany::keyPeppolReceiver(), true), "");
    test::openMenuEntryByKeys(pages(), "Process");
    if (HasFatalFailure()) return;
    keys::openTile(pages(), "Import documents from Peppol");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == "BaseBL"; }, 10000)) << topTable();
    const auto* form = std::get_if<GenFormArguments>(&pages()->top()->settings.arguments);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->parentTableName, "process.ImportPeppol");
    EXPECT_NE(keys::shownTexts(pages()).find("Import documents from Peppol"), std::string::npos)
        << keys::shownTexts(pages());
}

// The suppliers registered at the access point open from the company's Peppol settings, reached
// by the company page's Advanced button.
TEST_F(CompanyRegisterKeysTest, ThePeppolSuppliersOpenFromTheCompanysPeppolSettings) {
    openCompanyData();
    if (HasFatalFailure()) return;
    keys::pressButton(pages(), UiGenSettingsCompany::kAdvanced);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == GenListForms::settingsCompanyPeppol; }, 20000))
        << topTable() << " " << keys::shownTexts(pages());
    keys::pressButton(pages(), UiGenSettingsCompanyPeppol::kSuppliers);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == GenListForms::peppolSupplier; }, 10000)) << topTable();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return keys::shownTexts(pages()).find("Click Refresh to load the Peppol suppliers") != std::string::npos;
    }, 10000)) << keys::shownTexts(pages());
}

}  // namespace company_register_keys_test
}  // namespace neska
