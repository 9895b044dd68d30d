/*
 * Builds the advanced Peppol settings page from stored settings, works its switches and its backup
 * button, saves, and reads the settings back. One page object can be opened several times: the
 * same host means a rebuild of what is shown, another host means a new opening. The controls
 * reflect the settings at the time they were built, so a test that changes a setting or a switch
 * opens the page again before checking. The backup asks for its path through FileSavePrompt, where
 * the tests install a dialog that records the proposed name and gives a prepared answer.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_company_peppol.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/tools/dyn_value.h"
#include "logic/services/settings/settings.h"
#include "company_page_fixture.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/file_save_prompt.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"
#include "support/temp_dir.h"

namespace neska {
namespace ui_gen_settings_company_peppol_test {

using Page = UiGenSettingsCompanyPeppol;
using test::RecordingPageHost;

// Opened as the company page opens it: the booking company and the ids read-only.
GenControls openAdvanced(Page& page, RecordingPageHost& host, const std::string& prefix = "") {
    GenRequest r;
    r.context = host.ref();
    // An empty prefix stands for the main company; "B1" makes the page use keys such as
    // B1_COMPANY_ZAVIVI_UUID.
    r.parentTableName = prefix;
    // This is only the starting state of the ids: the page's own switch can still make them
    // editable while it is shown.
    r.args = GenArgs{{"uuidsReadOnly", DynValue(true)}};
    return test::answerOf(page.genFormGetControls(r));
}

// The save dialog the window installs, answering a path or a cancel and keeping the names it
// was proposed.
struct RecordingSaveDialog {
    // The installed callback holds copies of both pointers, not of this struct. A test can
    // therefore change the answer after installing, and the names recorded by the callback are
    // seen here.
    std::shared_ptr<std::vector<std::string>> proposed = std::make_shared<std::vector<std::string>>();
    // Starts without a value, which stands for a cancelled dialog.
    std::shared_ptr<std::optional<std::string>> answer = std::make_shared<std::optional<std::string>>();
    RecordingSaveDialog() {
        FileSavePrompt::install([proposed = proposed, answer = answer](std::string name) {
            proposed->push_back(name);
            return ready(*answer);
        });
    }
    // The prompt is shared beyond this object, so the recording dialog is taken out again before
    // another test can meet it.
    ~RecordingSaveDialog() { FileSavePrompt::install({}); }
};

bool has(const GenControls& controls, const std::string& fieldName) {
    return Field::getControl(controls, fieldName) != nullptr;
}

class AdvancedPeppolTest : public test::CompanyPageTest {};

// An unregistered company: the environment, the id block with its switch and the save only.
TEST_F(AdvancedPeppolTest, TheFacesOfAnUnregisteredAndARegisteredCompany) {
    set("COMPANY_PEPPOL_ENVIRONMENT", "integration");
    auto page = std::make_shared<Page>();
    RecordingPageHost host;
    GenControls controls = openAdvanced(*page, host);
    EXPECT_TRUE(settingControl(controls, "COMPANY_PEPPOL_ENVIRONMENT")->isReadOnly);
    EXPECT_TRUE(has(controls, "sepRegister"));
    EXPECT_TRUE(has(controls, Page::kEditUuid));
    for (const char* key : {"COMPANY_VAT", "COMPANY_ZAVIVI_UUID", "COMPANY_NAME", "COMPANY_NAME_ZAVIVI_UUID",
                            "COMPANY_IBAN", "COMPANY_IBAN_ZAVIVI_UUID"}) {
        // Stops here when the control is missing, as the next line dereferences it.
        ASSERT_TRUE(settingControl(controls, key)) << key;
        EXPECT_TRUE(settingControl(controls, key)->isReadOnly) << key;
    }
    // The same names are found further down once an id is stored, so these absences come from the
    // missing registration and not from a mistyped name.
    EXPECT_FALSE(has(controls, Page::kEditAdvanced));
    EXPECT_FALSE(settingControl(controls, "COMPANY_PEPPOL_CHECK_STATUSES"));
    EXPECT_FALSE(Field::getControl(controls, "!COMPANY_PEPPOL_CHECK_DAYS"));
    EXPECT_FALSE(has(controls, Page::kBackup));

    set("COMPANY_ZAVIVI_UUID", "sup-1");
    // The controls built earlier do not follow the new id; the page has to be built again to show
    // its registered face.
    controls = openAdvanced(*page, host);
    EXPECT_TRUE(has(controls, Page::kEditAdvanced));
    ASSERT_TRUE(Field::getControl(controls, "!COMPANY_PEPPOL_CHECK_DAYS"));
    EXPECT_TRUE(Field::getControl(controls, "!COMPANY_PEPPOL_CHECK_DAYS")->isButtons);
    EXPECT_TRUE(settingControl(controls, "COMPANY_PEPPOL_CHECK_STATUSES")->isReadOnly);
    EXPECT_TRUE(has(controls, Page::kBackup));
}

// The proposal leaves out the standard statuses and the rejected ones, in the table's order.
TEST_F(AdvancedPeppolTest, TheStatusesExplanation) {
    struct Case {
        const char* name;
        std::optional<std::string> rejected;
        std::string proposed;
    };
    // With the default setting "rejected" counts as a rejected status and is left out. Once the
    // setting lists only invalid, send-error and not-registered, it is proposed too, in last
    // place.
    const std::vector<Case> cases = {
        {"defaults", std::nullopt, "sent or acknowledged or accepted"},
        {"rejected no longer rejected", "invalid,send-error,not-registered", "sent or acknowledged or accepted or rejected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored value stays for the rest of the test, so the case that relies on the defaults
        // has to come first.
        if (c.rejected) set("COMPANY_PEPPOL_REJECTED_STATUSES", *c.rejected);
        EXPECT_EQ(Page::availableStatusesToCheck(), c.proposed);
        EXPECT_EQ(Page::checkStatusesExplanation(), "Standard statuses to check are: unknown,created,sending\n"
                                                    "You could add for example: " + c.proposed + "\n");
    }
}

// The backup is written from the saved settings where the user chose, under a plain proposed
// name; a cancelled choice writes nothing.
TEST_F(AdvancedPeppolTest, TheBackupOfTheIds) {
    set("COMPANY_VAT", "BE 0123.456.789");
    set("COMPANY_NAME", "Dupont");
    set("COMPANY_IBAN", "BE68539007547034");
    set("COMPANY_ZAVIVI_UUID", "sup-1");
    set("COMPANY_NAME_ZAVIVI_UUID", "sup-1-name-1");
    set("COMPANY_IBAN_ZAVIVI_UUID", "sup-1-iban-1");
    auto page = std::make_shared<Page>();
    RecordingPageHost host;
    const GenControls controls = openAdvanced(*page, host);
    RecordingSaveDialog dialog;

    // No answer has been prepared yet, so this press is the cancelled one; the name was proposed
    // all the same.
    EXPECT_EQ(press(controls, Page::kBackup, host), "Operation cancelled");
    ASSERT_EQ(dialog.proposed->size(), 1u);
    // The name drops the blank and the dots of the VAT number, "BE 0123.456.789" giving
    // BE0123456789, while the file's text keeps it as stored.
    EXPECT_EQ(dialog.proposed->front(), "backup_peppol_uuid_BE0123456789.txt");

    test::TempDir dir;
    const std::string path = (dir.path() / "ids.txt").string();
    *dialog.answer = path;
    // The same installed dialog now answers the path, since it reads the shared answer at each
    // call.
    EXPECT_EQ(press(controls, Page::kBackup, host), "Backup done in file '" + path + "'");
    // Binary mode keeps the line ends as they were written, so the comparison also holds where
    // text mode would translate them.
    std::ifstream in(path, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(),
              "Company VAT: BE 0123.456.789\nsup-1\n\nCompany name: Dupont\nsup-1-name-1\n\n"
              "Company IBAN: BE68539007547034\nsup-1-iban-1\n\n"
              "Keep this information safe.\nIt could be needed to unregister or update your company information in "
              "Peppol.\n");
}

// A VAT setting never makes the proposed name reach another folder.
TEST(AdvancedPeppolNames, TheProposedNameIsPlain) {
    // Slashes, backslashes and colons go, and so do leading dots: "../x.txt" becomes "x.txt". Dots
    // further inside stay, which is why "_../../etc/x.txt" ends as "_....etcx.txt".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"backup_peppol_uuid_BE0123456789.txt", "backup_peppol_uuid_BE0123456789.txt"},
        {"backup_peppol_uuid_../../etc/x.txt", "backup_peppol_uuid_....etcx.txt"},
        {"../x.txt", "x.txt"},
        {"C:\\Users\\a.txt", "CUsersa.txt"},
    };
    for (const auto& [given, plain] : cases) EXPECT_EQ(FileSavePrompt::plainFileName(given), plain) << given;
}

// The ids' switch lasts while the page is shown; another opening shows them read-only again,
// while the advanced options keep their state.
TEST_F(AdvancedPeppolTest, IdsReadOnlyOnReopening) {
    set("COMPANY_ZAVIVI_UUID", "sup-1");
    auto page = std::make_shared<Page>();
    RecordingPageHost first;
    GenControls controls = openAdvanced(*page, first);
    // The switch's new value is set before the press, because pressing only runs the control's
    // handler. Its answer asks for a rebuild, which the test does itself by opening again with the
    // same host.
    Field::setControlValue(controls, GenValue(true), Page::kEditUuid);
    EXPECT_EQ(press(controls, Page::kEditUuid, first), Page::kRefreshAll);
    Field::setControlValue(controls, GenValue(true), Page::kEditAdvanced);
    EXPECT_EQ(press(controls, Page::kEditAdvanced, first), Page::kRefreshAll);
    controls = openAdvanced(*page, first);
    EXPECT_FALSE(settingControl(controls, "COMPANY_ZAVIVI_UUID")->isReadOnly);
    EXPECT_FALSE(Field::getControl(controls, "!COMPANY_PEPPOL_CHECK_DAYS")->isReadOnly);

    // An edited id is saved; a read-only company value is not written back.
    Field::stringSet(controls, "sup-2", "@COMPANY_ZAVIVI_UUID");
    Field::integerSet(controls, 30, "!COMPANY_PEPPOL_CHECK_DAYS");
    EXPECT_EQ(save(*page, controls, first), 1);
    EXPECT_EQ(text("COMPANY_ZAVIVI_UUID"), "sup-2");
    const DynValue days = Settings::get("COMPANY_PEPPOL_CHECK_DAYS");
    // The number may come back as an integer or as a double, and either is accepted; the type is
    // tested before the value is read as that type.
    EXPECT_TRUE((days.isInt() && days.asInt() == 30) || (days.isDouble() && days.asDouble() == 30.0));

    // The page object stays the same and only the host changes, so whatever is reset below is
    // reset because of the new opening.
    RecordingPageHost second;
    controls = openAdvanced(*page, second);
    EXPECT_TRUE(settingControl(controls, "COMPANY_ZAVIVI_UUID")->isReadOnly);
    // The switch goes back together with the fields; left on, it would show ids as editable that
    // are not.
    EXPECT_FALSE(Field::booleanGet(controls, Page::kEditUuid));
    EXPECT_FALSE(Field::getControl(controls, "!COMPANY_PEPPOL_CHECK_DAYS")->isReadOnly);
    EXPECT_TRUE(Field::booleanGet(controls, Page::kEditAdvanced));
}

// A booking company's ids are its own keys.
TEST_F(AdvancedPeppolTest, ABookingCompanysIds) {
    set("B1_COMPANY_ZAVIVI_UUID", "sup-b1");
    auto page = std::make_shared<Page>();
    RecordingPageHost host;
    const GenControls controls = openAdvanced(*page, host, "B1");
    ASSERT_TRUE(settingControl(controls, "B1_COMPANY_ZAVIVI_UUID"));
    EXPECT_EQ(Field::stringGet(controls, "@B1_COMPANY_ZAVIVI_UUID"), "sup-b1");
    // The button depends on the id of the company being shown: this test stores one under B1 only.
    EXPECT_TRUE(has(controls, Page::kBackup));
}

}  // namespace ui_gen_settings_company_peppol_test
}  // namespace neska
