/*
 * Drives the company settings page from stored settings to stored settings: a test writes
 * settings, opens the page on a test host, edits controls or presses buttons, then checks the
 * answer, the stored values, the pushed pages and the job counts. Settings must be in place before
 * the page is opened, because the opening decides which controls exist and notes the old Peppol
 * start date. Controls belong to one opening, so tests open the page again after an answer that
 * asks for a rebuild. With a recording host, background work is done when the call returns; a
 * holding host parks it until released, which lets tests look at the state in between.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_company.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <variant>
#include <string>
#include <utility>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/services/toast.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "company_page_fixture.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/access_point_server.h"
#include "support/answer_of.h"
#include "support/holding_page_host.h"
#include "support/must.h"
#include "support/recording_page_host.h"
#include "support/rest_account.h"
#include "support/rest_peppol.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/services/store_faults.h"

namespace neska {
namespace ui_gen_settings_company_test {

using test::must;
using test::RecordingPageHost;
using C = SettingsCompany;

// Gives each case a new page object, so the chosen booking company, the last error and the old
// start date of one case cannot reach the next.
std::shared_ptr<UiGenSettingsCompany> companyPage() { return std::make_shared<UiGenSettingsCompany>(); }

// std::get throws when the route carries another kind of argument, so a wrong page fails the test.
// The reference points into the route and is valid only as long as the route is.
const GenFormArguments& formOf(const RouteSettings& route) { return std::get<GenFormArguments>(route.arguments); }

// False both for a control that is missing and for one that is present but hidden. Tests that must
// tell the two apart call Field::getControl themselves.
bool shown(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = Field::getControl(controls, fieldName);
    return c && c->isVisible;
}

// These empty classes only give each group of tests its own suite name on top of a shared fixture.
// Tests that need the account's server or booking companies stand on the cloud fixture.
class CompanyDefaultsTest : public test::CompanyCloudTest {};
class CompanyPageFacesTest : public test::CompanyPageTest {};
class CompanyCloudFacesTest : public test::CompanyCloudTest {};

// The empty main company is filled from the account's company record, asked by a background job.
TEST_F(CompanyDefaultsTest, AnEmptyCompanyIsFilledFromTheAccountRecord) {
    // The address and language go into the server's record; the five strings after them are what
    // the settings must hold once the page is open.
    struct Case {
        const char* name;
        std::string address;
        std::string language;
        std::string street, number, zip, city, lang1;
    };
    // The "de" case below expects E, the same as this session language, while "fr" and "NL" give F
    // and N whatever their letter case.
    SessionService::setLanguage("E");
    // In "Rue Haute, 12\n1000 Bruxelles" the comma parts street from number, and the first space
    // of the last line parts zip from city. "bâtiment B2" has 11 characters, over the limit of 8,
    // so the first line stays whole as the street and the number is empty. A last line of one word
    // lands in the zip, not the city. Without a second line both zip and city are empty, and outer
    // spaces are trimmed.
    const std::vector<Case> cases = {
        {"two lines", "Rue Haute, 12\n1000 Bruxelles", "FR", "Rue Haute", "12", "1000", "Bruxelles", "F"},
        {"one line", "  Rue Haute 12  ", "nl", "Rue Haute 12", "", "", "", "N"},
        {"a number part over 8 characters", "Rue Haute, bâtiment B2\n1000 Bruxelles", "NL", "Rue Haute, bâtiment B2",
         "", "1000", "Bruxelles", "N"},
        {"a city of two words", "Chaussée de Mons, 5\n 1070  Saint Gilles ", "de", "Chaussée de Mons", "5", "1070",
         "Saint Gilles", "E"},
        {"a last line of one word", "Rue Haute, 12\nBruxelles", "fr", "Rue Haute", "12", "Bruxelles", "", "F"},
    };
    for (const Case& c : cases) {
        // The round before left the name filled, and a filled name asks nothing, so it is emptied
        // for each case. The other keys keep their old values: the second case expects an empty
        // number although the first stored 12, so filling must also overwrite with empty parts.
        SCOPED_TRACE(c.name);
        set(C::keyName(), "");
        // Only the name, address and language are replaced in the default record; the remaining
        // checks expect the same values in every round.
        test::RestAccount::Json body = test::RestAccount::company();
        body["name"] = "Dupont et Fils SPRL";
        body["address"] = c.address;
        body["language"] = c.language;
        account.setCompanyBody(body.dump());
        auto page = companyPage();
        RecordingPageHost host;
        const GenControls controls = open(*page, host);
        // The request counts as one job of the host and has finished when open returns, which is
        // why the settings can be read straight away.
        EXPECT_EQ(host.backgroundJobs, 1);
        EXPECT_EQ(text(C::keyName()), "Dupont et Fils SPRL");
        EXPECT_EQ(text(C::keyAddress()), c.street);
        EXPECT_EQ(text(C::keyStreetNumber()), c.number);
        EXPECT_EQ(text(C::keyZip()), c.zip);
        EXPECT_EQ(text(C::keyCity()), c.city);
        EXPECT_EQ(text("COMPANY_LANG1"), c.lang1);
        EXPECT_EQ(text(C::keyCountry()), "Belgium");
        EXPECT_EQ(text(C::keyVatNumber()), "BE0123456789");
        EXPECT_EQ(text(C::keyEmail()), "office@acme.test");
        EXPECT_EQ(text(C::keyPhone()), "+32 2 000");
        EXPECT_EQ(text(C::keyLegislation()), "BE");
        EXPECT_EQ(text(C::keyCurrency()), "EUR");
        // The page shows what was just written.
        ASSERT_TRUE(settingControl(controls, C::keyName()));
        EXPECT_EQ(Field::stringGet(controls, FieldSetting::fieldNameString(C::keyName())), "Dupont et Fils SPRL");
    }
}

// Only an empty name asks the server; a failed answer leaves the settings empty and the page built.
TEST_F(CompanyDefaultsTest, OnlyAnEmptyNameAsksAndAFailureLeavesItEmpty) {
    set(C::keyName(), "Dupont");
    {
        // The inner block gives this half its own host, so the job count of the second half starts
        // again from zero.
        auto page = companyPage();
        RecordingPageHost host;
        open(*page, host);
        EXPECT_EQ(host.backgroundJobs, 0);
        EXPECT_EQ(companyReads(), 0);
    }
    set(C::keyName(), "");
    // The failure has to be installed before the page is opened, because the opening itself sends
    // the request.
    rest.failRoute("GET", "myadmincompany", test::RestServer::Failure::withStatus(500, "down"));
    auto page = companyPage();
    RecordingPageHost host;
    const GenControls controls = open(*page, host);
    EXPECT_EQ(host.backgroundJobs, 1);
    // The failed request is counted as well, so exactly 1 shows that it is not tried again.
    EXPECT_EQ(companyReads(), 1);
    EXPECT_EQ(text(C::keyName()), "");
    EXPECT_EQ(text(C::keyAddress()), "");
    EXPECT_TRUE(settingControl(controls, C::keyName()));
}

// A local-only or bridged folder keeps one language and no booking companies.
TEST_F(CompanyPageFacesTest, ALightFolderShowsOneLanguageAndNoBookingCompanies) {
    for (const char* kind : {"local-only", "peppol"}) {
        SCOPED_TRACE(kind);
        // The kind is set before the page is built, since it decides which controls are created.
        setFolderKind(kind);
        set(C::keyName(), "Dupont");
        auto page = companyPage();
        RecordingPageHost host;
        const GenControls controls = open(*page, host);
        EXPECT_TRUE(settingControl(controls, "COMPANY_LANG1"));
        EXPECT_FALSE(settingControl(controls, "COMPANY_LANG2"));
        EXPECT_FALSE(settingControl(controls, "COMPANY_LANG3"));
        // Looked up directly and not through shown(), so these controls must be missing, not
        // merely hidden.
        EXPECT_FALSE(Field::getControl(controls, UiGenSettingsCompany::kBookingCompany));
        EXPECT_FALSE(Field::getControl(controls, UiGenSettingsCompany::kManageMulti));
    }
}

TEST_F(CompanyCloudFacesTest, ACloudFolderShowsThreeLanguagesAndTheBookingCompanyChoice) {
    set(C::keyName(), "Dupont");
    // The name was filled first because opening with an empty one asks the server for the company
    // and adds a background job.
    auto page = companyPage();
    RecordingPageHost host;
    GenControls controls = open(*page, host);
    for (const char* key : {"COMPANY_LANG1", "COMPANY_LANG2", "COMPANY_LANG3"}) EXPECT_TRUE(settingControl(controls, key));
    // The manage button and the drop-down exclude each other: without booking companies only the
    // button exists, with at least one only the drop-down.
    EXPECT_TRUE(Field::getControl(controls, UiGenSettingsCompany::kManageMulti));
    EXPECT_FALSE(Field::getControl(controls, UiGenSettingsCompany::kBookingCompany));

    // The manage button opens the booking companies page and builds this one again.
    EXPECT_EQ(press(controls, UiGenSettingsCompany::kManageMulti, host), "{CMD:REFRESH_ALL}");
    ASSERT_EQ(host.pushes.size(), 1u);
    // The pushed form is recognised by its table name; nothing of that page is run here.
    EXPECT_EQ(formOf(host.pushes[0]).tableName, GenListForms::settingsCompanyMulti);

    // Once booking companies exist, a drop-down chooses whose data the page shows.
    bookingCompany("B1", "Dupont Vente");
    // The first controls were built before B1 existed, so the drop-down can only appear in a new
    // opening.
    controls = open(*page, host);
    EXPECT_FALSE(Field::getControl(controls, UiGenSettingsCompany::kManageMulti));
    const GenControlPtr choice = Field::getControl(controls, UiGenSettingsCompany::kBookingCompany);
    ASSERT_TRUE(choice);
    ASSERT_TRUE(choice->dropdownItems);
    // The empty key is the main company, which stays selectable beside B1.
    EXPECT_TRUE(choice->dropdownItems->count(""));
    EXPECT_TRUE(choice->dropdownItems->count("B1"));
}

// With a booking company chosen, its keys are read and saved, except the languages and the
// Peppol environment, which stay the main company's.
TEST_F(CompanyCloudFacesTest, ABookingCompanyReadsAndSavesItsOwnKeys) {
    set(C::keyName(), "Dupont");
    set("COMPANY_PEPPOL_ENVIRONMENT", "integration");
    // A booking company's settings use the main company's keys with its code and an underscore in
    // front, so COMPANY_NAME becomes B1_COMPANY_NAME.
    bookingCompany("B1", "Dupont Vente");
    set("B1_COMPANY_NAME", "Dupont Vente");
    auto page = companyPage();
    RecordingPageHost host;
    GenControls controls = open(*page, host);
    // The drop-down acts like a button: the value is put in the control first, then its handler
    // copies it to the page's bookingCompanyCode and asks for a rebuild.
    Field::setControlValue(controls, GenValue(std::string("B1")), UiGenSettingsCompany::kBookingCompany);
    EXPECT_EQ(press(controls, UiGenSettingsCompany::kBookingCompany, host), "{CMD:REFRESH_ALL}");
    EXPECT_EQ(page->bookingCompanyCode, "B1");

    // The same page object is opened again because the choice is kept in it; a new page would
    // start on the main company.
    controls = open(*page, host);
    EXPECT_EQ(Field::dropdownGet(controls, UiGenSettingsCompany::kBookingCompany), "B1");
    // The main company's name must have no control now, otherwise a save could write to the wrong
    // company.
    EXPECT_FALSE(settingControl(controls, "COMPANY_NAME"));
    EXPECT_EQ(Field::stringGet(controls, "@B1_COMPANY_NAME"), "Dupont Vente");
    // The last two keys have no prefix on purpose: languages and environment are edited under the
    // main company's keys even while B1 is chosen.
    for (const char* key : {"B1_COMPANY_ADDRESS", "B1_COMPANY_ZIP", "B1_COMPANY_VAT", "B1_COMPANY_IBAN",
                            "B1_COMPANY_PEPPOL_START_DATE", "COMPANY_LANG1", "COMPANY_PEPPOL_ENVIRONMENT"})
        EXPECT_TRUE(settingControl(controls, key)) << key;
    EXPECT_FALSE(settingControl(controls, "B1_COMPANY_PEPPOL_ENVIRONMENT"));

    // The field of a setting is named by an @ followed by the full key, prefix included. These
    // edits change the controls; save carries them to the settings.
    Field::stringSet(controls, "Rue Basse", "@B1_COMPANY_ADDRESS");
    Field::stringSet(controls, "Dupont Vente SA", "@B1_COMPANY_NAME");
    ASSERT_EQ(save(*page, controls, host), 1) << page->lastError;
    EXPECT_EQ(text("B1_COMPANY_ADDRESS"), "Rue Basse");
    EXPECT_EQ(text("B1_COMPANY_NAME"), "Dupont Vente SA");
    // The main company never had an address, so an empty value proves that the B1 address was not
    // also written to the key without prefix.
    EXPECT_EQ(text("COMPANY_NAME"), "Dupont");
    EXPECT_EQ(text("COMPANY_ADDRESS"), "");
}

// Registered and unregistered faces of the Peppol block.
TEST_F(CompanyPageFacesTest, RegisteredAndUnregisteredFaces) {
    // The id and environment are stored before the opening; the other members are what the page
    // must then show.
    struct Case {
        const char* name;
        std::string uuid;
        std::string environment;
        bool environmentReadOnly;
        bool switchButton;
        std::string registerLabel;
    };
    // The environment is locked only when there is both an id and an environment: "sup-1" with an
    // empty environment stays editable. The switch button needs an id and "integration" together.
    // The label follows the id alone, so the third case still reads "Update sender".
    const std::vector<Case> cases = {
        {"registered in production", "sup-1", "production", true, false, "Update sender"},
        {"registered in integration", "sup-1", "integration", true, true, "Update sender"},
        {"registered without environment", "sup-1", "", false, false, "Update sender"},
        {"unregistered", "", "integration", false, false, "Register as sender"},
    };
    set(C::keyName(), "Dupont");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("COMPANY_ZAVIVI_UUID", c.uuid);
        set("COMPANY_PEPPOL_ENVIRONMENT", c.environment);
        auto page = companyPage();
        RecordingPageHost host;
        const GenControls controls = open(*page, host);
        // The id alone decides whether the company counts as registered; neither the status nor
        // the environment takes part.
        const bool registered = !c.uuid.empty();
        const GenControlPtr env = settingControl(controls, "COMPANY_PEPPOL_ENVIRONMENT");
        ASSERT_TRUE(env);
        EXPECT_EQ(env->isReadOnly, c.environmentReadOnly);
        // Compares the presence of the control, not its visibility: when the switch is not
        // offered, the button must not exist at all.
        EXPECT_EQ(static_cast<bool>(Field::getControl(controls, UiGenSettingsCompany::kSwitchToProduction)),
                  c.switchButton);
        const GenControlPtr reg = Field::getControl(controls, UiGenSettingsCompany::kRegisterUpdate);
        ASSERT_TRUE(reg);
        EXPECT_EQ(reg->label, c.registerLabel);
        EXPECT_EQ(shown(controls, UiGenSettingsCompany::kCheckStatus), registered);
        EXPECT_EQ(shown(controls, UiGenSettingsCompany::kUnregister), registered);
        // The advanced button does not depend on the registration and is visible in all four
        // cases.
        EXPECT_TRUE(shown(controls, UiGenSettingsCompany::kAdvanced));
        EXPECT_EQ(shown(controls, "@COMPANY_ZAVIVI_STATUS"), registered);
        EXPECT_EQ(shown(controls, "@COMPANY_PEPPOL_START_DATE"), registered);
        EXPECT_TRUE(settingControl(controls, "COMPANY_ZAVIVI_STATUS")->isReadOnly);
    }
}

// Unregistering needs the account typed at initialisation; without it nothing is asked or changed.
TEST_F(CompanyPageFacesTest, UnregisterWithoutTheAccountChangesNothing) {
    set(C::keyName(), "Dupont");
    set("COMPANY_ZAVIVI_UUID", "sup-1");
    set("COMPANY_ZAVIVI_STATUS", "ONBOARDED");
    // The session's account is emptied before the press, because the handler looks for it before
    // doing anything else that could be seen here.
    SessionService::setApiAccount("", "");
    auto page = companyPage();
    RecordingPageHost host;
    const GenControls controls = open(*page, host);
    EXPECT_EQ(press(controls, UiGenSettingsCompany::kUnregister, host),
              "To unregister your company from Peppol, you have to re-initialize Neska.\n"
              "Please sign out and return to the initialization form.");
    // No job means that the refusal came before any request, so there is nothing to undo.
    EXPECT_EQ(host.backgroundJobs, 0);
    EXPECT_EQ(text("COMPANY_ZAVIVI_UUID"), "sup-1");
    EXPECT_EQ(text("COMPANY_ZAVIVI_STATUS"), "ONBOARDED");
}

// A booking company copied from the main company holds the same supplier id: unregistering either
// would delete the other's registration, so it is refused, naming the other.
TEST_F(CompanyCloudFacesTest, UnregisteringASharedSupplierIdIsRefused) {
    set(C::keyName(), "Dupont");
    set("COMPANY_ZAVIVI_UUID", "sup-1");
    bookingCompany("B1", "Dupont Vente");
    set("B1_COMPANY_ZAVIVI_UUID", "sup-1");
    // An account is present so that the refusal can only come from the shared id, not from the
    // missing account of the test above.
    SessionService::setApiAccount("acct", "secret");
    auto page = companyPage();
    RecordingPageHost host;
    GenControls controls = open(*page, host);
    // A new page stands on the main company, so the other holder of "sup-1" is B1, which is named
    // by its code.
    std::string answer = press(controls, UiGenSettingsCompany::kUnregister, host);
    EXPECT_TRUE(StringTools::contains(answer, "B1")) << answer;
    EXPECT_EQ(host.backgroundJobs, 0);

    // Setting the code directly replaces the choice in the drop-down; it takes effect with the
    // next opening. Seen from B1, the other holder is the main company, named by its stored name.
    page->bookingCompanyCode = "B1";
    controls = open(*page, host);
    answer = press(controls, UiGenSettingsCompany::kUnregister, host);
    EXPECT_TRUE(StringTools::contains(answer, "Dupont")) << answer;
    EXPECT_EQ(host.backgroundJobs, 0);
    // Both ids are checked, since a refusal from one side must not clear the id of the other
    // either.
    EXPECT_EQ(text("COMPANY_ZAVIVI_UUID"), "sup-1");
    EXPECT_EQ(text("B1_COMPANY_ZAVIVI_UUID"), "sup-1");
}

// Switching to production deletes the supplier in integration: on an id another company holds it
// is refused, naming the other, from either side; once each has its own id, the switch opens.
TEST_F(CompanyCloudFacesTest, SwitchingASharedSupplierIdToProductionIsRefused) {
    set(C::keyName(), "Dupont");
    set("COMPANY_ZAVIVI_UUID", "sup-1");
    set("COMPANY_PEPPOL_ENVIRONMENT", "integration");
    bookingCompany("B1", "Dupont Vente");
    set("B1_COMPANY_ZAVIVI_UUID", "sup-1");
    // An empty company is the main one; named is the text by which the answer must point to the
    // other holder of the id.
    struct Case {
        const char* company;
        const char* named;
    };
    for (const Case& c : {Case{"", "B1"}, Case{"B1", "Dupont"}}) {
        SCOPED_TRACE(c.company);
        auto page = companyPage();
        page->bookingCompanyCode = c.company;
        RecordingPageHost host;
        const GenControls controls = open(*page, host);
        // B1 has no environment of its own. The button still shows there because the environment
        // is read from the main company's key, which holds "integration".
        ASSERT_TRUE(shown(controls, UiGenSettingsCompany::kSwitchToProduction));
        const std::string answer = press(controls, UiGenSettingsCompany::kSwitchToProduction, host);
        EXPECT_TRUE(StringTools::contains(answer, c.named)) << answer;
        EXPECT_TRUE(StringTools::contains(answer, "production")) << answer;
        EXPECT_TRUE(host.pushes.empty());
        EXPECT_EQ(host.backgroundJobs, 0);
    }
    EXPECT_EQ(text("COMPANY_ZAVIVI_UUID"), "sup-1");
    EXPECT_EQ(text("B1_COMPANY_ZAVIVI_UUID"), "sup-1");
    EXPECT_EQ(text("COMPANY_PEPPOL_ENVIRONMENT"), "integration");

    set("B1_COMPANY_ZAVIVI_UUID", "sup-2");
    // B1 now holds "sup-2", so "sup-1" belongs to the main company alone and the same press goes
    // through.
    auto page = companyPage();
    RecordingPageHost host;
    const GenControls controls = open(*page, host);
    EXPECT_EQ(press(controls, UiGenSettingsCompany::kSwitchToProduction, host), "{CMD:REFRESH_ALL}");
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_EQ(formOf(host.pushes[0]).tableName, GenListForms::settingsCompanyRegisterPeppol);
    // The sub form tells the registration page that it was opened for the switch to production.
    EXPECT_EQ(formOf(host.pushes[0]).subForm, std::optional<std::string>("switchToProduction"));
}

// While one button waits on the access point, another is refused; once it ends, buttons work again.
TEST_F(CompanyPageFacesTest, OneButtonAtATime) {
    set(C::keyName(), "Dupont");
    set("COMPANY_ZAVIVI_UUID", "sup-1");
    set("COMPANY_PEPPOL_ENVIRONMENT", "integration");
    auto page = companyPage();
    test::HoldingPageHost host;
    const GenControls controls = open(*page, host);
    // Holding starts only after the opening, so the one job held below is the button's own.
    host.holdBackground = true;
    test::SharedAnswer<std::string> status;
    // The handler is called directly because its answer cannot come before the held job is
    // released. keepAnswer puts the answer in status when the handler ends, and an exception
    // becomes a test failure instead of being lost.
    spawn(test::keepAnswer(Field::getControl(controls, UiGenSettingsCompany::kCheckStatus)->validate(controls, host.ref()),
                           status),
          [](const std::string& e) { ADD_FAILURE() << e; });
    ASSERT_EQ(host.heldJobs(), 1);
    // The list includes the waiting button itself, so a second press on it is refused like the
    // others. The refusal also covers buttons that only open a page, as the empty list of pushes
    // confirms.
    for (const char* other : {UiGenSettingsCompany::kRegisterUpdate, UiGenSettingsCompany::kCheckStatus,
                              UiGenSettingsCompany::kSwitchToProduction, UiGenSettingsCompany::kAdvanced})
        EXPECT_EQ(press(controls, other, host), UiGenSettingsCompany::kRunning) << other;
    EXPECT_TRUE(host.pushes.empty());
    // Holding is switched off before the release, so jobs started from here on run at once instead
    // of being parked again.
    host.holdBackground = false;
    host.releaseBackground();
    // The answer is there as soon as the release returns, so the handler ran to its end within
    // that call.
    ASSERT_TRUE(status);
    // No access point here: its failure is the answer.
    EXPECT_NE(*status, UiGenSettingsCompany::kRunning);
    // The check ended in a failure, and the page accepts buttons again all the same: the mark of a
    // running button must be removed on every way out.
    EXPECT_EQ(press(controls, UiGenSettingsCompany::kAdvanced, host), "{CMD:REFRESH_ALL}");
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_EQ(formOf(host.pushes[0]).tableName, GenListForms::settingsCompanyPeppol);
}

// Registering asks for an environment first; with one, it opens the registration page.
TEST_F(CompanyPageFacesTest, RegisterNeedsAnEnvironmentThenOpensTheRegistration) {
    set(C::keyName(), "Dupont");
    set("COMPANY_VAT", "BE0123456749");
    auto page = companyPage();
    RecordingPageHost host;
    GenControls controls = open(*page, host);
    // The missing environment is reported before the company's other data are judged, though this
    // company has little more than a name and a VAT number.
    EXPECT_EQ(press(controls, UiGenSettingsCompany::kRegisterUpdate, host),
              "Please select the Peppol environment (integration or production).");
    EXPECT_TRUE(host.pushes.empty());
    // The choice is put in the control only. The press stores it, as the check of the stored
    // environment shows, even though the handler then stops with a message.
    Field::setControlValue(controls, GenValue(std::string("integration")), "@COMPANY_PEPPOL_ENVIRONMENT");
    const std::string answer = press(controls, UiGenSettingsCompany::kRegisterUpdate, host);
    // The supplier's own checks come before any page or request.
    EXPECT_EQ(text("COMPANY_PEPPOL_ENVIRONMENT"), "integration");
    EXPECT_FALSE(answer.empty());
    EXPECT_TRUE(host.pushes.empty()) << answer;
}

// --- The access point ---

class CompanyAccessPointTest : public test::CompanyCloudTest {
protected:
    // Describes a fully filled, already registered company. The supplier added to the access point
    // must carry the id stored in the settings, or updates and deletions would not find it.
    // Supplier and credentials are in place before the server starts, so the first request already
    // meets them.
    void SetUp() override {
        CompanyCloudTest::SetUp();
        const std::vector<std::pair<const char*, const char*>> company = {
            {"COMPANY_NAME", "Dupont et Fils SPRL"}, {"COMPANY_ADDRESS", "Rue Haute"}, {"COMPANY_STREETNUMBER", "12"},
            {"COMPANY_ZIP", "1000"}, {"COMPANY_CITY", "Bruxelles"}, {"COMPANY_COUNTRY", "Belgium"},
            {"COMPANY_EMAIL", "info@dupont.test"}, {"COMPANY_WEB", "https://dupont.test"},
            {"COMPANY_TEL", "+32 2 555 01 23"}, {"COMPANY_IBAN", "BE68539007547034"}, {"COMPANY_VAT", "BE0123456749"},
            {"COMPANY_ZAVIVI_UUID", "sup-1"}, {"COMPANY_PEPPOL_ENVIRONMENT", "integration"}};
        for (const auto& [key, value] : company) set(key, value);
        accessPoint.addSupplier("sup-1");
        accessPoint.serveCredentials(rest);
        accessPoint.start();
    }
    // Undone in the reverse order of SetUp: the access point was tied to the base fixture's
    // server, so it stops while that fixture is still up.
    void TearDown() override {
        accessPoint.stop();
        CompanyCloudTest::TearDown();
    }

    test::AccessPointServer accessPoint;
};

// Updating a registered company stores the ids the access point gave its IBAN and name; checking
// its status stores and shows the status read there. Both ask from background jobs.
TEST_F(CompanyAccessPointTest, UpdateAndCheckStatusOfARegisteredCompany) {
    auto page = companyPage();
    RecordingPageHost host;
    GenControls controls = open(*page, host);
    EXPECT_EQ(press(controls, UiGenSettingsCompany::kRegisterUpdate, host), "{CMD:REFRESH_ALL}");
    // Exactly one update shows that an existing id leads to an update of that supplier, sent once.
    ASSERT_EQ(accessPoint.supplierUpdates().size(), 1u);
    EXPECT_EQ(text("COMPANY_IBAN_ZAVIVI_UUID"), "sup-1-iban-1");
    EXPECT_EQ(text("COMPANY_NAME_ZAVIVI_UUID"), "sup-1-name-1");
    ASSERT_FALSE(host.toasts.empty());
    EXPECT_EQ(host.toasts.front(), "Supplier updated");

    controls = open(*page, host);
    // The host has already counted the jobs of the update, so the status check is measured from
    // here.
    const int jobsBefore = host.backgroundJobs;
    // This answer refreshes the controls in place and does not rebuild the page, so the new status
    // must appear in the very controls that were passed in, as checked below.
    EXPECT_EQ(press(controls, UiGenSettingsCompany::kCheckStatus, host), "{CMD:UPDATE_CONTROLS}");
    EXPECT_GE(host.backgroundJobs, jobsBefore + 1);
    EXPECT_EQ(host.toasts.back(), "Last status: " + text("COMPANY_ZAVIVI_STATUS"));
    EXPECT_EQ(Field::stringGet(controls, "@COMPANY_ZAVIVI_STATUS"), text("COMPANY_ZAVIVI_STATUS"));

    // A refusal of the access point is answered and changes no Peppol setting.
    accessPoint.failWith(500, "{\"errors\": []}");
    const std::string answer = press(controls, UiGenSettingsCompany::kRegisterUpdate, host);
    EXPECT_NE(answer, "{CMD:REFRESH_ALL}");
    EXPECT_FALSE(answer.empty());
    // The ids from the successful update above must survive the refused one.
    EXPECT_EQ(text("COMPANY_IBAN_ZAVIVI_UUID"), "sup-1-iban-1");
    EXPECT_EQ(text("COMPANY_ZAVIVI_UUID"), "sup-1");
}

// Unregistering deletes the supplier at the access point, clears its ids, keeps a copy of the
// change on the server, starts the after-save step beside its own job and builds the page again.
TEST_F(CompanyAccessPointTest, UnregisterDeletesTheSupplierAndClearsItsIds) {
    // The routes that receive the copy must exist before the press; copies collects what the page
    // sends there.
    const std::shared_ptr<test::PeppolCopies> copies = test::installPeppolRoutes(rest);
    set("COMPANY_ZAVIVI_STATUS", "ONBOARDED");
    set("COMPANY_IBAN_ZAVIVI_UUID", "sup-1-iban-1");
    set("COMPANY_NAME_ZAVIVI_UUID", "sup-1-name-1");
    // Without an account the handler would refuse before reaching the access point.
    SessionService::setApiAccount(test::RestAccount::kLogin, test::RestAccount::kPassword);
    auto page = companyPage();
    RecordingPageHost host;
    const GenControls controls = open(*page, host);
    const int jobsBefore = host.backgroundJobs;
    EXPECT_EQ(press(controls, UiGenSettingsCompany::kUnregister, host), "{CMD:REFRESH_ALL}");
    // The account is emptied before the first ASSERT that follows, since a failing ASSERT leaves
    // the test at once and would skip this line.
    SessionService::setApiAccount("", "");
    EXPECT_EQ(accessPoint.deletedSuppliers(), std::vector<std::string>{"sup-1"});
    EXPECT_FALSE(accessPoint.knowsSupplier("sup-1"));
    for (const char* key : {"COMPANY_ZAVIVI_UUID", "COMPANY_ZAVIVI_STATUS", "COMPANY_IBAN_ZAVIVI_UUID",
                            "COMPANY_NAME_ZAVIVI_UUID"})
        EXPECT_EQ(text(key), "") << key;
    // The old controls are cleared too, although the answer asks for a rebuild, so they no longer
    // carry the deleted id.
    EXPECT_EQ(Field::stringGet(controls, "@COMPANY_ZAVIVI_UUID"), "");
    EXPECT_EQ(Field::stringGet(controls, "@COMPANY_ZAVIVI_STATUS"), "");
    // The unregistration's job, then the after-save step's.
    EXPECT_EQ(host.backgroundJobs, jobsBefore + 2);
    ASSERT_FALSE(host.toasts.empty());
    EXPECT_EQ(host.toasts.back(), "Supplier unregistered");
    EXPECT_EQ(page->lastError, "");
    const std::vector<test::PeppolCopies::Json> backups = copies->all();
    // One copy only, and it still names "sup-1" although the settings no longer hold that id.
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].value("Action", ""), "unregister");
    EXPECT_EQ(backups[0].value("Type", ""), "integration");
    EXPECT_EQ(backups[0].value("PeppolVatId", ""), "sup-1");
    // Built again, the page offers the registration.
    const GenControls again = open(*page, host);
    EXPECT_FALSE(shown(again, UiGenSettingsCompany::kUnregister));
    EXPECT_FALSE(shown(again, UiGenSettingsCompany::kCheckStatus));
    EXPECT_EQ(Field::getControl(again, UiGenSettingsCompany::kRegisterUpdate)->label, "Register as sender");
}

// A refusal of the access point is shown and the page built again; the ids stay as they were,
// and the after-save step still runs for the save that came first.
TEST_F(CompanyAccessPointTest, AFailedUnregisterIsShownAndThePageBuiltAgain) {
    set("COMPANY_ZAVIVI_STATUS", "ONBOARDED");
    SessionService::setApiAccount(test::RestAccount::kLogin, test::RestAccount::kPassword);
    auto page = companyPage();
    RecordingPageHost host;
    const GenControls controls = open(*page, host);
    const int jobsBefore = host.backgroundJobs;
    // The failure is set after the opening, so it can only strike the request of the button.
    accessPoint.failWith(500, "{\"errors\": []}");
    const std::string answer = press(controls, UiGenSettingsCompany::kUnregister, host);
    SessionService::setApiAccount("", "");
    ASSERT_TRUE(StringTools::endsWith(answer, "{CMD:REFRESH_ALL}")) << answer;
    // The answer is the message followed directly by the command. Cutting the command's length off
    // the end leaves the message; the ASSERT above ensures that the subtraction cannot go below
    // zero.
    const std::string shownText = answer.substr(0, answer.size() - std::string("{CMD:REFRESH_ALL}").size());
    EXPECT_FALSE(shownText.empty());
    // The page keeps the message without the command.
    EXPECT_EQ(page->lastError, shownText);
    // The press saves the page before it asks the access point, so two jobs are counted here as
    // well: the failed unregistration and the after-save step.
    EXPECT_EQ(host.backgroundJobs, jobsBefore + 2);
    EXPECT_TRUE(accessPoint.knowsSupplier("sup-1"));
    EXPECT_EQ(text("COMPANY_ZAVIVI_UUID"), "sup-1");
    EXPECT_EQ(text("COMPANY_ZAVIVI_STATUS"), "ONBOARDED");
    for (const std::string& toast : host.toasts) EXPECT_NE(toast, "Supplier unregistered");
}

// --- The after-save step ---

class CompanyAfterSaveTest : public test::CompanyPageTest {
protected:
    // Builds one invoice with its journal and a receiver that has a Peppol endpoint. The ids must
    // agree: the document refers to journal "VF" and third party "EP" saved just before it. The
    // save calls answer an empty string on success.
    void SetUp() override {
        CompanyPageTest::SetUp();
        Journal j;
        j.journalId = "VF";
        j.type = "CI";
        j.sysUId = "uid-company-jnl-VF";
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
        ThirdParty t;
        t.thirdPartyId = "EP";
        t.thirdPartyCode = "EP";
        t.name = "Receiver";
        t.peppolEndpointID = "0208:0123456749";
        t.sysUId = "uid-company-tp-EP";
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
        doc.docId = "VF1";
        doc.sysUId = "uid-company-doc-1";
        doc.journalId = "VF";
        doc.journalType = "CI";
        doc.number = 1;
        doc.thirdPartyId = "EP";
        // Lies before the stored start date of 01/03/2026 and after the 01/02/2026 that the tests
        // move it to, so only that change can turn the document into one to send.
        doc.date = DateTime::local(2026, 2, 10);
        doc.isToSendToPeppol = false;
        // The member itself is saved, not a copy, because the tests later look the document up by
        // doc.id, which is not set by hand.
        ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
        set(C::keyName(), "Dupont");
        set("COMPANY_ZAVIVI_UUID", "sup-1");
        // Saved as a date value, unlike the text settings above, since the page compares it as a
        // date.
        ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2026, 3, 1))), "");
        // Toasts of the after-save step are collected through this sink, apart from the toasts
        // that the recording host keeps.
        Toast::setSink([this](const ToastRequest& r) { toasts.push_back(r); });
    }

    Doc doc;
    std::vector<ToastRequest> toasts;
};

// The start date moved earlier: the invoice between the two dates becomes one to send, by the
// dates of that save, read after its commit.
TEST_F(CompanyAfterSaveTest, AnEarlierStartDateMakesTheDocumentsBetweenToSend) {
    auto page = companyPage();
    RecordingPageHost host;
    GenControls controls = open(*page, host);
    // The opening notes the stored date as the old one; the step later compares it with the date
    // saved.
    ASSERT_EQ(page->oldPeppolStartDate, DateTime::local(2026, 3, 1));
    // With the old date 01/03 and the new date 01/02, the invoice of 10/02 falls in the newly
    // covered span.
    Field::dateSet(controls, DateTime::local(2026, 2, 1), "@COMPANY_PEPPOL_START_DATE");
    ASSERT_EQ(save(*page, controls, host), 1) << page->lastError;
    EXPECT_EQ(host.backgroundJobs, 1);
    EXPECT_TRUE(must(DocLDAO::getSync(doc.id))->isToSendToPeppol);
    // A step that succeeds stays silent.
    EXPECT_TRUE(toasts.empty());
}

// The step keeps the dates of its save: the page built again meanwhile (which reads the new date
// as its old one) does not change what the step compares.
TEST_F(CompanyAfterSaveTest, TheStepKeepsTheDatesOfItsSave) {
    auto page = companyPage();
    test::HoldingPageHost host;
    GenControls controls = open(*page, host);
    Field::dateSet(controls, DateTime::local(2026, 2, 1), "@COMPANY_PEPPOL_START_DATE");
    host.holdBackground = true;
    ASSERT_EQ(save(*page, controls, host), 1) << page->lastError;
    // Save has already answered success while the step is still waiting, so saving does not depend
    // on its result.
    ASSERT_EQ(host.heldJobs(), 1);
    host.holdBackground = false;
    open(*page, host);
    // The page now holds 01/02 as both old and new date. A step that read the page at this point
    // would find an empty span and leave the invoice alone.
    EXPECT_EQ(page->oldPeppolStartDate, DateTime::local(2026, 2, 1));
    // Still unmarked, which proves that the change after the release comes from the held step.
    EXPECT_FALSE(must(DocLDAO::getSync(doc.id))->isToSendToPeppol);
    host.releaseBackground();
    EXPECT_TRUE(must(DocLDAO::getSync(doc.id))->isToSendToPeppol);
}

// A failure of the step is logged and shown in red; the save stays done.
TEST_F(CompanyAfterSaveTest, AFailureIsLoggedAndShown) {
    auto page = companyPage();
    RecordingPageHost host;
    GenControls controls = open(*page, host);
    // Both branches make reading documents fail, each in the way its store allows. This happens
    // after the opening, so only the save and its step can meet the failure.
    if (onObjectDb())
        StoreFaults::failReads("Doc", "no such table: Doc");
    else
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("DROP TABLE [Doc]"), "");
    Field::dateSet(controls, DateTime::local(2026, 2, 1), "@COMPANY_PEPPOL_START_DATE");
    ASSERT_EQ(save(*page, controls, host), 1) << page->lastError;
    // The error belongs to the step, not to the save, so the page's lastError stays empty and the
    // user learns of it from the toast.
    EXPECT_EQ(page->lastError, "");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].backgroundColor, Toast::kRed);
    EXPECT_FALSE(toasts[0].message.empty());
    EXPECT_TRUE(StringTools::contains(logText(), "updateAfterSaveSettings"));
    // The new date stays stored: the failed step does not roll the save back.
    EXPECT_EQ(Settings::get("COMPANY_PEPPOL_START_DATE").asDateTime(), DateTime::local(2026, 2, 1));
}

// --- The after-save step when the export does not start ---

// A cloud folder whose export is allowed to start, with an invoice of 10/02/2026 not to send and a
// Peppol start date of 01/03/2026.
class CompanyExportFailureTest : public test::CompanyCloudTest {
protected:
    // Same documents and dates as the fixture above, but on a cloud folder, where a save also
    // starts an export.
    void SetUp() override {
        CompanyCloudTest::SetUp();
        Journal j;
        j.journalId = "VF";
        j.type = "CI";
        j.sysUId = "uid-company-jnl-VF";
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
        ThirdParty t;
        t.thirdPartyId = "EP";
        t.thirdPartyCode = "EP";
        t.name = "Receiver";
        t.peppolEndpointID = "0208:0123456749";
        t.sysUId = "uid-company-tp-EP";
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
        doc.docId = "VF1";
        doc.sysUId = "uid-company-doc-1";
        doc.journalId = "VF";
        doc.journalType = "CI";
        doc.number = 1;
        doc.thirdPartyId = "EP";
        doc.date = DateTime::local(2026, 2, 10);
        doc.isToSendToPeppol = false;
        ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
        set(C::keyName(), "Dupont");
        set("COMPANY_ZAVIVI_UUID", "sup-1");
        ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2026, 3, 1))), "");
        setSetting("synchronize_export_automatic", DynValue(int64_t{0}));
        // Drops the cached settings so that the next read takes the values just written.
        CacheService::clearSettings();
        // The working root is kept so that it can be put back after a test has broken it; without
        // one there would be nothing to restore, hence the ASSERT.
        root = FileTools::rememberedRootDir();
        ASSERT_TRUE(root);
    }
    void TearDown() override {
        // Runs even when a failed ASSERT left the test with a broken root, and comes first so that
        // the base fixture tidies up with the real folder.
        FileTools::setRootDir(root);
        CompanyCloudTest::TearDown();
    }
    // The export's start finds no folder to work in: the root is a file.
    void breakTheRoot() {
        // The stream is a temporary, closed at the end of this statement, so the file exists
        // before it becomes the root. Repeated calls simply write it again.
        std::ofstream(notAFolder.path() / "root") << "x";
        FileTools::setRootDir(notAFolder.path() / "root");
    }

    Doc doc;
    std::optional<std::filesystem::path> root;
    test::TempDir notAFolder;
};

// The settings are committed but the export does not start: the save, the advanced button and a
// Peppol handler each answer the export's failure, and the after-save step still runs with the
// dates of that save, so the invoice between them becomes one to send.
TEST_F(CompanyExportFailureTest, TheAfterSaveStepRunsWhenTheExportDoesNotStart) {
    // Three paths that each store the settings before they try to start the export.
    enum class Way { save, advanced, checkStatus };
    for (const Way way : {Way::save, Way::advanced, Way::checkStatus}) {
        SCOPED_TRACE(static_cast<int>(way));
        doc = must(DocLDAO::getSync(doc.id)).value();  // the last round's after-save step wrote it
        doc.isToSendToPeppol = false;
        ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
        // The round before moved the date to 01/02. Without this reset the old and new dates would
        // be equal and no document would lie between them.
        ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2026, 3, 1))), "");
        CacheService::clearSettings();
        auto page = companyPage();
        test::HoldingPageHost host;
        GenControls controls = open(*page, host);
        ASSERT_EQ(page->oldPeppolStartDate, DateTime::local(2026, 3, 1));
        Field::dateSet(controls, DateTime::local(2026, 2, 1), "@COMPANY_PEPPOL_START_DATE");
        // Holding the jobs keeps the after-save step from running while the root is broken. The
        // root itself is broken only now, so the opening and the saves above still worked
        // normally.
        host.holdBackground = true;
        breakTheRoot();
        std::string answer;
        if (way == Way::save) {
            // Save answers 0 because of the export, although the settings are already committed;
            // the reason is in lastError.
            EXPECT_EQ(save(*page, controls, host), 0);
            answer = page->lastError;
        } else {
            answer = press(controls, way == Way::advanced ? UiGenSettingsCompany::kAdvanced
                                                          : UiGenSettingsCompany::kCheckStatus,
                           host);
        }
        // Restored before the held step is released, so that the step works in the real folder.
        FileTools::setRootDir(root);
        // For the advanced button the failure is looked for in the log; the other two ways must
        // carry it in their answer.
        EXPECT_TRUE(StringTools::contains(way == Way::advanced ? logText() : answer, "exportAll")) << answer;
        EXPECT_EQ(Settings::get("COMPANY_PEPPOL_START_DATE").asDateTime(), DateTime::local(2026, 2, 1));
        // One job is waiting in spite of the failed export: the after-save step.
        ASSERT_EQ(host.heldJobs(), 1);
        host.holdBackground = false;
        host.releaseBackground();
        EXPECT_TRUE(must(DocLDAO::getSync(doc.id))->isToSendToPeppol);
    }
}

}  // namespace ui_gen_settings_company_test
}  // namespace neska
