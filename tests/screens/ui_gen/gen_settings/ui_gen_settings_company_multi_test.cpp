/*
 * Opens the page that names two booking companies, fills its fields, saves, and reads the outcome
 * back from the ACCOUNTSOC lookup table and from settings whose keys start with a short name.
 * Index 0 is the first company's fields and index 1 the second's. The main company's settings are
 * stored before the page opens, because the first proposal is built from them on opening. A save
 * that works answers 1; a refused or failed one answers 0 and leaves its reason in lastError, so
 * the tests check both the answer and what was stored.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_company_multi.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "company_page_fixture.h"
#include "logic/services/settings/settings.h"
#include "model/om_api/lookup_code.h"
#include "screens/ui_gen/field/field.h"
#include "settings_fixture.h"
#include "support/answer_of.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_settings_company_multi_test {

using test::must;
using test::RecordingPageHost;
using Multi = UiGenSettingsCompanyMulti;

class BookingCompaniesTest : public test::CompanyPageTest {
protected:
    void SetUp() override {
        // GoogleTest calls only this override, so the base set-up runs solely because of this
        // call.
        CompanyPageTest::SetUp();
        set("COMPANY_NAME", "Dupont et Fils SPRL");
        set("COMPANY_ADDRESS", "Rue Haute");
        set("COMPANY_ZIP", "1000");
        set("COMPANY_VAT", "BE0123456749");
        set("COMPANY_ZAVIVI_UUID", "sup-main");
        set("COMPANY_IBAN_ZAVIVI_UUID", "iban-main");
    }
    // A missing table gives an empty list, so "no code was written" reads the same whether or not
    // the table exists. The tests compare the list with a literal vector, so the order of the
    // codes counts too.
    static std::vector<std::string> codes() {
        std::vector<std::string> out;
        if (!must(LookupTableLDAO::getByNameSync("ACCOUNTSOC", false))) return out;
        for (const LookupCode& c : must(LookupCodeLDAO("ACCOUNTSOC", false).getList())) out.push_back(c.code);
        return out;
    }
    // The description is the second alpha value. An unknown code or a shorter list gives "(none)",
    // which keeps a missing description apart from an empty one and avoids reading past the end.
    static std::string description(const std::string& code) {
        const std::optional<LookupCode> c = must(LookupCodeLDAO("ACCOUNTSOC").getByCode(code));
        return c && c->valueAlphas.size() > 1 ? c->valueAlphas[1] : std::string("(none)");
    }
    // Only the second company is typed in; the first keeps the proposal made on opening unless the
    // test overwrites it. onChanged is not called here, so callers pass the short name in the case
    // they expect to be stored.
    GenControls filled(Multi& page, const std::string& code2, const std::string& name2) {
        GenControls controls = open(page, host);
        Field::stringSet(controls, code2, Multi::fieldCode(1));
        Field::stringSet(controls, name2, Multi::fieldName(1));
        return controls;
    }

    // GoogleTest builds a new fixture object for each test, so nothing recorded here carries over
    // to the next one.
    RecordingPageHost host;
};

TEST_F(BookingCompaniesTest, TheFirstCompanyIsProposedFromTheMainName) {
    Multi page;
    const GenControls controls = open(page, host);
    // The first 10 characters end in a blank, which the save trims away.
    EXPECT_EQ(Multi::proposedShortName("Dupont et Fils SPRL"), "DUPONT ET ");
    // Trimmed before comparing, since the tenth character of the proposal is a blank.
    EXPECT_EQ(StringTools::trim(Field::stringGet(controls, Multi::fieldCode(0))), "DUPONT ET");
    EXPECT_EQ(Field::stringGet(controls, Multi::fieldName(0)), "Dupont et Fils SPRL");
    EXPECT_EQ(Field::stringGet(controls, Multi::fieldCode(1)), "");
    EXPECT_EQ(Field::stringGet(controls, Multi::fieldName(1)), "");
    // A typed short name turns to upper case.
    Field::stringSet(controls, "vente", Multi::fieldCode(1));
    // The handler is called by hand. It rewrites the value inside the controls it is given, which
    // is why the next read already finds "VENTE".
    const GenControlPtr code = Field::getControl(controls, Multi::fieldCode(1));
    ASSERT_TRUE(code && code->onChanged);
    EXPECT_EQ(test::answerOf(code->onChanged(controls, host.ref())), std::optional<std::string>("{CMD:UPDATE_CONTROLS}"));
    EXPECT_EQ(Field::stringGet(controls, Multi::fieldCode(1)), "VENTE");
}

// The codes, their NAME settings and the first company's copy of the main company.
TEST_F(BookingCompaniesTest, SavingCreatesBothCompaniesAndCopiesTheMainOneIntoTheFirst) {
    Multi page;
    // With no name typed, the short name stands in for it: "VENTE" becomes both the description
    // and the NAME setting.
    const GenControls controls = filled(page, "VENTE", "");
    ASSERT_EQ(save(page, controls, host), 1) << page.lastError;
    EXPECT_EQ(codes(), (std::vector<std::string>{"DUPONT ET", "VENTE"}));
    EXPECT_EQ(description("DUPONT ET"), "Dupont et Fils SPRL");
    EXPECT_EQ(description("VENTE"), "VENTE");
    // The copy's NAME replaces the short name; the registration ids come along.
    EXPECT_EQ(text("DUPONT ET_COMPANY_NAME"), "Dupont et Fils SPRL");
    EXPECT_EQ(text("DUPONT ET_COMPANY_ADDRESS"), "Rue Haute");
    EXPECT_EQ(text("DUPONT ET_COMPANY_ZIP"), "1000");
    EXPECT_EQ(text("DUPONT ET_COMPANY_VAT"), "BE0123456749");
    EXPECT_EQ(text("DUPONT ET_COMPANY_ZAVIVI_UUID"), "sup-main");
    EXPECT_EQ(text("DUPONT ET_COMPANY_IBAN_ZAVIVI_UUID"), "iban-main");
    EXPECT_EQ(Settings::get("DUPONT ET_COMPANY_CURRID").asString(), "EUR");
    // The second starts with its NAME alone.
    EXPECT_EQ(text("VENTE_COMPANY_NAME"), "VENTE");
    // The main company does have an address and an id, so empty values here show that the copy
    // went to the first company alone.
    EXPECT_EQ(text("VENTE_COMPANY_ADDRESS"), "");
    EXPECT_EQ(text("VENTE_COMPANY_ZAVIVI_UUID"), "");
    // Pins the size of the copied list; adding or removing a copied setting means changing this
    // number too.
    EXPECT_EQ(Multi::copiedNames().size(), 28u);
}

// An empty or equal short name stops the save before anything is written.
TEST_F(BookingCompaniesTest, EmptyAndEqualShortNamesAreRefused) {
    struct Case {
        const char* name;
        std::string code1, code2;
        std::string error;
    };
    // Blanks are trimmed before the checks: two blanks count as empty, and " DUPONT " equals
    // "DUPONT". The messages number the companies from 1, the fields from 0.
    const std::vector<Case> cases = {
        {"second empty", "DUPONT", "  ", "Short name 2 cannot be empty"},
        {"first empty", "", "VENTE", "Short name 1 cannot be empty"},
        {"equal", "DUPONT", " DUPONT ", Multi::kSameShortNames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Multi page;
        GenControls controls = filled(page, c.code2, "Vente");
        Field::stringSet(controls, c.code1, Multi::fieldCode(0));
        EXPECT_EQ(save(page, controls, host), 0);
        EXPECT_EQ(page.lastError, c.error);
        // The cases share one store, so a code written by an earlier case would also show up here.
        EXPECT_TRUE(codes().empty());
        EXPECT_EQ(text("DUPONT_COMPANY_NAME"), "");
    }
}

// A registered first company keeps its data: only its NAME becomes the short name again.
TEST_F(BookingCompaniesTest, ARegisteredFirstCompanyGetsNoCopy) {
    set("DUPONT ET_COMPANY_ZAVIVI_UUID", "sup-own");
    set("DUPONT ET_COMPANY_ADDRESS", "Rue Basse");
    Multi page;
    const GenControls controls = filled(page, "VENTE", "Dupont Vente");
    ASSERT_EQ(save(page, controls, host), 1) << page.lastError;
    EXPECT_EQ(text("DUPONT ET_COMPANY_NAME"), "DUPONT ET");
    EXPECT_EQ(text("DUPONT ET_COMPANY_ADDRESS"), "Rue Basse");
    EXPECT_EQ(text("DUPONT ET_COMPANY_ZAVIVI_UUID"), "sup-own");
    EXPECT_EQ(description("VENTE"), "Dupont Vente");
}

// A failure while writing keeps nothing: no code, no setting.
TEST_F(BookingCompaniesTest, AFailedWriteKeepsNothing) {
    // The copy's second to last setting.
    test::SettingsPageDriver::refuse("DUPONT_COMPANY_ZIP");
    Multi page;
    GenControls controls = filled(page, "VENTE", "Dupont Vente");
    // The short name must be "DUPONT" for the refused key to be reached; with the proposed "DUPONT
    // ET" the save would write other keys.
    Field::stringSet(controls, "DUPONT", Multi::fieldCode(0));
    EXPECT_EQ(save(page, controls, host), 0);
    EXPECT_FALSE(page.lastError.empty());
    EXPECT_TRUE(codes().empty());
    EXPECT_EQ(text("DUPONT_COMPANY_NAME"), "");
    EXPECT_EQ(text("DUPONT_COMPANY_ADDRESS"), "");
    EXPECT_EQ(text("VENTE_COMPANY_NAME"), "");
}

}  // namespace ui_gen_settings_company_multi_test
}  // namespace neska
