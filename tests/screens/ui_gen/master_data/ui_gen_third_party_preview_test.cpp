/*
 * Checks what the preview panel of a third party shows and what happens when its Peppol status
 * button is pressed. The first fixture stores records through ThirdPartyLDAO and asks a Customer
 * screen for the preview by record id, so the lines are built from stored data. The second adds a
 * REST folder and an access-point server, and calls the button's validate callback with a page
 * host that records jobs and toasts. Caches and the toast sink are static and outlive a test, so
 * they are reset in TearDown or at the end of the test that fills them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/loyalty_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "master_data_fixture.h"
#include "model/om_api/loyalty.h"
#include "model/om_api/third_party.h"
#include "base/services/toast.h"
#include "logic/services/use.h"
#include "support/access_point_server.h"
#include "support/recording_page_host.h"
#include "support/rest_server.h"
#include "logic/services/settings/settings_company.h"
#include "screens/ui_gen/master_data/ui_gen_third_party.h"

namespace neska {
namespace ui_gen_third_party_preview_test {

using test::answerOf;
using test::must;
using S = std::vector<std::string>;

class ThirdPartyPreviewTest : public master_data_fixture::MasterDataTest {
protected:
    // Options are held behind static calls of Use, so one switched on here, such as FIDELITY,
    // could reach the next test unless the cache is emptied.
    void TearDown() override {
        Use::clearCache();
        MasterDataTest::TearDown();
    }
    // The texts of the preview's icon lines (the text after each icon).
    static S linesOf(const GenControls& controls) {
        S out;
        // Writing i + 1 < size() keeps the unsigned arithmetic from wrapping on an empty list and
        // guarantees that controls[i + 1] exists.
        for (size_t i = 0; i + 1 < controls.size(); ++i)
            if (controls[i]->controlType == GenControlType::icon && controls[i + 1]->controlType == GenControlType::text)
                out.push_back(controls[i + 1]->label);
        return out;
    }
    // With isSelect the preview serves a list opened to pick a record, and a btnSelect joins the
    // other buttons.
    GenControls preview(std::int64_t id, bool isSelect = false) {
        GenRequest r = request(id);
        r.isSelect = isSelect;
        return answerOf(screen->genPreviewGetControls(r));
    }
    std::shared_ptr<UiGenThirdParty> screen = std::make_shared<UiGenThirdParty>("Customer", ThirdPartyType::customer);
};

TEST_F(ThirdPartyPreviewTest, PaymentTermsReadAsWords) {
    struct Case {
        const char* term;
        const char* text;
    };
    // Only known codes become words: "30" is spelled out but "90" comes back as it is, so the text
    // is not built from the number alone. An F or an E after 60 reads the same, and an unknown
    // ending such as 45X is shown raw.
    for (const Case& c : {Case{"", ""}, Case{"CASH", "Cash on delivery"}, Case{"30", "30 days from the date of invoice"},
                          Case{"60F", "60 days end of month"}, Case{"60E", "60 days end of month"},
                          Case{"45X", "45X"}, Case{"90", "90"}})
        EXPECT_EQ(UiGenThirdParty::_textPaymentTerm(c.term), c.text) << c.term;
}

TEST_F(ThirdPartyPreviewTest, TheLinesOfAThirdParty) {
    ThirdParty t = party({"C1", "Alpha"});
    t.vatCountryCode = "BE";
    t.vatNumber = "0123456749";
    t.contactFirstName = "Jean";
    t.contactName = "Dupont";
    t.addrStreet = "Rue Haute 1";
    t.addrZip = "4000";
    t.addrCity = "Liège";
    t.addrCountryCode = "BE";
    t.addrPhone = "04 123";
    t.discountPc = 12.5;
    t.paymentTerm = "30";
    t.birthday = DateTime::local(1980, 5, 17);
    // justSaveSync answers an error text, so the empty string means that the record was written.
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
    const GenControls controls = preview(t.id);
    // One icon can carry several lines: name and VAT number share one text, and street, town and
    // phone another. That makes six entries here for nine visible lines.
    EXPECT_EQ(linesOf(controls),
              (S{"Alpha\nBE 0123456749", "Jean Dupont", "Rue Haute 1\nBE 4000 Liège\n04 123", "Discount : 12.5 %",
                 "Payment : 30 days from the date of invoice", "17/05/1980"}));
    const GenControlPtr status = Field::getControl(controls, UiGenThirdParty::kPeppolStatusButton);
    // The control pointer is null when the name is not found, so this must stop the test before
    // the label is read.
    ASSERT_TRUE(status);
    EXPECT_EQ(status->label, "Peppol status: click to check");
    EXPECT_EQ(Field::getControl(controls, "btnEdit")->widthPercentage, 50);

    // A city alone is one line; no discount, no VAT: no line and no status button.
    ThirdParty plain = party({"C2", "Beta"});
    plain.addrCity = "Namur";
    plain.discountPc = 10;
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(plain), "");
    const GenControls second = preview(plain.id, true);
    EXPECT_EQ(linesOf(second), (S{"Beta", "Namur", "Discount : 10 %"}));
    EXPECT_FALSE(Field::getControl(second, UiGenThirdParty::kPeppolStatusButton));
    // Three buttons share the row as 33 + 33 + 34 = 100, the last taking the remainder, where Edit
    // had 50 without the select button.
    EXPECT_EQ(Field::getControl(second, "btnSelect")->widthPercentage, 33);
    EXPECT_EQ(Field::getControl(second, "btnEdit")->widthPercentage, 33);
    EXPECT_EQ(Field::getControl(second, "btnDelete")->widthPercentage, 34);

    // An unknown id answers a control holding the error text, not an empty list, so front() is
    // valid here.
    EXPECT_EQ(preview(999).front()->label, "ERROR genListPreview: the thirdParty id 999 does not exist");
}

TEST_F(ThirdPartyPreviewTest, TheLoyaltyCardsEndWithTheFolderCurrency) {
    ASSERT_EQ(Use::saveSync("FIDELITY", true), "");
    setSetting("POS_FIDELITY_COUNT", DynValue(int64_t{10}));
    setSetting("POS_FIDELITY_DISCOUNT", DynValue(int64_t{5}), true);
    const ThirdParty t = party({"C1", "Alpha"});
    int n = 0;
    // Two open cards give the visit count of 2. Their amounts make 50.004, of which 5 percent is
    // 2.5002, shown as 2.5.
    for (double amount : {20.004, 30.0}) {
        Loyalty card;
        card.journalId = "POS";
        card.number = ++n;
        // The card is tied to its customer by the thirdPartyId text, not by the numeric record id.
        card.thirdPartyId = "C1";
        card.amount = amount;
        card.isOpen = true;
        card.date = DateTime::local(2024, 3, 5, 14, 10);
        card.sysUId = "uid-loy-" + std::to_string(n);
        ASSERT_EQ(LoyaltyLDAO::justSaveSync(card), "");
    }
    const GenControls controls = UiGenThirdParty::_getLoyaltyControl(t);
    // Later lines index up to controls[2], so a shorter answer has to end the test here.
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(controls[0]->label, "Loyalty card");
    ASSERT_TRUE(controls[1]->neskaSheet);
    EXPECT_EQ(controls[1]->neskaSheet->rowCount(), 2u);
    EXPECT_EQ(controls[2]->label, "Visit count : 2 of 10 - Actual discount : 2.5 \xE2\x82\xAC");
    // A folder in dollars ends with its own symbol.
    setSetting("COMPANY_CURRID", DynValue("USD"), true);
    // The currency cache must be emptied after the setting changes, so that the symbol is looked
    // up again and not taken from the first call.
    CurrencyLDAO::clearCache();
    EXPECT_EQ(UiGenThirdParty::_getLoyaltyControl(t)[2]->label, "Visit count : 2 of 10 - Actual discount : 2.5 $");
    // Cleared again so that the dollar folder of this test leaves nothing behind in the static
    // cache.
    CurrencyLDAO::clearCache();
}

// The check as the window runs it: a background job on a worker of its own, which fetches its
// access-point credentials from the maker's server.
class ThirdPartyPeppolPreviewTest : public test::RestFolderTest {
protected:
    // The base SetUp runs first because the credentials are then served through its REST server,
    // and they are in place before the access point starts.
    void SetUp() override {
        test::RestFolderTest::SetUp();
        setSetting(SettingsCompany::keyPeppolEnvironment(), DynValue(std::string("integration")));
        accessPoint.serveCredentials(rest);
        accessPoint.start();
        Toast::setSink([this](const ToastRequest& r) { toasts.push_back(r.message); });
    }
    void TearDown() override {
        // The sink captured this fixture, so it is replaced before the object is destroyed; a
        // later toast would otherwise write into a dead vector.
        Toast::setSink({});
        accessPoint.stop();
        test::RestFolderTest::TearDown();
    }
    GenControls preview(std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        return answerOf(screen->genPreviewGetControls(r));
    }
    // Reads the record again from the store, so that the expectations see what the background job
    // wrote and not the test's own copy.
    static ThirdParty stored(std::int64_t id) { return *must(ThirdPartyLDAO::get(id)); }
    test::AccessPointServer accessPoint;
    std::vector<std::string> toasts;
    std::shared_ptr<UiGenThirdParty> screen = std::make_shared<UiGenThirdParty>("Customer", ThirdPartyType::customer);
};

TEST_F(ThirdPartyPeppolPreviewTest, TheStatusCheckTurnsTheButtonGreen) {
    ThirdParty t;
    t.thirdPartyId = "C1";
    t.thirdPartyCode = "C1";
    t.name = "Shop";
    t.isCustomer = true;
    t.sysUId = "uid-ppl-C1";
    t.vatCountryCode = "BE";
    // The number is stored with prefix, blank and dots, while the access point knows it as
    // 0208:0123456749. The check finds it only if it reduces the number to its ten digits.
    t.vatNumber = "BE 0123.456.749";
    t.peppolStatus = "PKO";
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
    const GenControls controls = preview(t.id);
    const GenControlPtr button = Field::getControl(controls, UiGenThirdParty::kPeppolStatusButton);
    ASSERT_TRUE(button && button->validate);
    EXPECT_EQ(button->label, "Peppol status: not registered");
    EXPECT_TRUE(button->showLoadingForValidate);

    test::RecordingPageHost page;
    // Unknown to the access point: the status stays, and so does the label.
    EXPECT_EQ(answerOf(button->validate(controls, page.ref())), "{CMD:REFRESH}");
    EXPECT_EQ(stored(t.id).peppolStatus, "PKO");
    accessPoint.setReceiver("0208:0123456749", {"BIS3"});
    EXPECT_EQ(answerOf(button->validate(controls, page.ref())), "{CMD:REFRESH}");
    // Each of the two presses went through a background job, the one that found nothing included.
    EXPECT_EQ(page.backgroundJobs, 2);
    EXPECT_EQ(stored(t.id).peppolStatus, "POK");
    // The button object already on the page is relabelled in place; the preview asked for further
    // down shows that a new one gets the same label from the stored status.
    EXPECT_EQ(button->label, "Peppol status: registered");
    // Both sides are dereferenced, so the styles are compared by value and not by address.
    EXPECT_EQ(*button->buttonStyle, *Field::buttonStyleSmall(0xFF388E3C));
    ASSERT_FALSE(page.toasts.empty());
    EXPECT_EQ(page.toasts.back(), "Peppol status registered");
    EXPECT_EQ(Field::getControl(preview(t.id), UiGenThirdParty::kPeppolStatusButton)->label, "Peppol status: registered");

    // A failing access point: its error, the label unchanged.
    accessPoint.failWith(500, "{\"errors\":[{\"detail\":\"down\"}]}");
    const std::string error = answerOf(button->validate(controls, page.ref()));
    EXPECT_NE(error, "{CMD:REFRESH}");
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(button->label, "Peppol status: registered");
    accessPoint.failWith(0);

    // One check at a time: a press while one runs is refused, nothing asked.
    const auto asked = accessPoint.searchedReferences().size();
    // The shared flag says whether a check is running; passing true imitates a second press during
    // the first.
    EXPECT_EQ(answerOf(UiGenThirdParty::checkPeppolStatus(std::make_shared<bool>(true), t.id, controls, page.ref())),
              UiGenThirdParty::kPeppolCheckRunning);
    EXPECT_EQ(accessPoint.searchedReferences().size(), asked);
}

}  // namespace ui_gen_third_party_preview_test
}  // namespace neska
