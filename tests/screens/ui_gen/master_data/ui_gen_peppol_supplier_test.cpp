/*
 * Runs the Peppol supplier screen against a local access point and checks its cards, preview,
 * toasts and the requests it sends. Suppliers are turned into JSON by dataOf and served; Refresh
 * fetches them in a background job and the screen keeps them; the cards are a filtered page of
 * that list, and a preview is asked for by a card's position in it. Unregister works on the
 * preview's own controls, sends a DELETE and marks the kept supplier as offboarded. Tests
 * therefore go in the order serve, refresh, cards, preview, unregister. A failed Refresh drops the
 * kept list, and what the access point wrote in an error must stay out of the log.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/dyn_value.h"
#include "logic/invoice/ubl/zavivi_request_supplier.h"
#include "logic/services/settings/settings_company.h"
#include "model/om_api/access_right.h"
#include "model/om_api/user.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/master_data/ui_gen_peppol_supplier.h"
#include "screens/ui_gen/ui_gen.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/services/right_service.h"
#include "support/access_point_server.h"
#include "support/answer_of.h"
#include "support/holding_page_host.h"
#include "support/rest_server.h"

namespace neska {
namespace ui_gen_peppol_supplier_test {

using test::answerOf;
using S = std::vector<std::string>;
using Json = nlohmann::ordered_json;

// A supplier as the access point's list gives it.
struct Sup {
    std::string id;
    std::string vat;
    // May be empty or hold several; cards, preview and filter use the first one.
    S names;
    S ibans{};
    // Upper case, as the access point sends it and the screen keeps it; the cards show it in lower
    // case.
    std::string status = "ONBOARDED";
    bool receiver = false;
};

// Ids of names and IBANs are made from the supplier's id and a position from 1, so the second name
// of sup-1 gets sup-1-name-2. Address, email pattern and creation time follow one scheme for all
// suppliers, so a test can expect them without setting them.
std::string dataOf(const Sup& s) {
    // Made an array from the start: with no names a plain Json would be written as null, while
    // this gives [].
    Json names = Json::array();
    for (size_t i = 0; i < s.names.size(); ++i)
        names.push_back({{"id", s.id + "-name-" + std::to_string(i + 1)}, {"value", s.names[i]}});
    Json ibans = Json::array();
    for (size_t i = 0; i < s.ibans.size(); ++i)
        ibans.push_back({{"id", s.id + "-iban-" + std::to_string(i + 1)}, {"value", s.ibans[i]}});
    // In nlohmann json a braced list becomes an object only if each entry is a pair beginning with
    // a string, so a key without its value would quietly turn the whole level into an array.
    Json data{{"id", s.id},
              {"type", "supplier"},
              {"attributes",
               {{"enterpriseIdentification", {{"enterpriseNumber", ""}, {"vatNumber", s.vat}}},
                {"ibans", ibans},
                {"names", names},
                {"city", "Brussels"},
                {"country", "Belgium"},
                {"email", "info@" + s.id + ".test"},
                {"street", "Rue Haute"},
                {"streetNumber", "12"},
                {"zip", "1000"},
                {"peppolReceiver", s.receiver},
                {"onboardingStatus", s.status},
                {"createdAt", "2026-03-01T09:15:07.000Z"}}}};
    return data.dump();
}

// The screen over the local access point, its requests as the window runs them: background jobs
// on workers of their own, which fetch their credentials from the maker's server.
class PeppolSupplierTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        test::RestFolderTest::SetUp();
        // The environment is set before the screen is asked for anything; the list's title shows
        // it in brackets.
        setSetting(SettingsCompany::keyPeppolEnvironment(), DynValue(std::string("integration")));
        // Two servers take part: rest hands out the credentials, and accessPoint then answers the
        // supplier requests.
        accessPoint.serveCredentials(rest);
        accessPoint.start();
        // These controls hold the search field and the Refresh button. They are kept for the whole
        // test, since each list request sends them along and the screen takes the filter from
        // them.
        header = answerOf(screen->genListFirstControls({}));
    }
    void TearDown() override {
        accessPoint.stop();
        test::RestFolderTest::TearDown();
    }

    // Adds to what is already served: earlier suppliers stay, and one with the same id is
    // replaced. That is how the loops below bring sup-1 back after it was unregistered.
    void serve(const std::vector<Sup>& suppliers) {
        for (const Sup& s : suppliers) accessPoint.setSupplierData(s.id, dataOf(s));
    }
    // Presses a button through its validate callback, with the controls it belongs to. A missing
    // button gives a text such as <no X>, so the comparison in the test fails with a readable
    // message instead of a null access.
    std::string press(const GenControls& controls, const std::string& button) {
        const GenControlPtr c = Field::getControl(controls, button);
        if (!c || !c->validate) return "<no " + button + ">";
        return answerOf(c->validate(controls, page.ref()));
    }
    std::string refresh() { return press(header, UiGenPeppolSupplier::kRefresh); }
    // Writes the filter into the shared header before asking, so a call without arguments also
    // clears an earlier filter. The list asked for last is the one that preview counts its
    // positions in.
    GenCards cards(const std::string& search = "", int offset = 0, int count = 20) {
        Field::stringSet(header, search, UiGenPeppolSupplier::kSearch);
        GenRequest r;
        r.controls = header;
        r.offset = offset;
        r.count = count;
        return answerOf(screen->genListGetCards(r));
    }
    // index is a position in the last list, from 0, and not a supplier's id, so cards has to come
    // first. While no list is kept, the answer is the hint to click Refresh.
    GenControls preview(std::int64_t index) {
        GenRequest r;
        r.objectId = index;
        return answerOf(screen->genPreviewGetControls(r));
    }
    // Types into the preview's own controls. The const covers the list but not the controls it
    // points to, so the text is still there after the call.
    std::string unregister(const GenControls& shown, const std::string& typed) {
        Field::stringSet(shown, typed, UiGenPeppolSupplier::kVatNumber);
        return press(shown, UiGenPeppolSupplier::kUnregister);
    }

    // The texts of a card, column by column.
    static S textsOf(const GenCardPtr& card) {
        S out;
        for (const GenCardColumn& column : card->columns)
            for (const GenControlPtr& c : column.controls) out.push_back(c->label);
        return out;
    }
    static std::vector<S> textsOf(const GenCards& list) {
        std::vector<S> out;
        for (const GenCardPtr& c : list) out.push_back(textsOf(c));
        return out;
    }
    // The VAT numbers the cards show.
    static S vatsOf(const GenCards& list) {
        S out;
        // The VAT number is the first text of the first column. at throws on a card built
        // otherwise, and the test then fails instead of reading past the end.
        for (const GenCardPtr& c : list) out.push_back(c->columns.at(0).controls.at(0)->label);
        return out;
    }
    // The preview's sheet as label-value pairs.
    static std::vector<S> sheetOf(const GenControls& controls) {
        // Controls without a sheet are passed over, so a preview that shows just a message gives
        // no rows.
        std::vector<S> rows;
        for (const GenControlPtr& c : controls)
            if (c->neskaSheet)
                for (const SheetRow& row : c->neskaSheet->data())
                    rows.push_back({NeskaSheet::cellText(row.at(0)), NeskaSheet::cellText(row.at(1))});
        return rows;
    }
    // Gives 0 for a text without a colour of its own. The colours the tests expect all have alpha
    // 0xFF, so 0 cannot be mistaken for one of them.
    static ArgbColor colourOf(const GenCardPtr& card, size_t column, size_t row) {
        const GenControlPtr& c = card->columns.at(column).controls.at(row);
        return c->textStyle && c->textStyle->color ? *c->textStyle->color : 0;
    }
    // Reads what the screen keeps, not what the access point knows, so a test can tell whether the
    // two still agree. The two markers keep apart having no list at all and having one without
    // this supplier.
    std::string kept(const std::string& id) const {
        if (!screen->state().suppliers) return "<none kept>";
        for (const auto& s : *screen->state().suppliers)
            if (s->supplier.id == id) return s->supplier.attributes.onboardingStatus;
        return "<absent>";
    }

    test::AccessPointServer accessPoint;
    // Runs background jobs straight away, unless holdBackground is set; then they wait for
    // releaseBackground.
    test::HoldingPageHost page;
    std::shared_ptr<UiGenPeppolSupplier> screen = std::make_shared<UiGenPeppolSupplier>();
    GenControls header;
};

// sup-1 has a second name, an IBAN and the receiver flag; sup-2 is offboarded from the start;
// sup-3 has no name. Two of the VAT numbers begin with BE0, which the filter test uses.
const std::vector<Sup> kThree = {
    {.id = "sup-1", .vat = "BE0123456749", .names = {"Acme Trading", "Acme Old Name"}, .ibans = {"BE68539007547034"},
     .receiver = true},
    {.id = "sup-2", .vat = "NL123456789B01", .names = {"Zeta Bakery"}, .status = "OFFBOARDED"},
    {.id = "sup-3", .vat = "BE0403170701", .names = {}},
};

// The one card shown while no list is kept: before the first Refresh and after a failed one.
const S kClick = {"Click Refresh to load the Peppol suppliers"};

TEST_F(PeppolSupplierTest, RefreshShowsTheAccessPointsSuppliersOneGreyWhenOffboarded) {
    serve(kThree);
    EXPECT_EQ(answerOf(screen->genListGetTitle({})), "Peppol Suppliers (integration)");
    EXPECT_EQ(textsOf(cards()), std::vector<S>{kClick});
    EXPECT_EQ(preview(0).at(0)->label, kClick[0]);

    // A command for the window and not a text for the user; an error would come back in the same
    // place.
    EXPECT_EQ(refresh(), "{CMD:REFRESH_ALL}");
    EXPECT_EQ(page.backgroundJobs, 1);
    const GenCards list = cards();
    // receiver is added only where the flag is set. sup-3 has no name but keeps an empty text
    // there, so its status stays the third text.
    EXPECT_EQ(textsOf(list), (std::vector<S>{{"BE0123456749", "Acme Trading", "onboarded", "receiver"},
                                             {"NL123456789B01", "Zeta Bakery", "offboarded"},
                                             {"BE0403170701", "", "onboarded"}}));
    ASSERT_EQ(list.size(), 3u);
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->objectId, static_cast<std::int64_t>(i));
    EXPECT_EQ(list[0]->columns.at(1).width, 120);
    // The VAT number is black for an onboarded supplier, and both texts turn grey for an
    // offboarded one. For the onboarded name the test merely rules out grey.
    EXPECT_EQ(colourOf(list[0], 0, 0), 0xFF000000u);
    EXPECT_EQ(colourOf(list[1], 0, 0), 0xFF898989u);
    EXPECT_EQ(colourOf(list[1], 1, 0), 0xFF898989u);
    EXPECT_NE(colourOf(list[0], 1, 0), 0xFF898989u);

    // Rows are compared in their order. The creation time is written day first with a two-digit
    // year, and its hours are those of the UTC stamp, not shifted to local time. Of the two names
    // only the first appears.
    EXPECT_EQ(sheetOf(preview(0)),
              (std::vector<S>{{"Created At", "01/03/26 09:15:07"}, {"Name", "Acme Trading"}, {"VAT Number", "BE0123456749"},
                              {"VAT ID", "sup-1"}, {"Name ID", "sup-1-name-1"}, {"IBAN", "BE68539007547034"},
                              {"IBAN ID", "sup-1-iban-1"}, {"Street", "Rue Haute"}, {"Street Number", "12"},
                              {"ZIP", " 1000"}, {"City", "Brussels"}, {"Country", "Belgium"},
                              {"Email", "info@sup-1.test"}}));
    // Without IBAN or name: empty values, not missing rows.
    const std::vector<S> bare = sheetOf(preview(2));
    // The rows keep their places when a value is absent, so 1, 5 and 6 are the same rows as for
    // sup-1.
    EXPECT_EQ(bare.at(1), (S{"Name", ""}));
    EXPECT_EQ(bare.at(5), (S{"IBAN", ""}));
    EXPECT_EQ(bare.at(6), (S{"IBAN ID", ""}));
    // Three cards have positions 0 to 2. Position 3 is just past the end and gives no controls,
    // not even a message.
    EXPECT_TRUE(preview(3).empty());
    // The single card is never served: the ids are positions in the last list.
    EXPECT_EQ(textsOf(answerOf(screen->genListGetCard({}))),
              (S{"PeppolSupplier.genListGetCard: peppolSupplier id 0 not found"}));
}

TEST_F(PeppolSupplierTest, PagesByOffsetAndCount) {
    std::vector<Sup> many;
    // The ids run from sup-10 to sup-24, all with two digits, so sorting by text and by number
    // gives the same order.
    for (int i = 10; i < 25; ++i) many.push_back({.id = "sup-" + std::to_string(i), .vat = "BE00000000" + std::to_string(i), .names = {"N"}});
    serve(many);
    ASSERT_EQ(refresh(), "{CMD:REFRESH_ALL}");
    // Of 15 suppliers, offset 15 is already past the end. Count 0 sets no limit: from 5 on, the 10
    // that are left come. 10/3 gives the cards 10, 11 and 12, whose ids count from the start of
    // the list and not of the page.
    const struct {
        int offset;
        int count;
        size_t cards;
        std::int64_t firstId;
    } cases[] = {{0, 20, 15, 0}, {20, 20, 0, -1}, {15, 20, 0, -1}, {5, 0, 10, 5}, {10, 3, 3, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "/" + std::to_string(c.count));
        // Inside this loop the name page stands for the cards and hides the fixture's page host.
        const GenCards page = cards("", c.offset, c.count);
        ASSERT_EQ(page.size(), c.cards);
        // The -1 in the table is never compared; an empty page has no first card.
        if (c.cards > 0) EXPECT_EQ(page.front()->objectId, c.firstId);
    }
}

TEST_F(PeppolSupplierTest, TheFilterMatchesTheFirstNameThenTheVatNumberInLowerCase) {
    serve(kThree);
    ASSERT_EQ(refresh(), "{CMD:REFRESH_ALL}");
    // Upper or lower case does not matter and outer blanks are dropped. "be0" fits the VAT numbers
    // of sup-1 and sup-3, and "be04" only that of sup-3, which has no name to be found by.
    const struct {
        const char* filter;
        S vats;
    } cases[] = {
        {"", {"BE0123456749", "NL123456789B01", "BE0403170701"}},
        {"ACME", {"BE0123456749"}},
        {"  bakery ", {"NL123456789B01"}},
        {"be04", {"BE0403170701"}},
        {"be0", {"BE0123456749", "BE0403170701"}},
        // Only the first name counts.
        {"old name", {}},
        {"nobody", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(vatsOf(cards(c.filter)), c.vats) << c.filter;
    // Every change of the filter asks for the list again.
    const GenControlPtr search = Field::getControl(header, UiGenPeppolSupplier::kSearch);
    ASSERT_TRUE(search && search->onChanged);
    // Asks for the list alone, whereas the buttons answer with a refresh of everything.
    EXPECT_EQ(answerOf(search->onChanged(header, page.ref())), std::optional<std::string>("{CMD:REFRESH_LIST}"));
}

TEST_F(PeppolSupplierTest, AFailedRefreshDropsTheKeptListAndLogsNoAnswerBody) {
    serve(kThree);
    ASSERT_EQ(refresh(), "{CMD:REFRESH_ALL}");
    // Makes sure there is a list to lose before the failure is set up.
    ASSERT_EQ(cards().size(), 3u);
    // The body holds an IBAN and an email address, two texts easy to look for in the log
    // afterwards.
    accessPoint.failWith(500, R"({"errors":[{"detail":"BE68539007547034 belongs to jo@acme.test"}]})");
    const std::string error = refresh();
    // Ends the scripted failure; from here on the access point gives its own answers again.
    accessPoint.failWith(0);
    EXPECT_NE(error.find("(500)"), std::string::npos) << error;
    EXPECT_EQ(screen->lastError, error);
    // After the failure the user sees the hint to click Refresh, not suppliers from the earlier
    // answer.
    EXPECT_EQ(textsOf(cards()), std::vector<S>{kClick});
    EXPECT_EQ(preview(0).at(0)->label, kClick[0]);
    const std::string log = logText();
    EXPECT_EQ(log.find("BE68539007547034"), std::string::npos);
    EXPECT_EQ(log.find("jo@acme.test"), std::string::npos);
}

TEST_F(PeppolSupplierTest, UnregisterWantsTheVatNumberRetypedExactly) {
    // Blanks around the number are forgiven; a blank inside it or lower-case letters are not. An
    // empty field never counts as a match.
    const struct {
        const char* typed;
        bool sent;
    } cases[] = {
        {"BE0123456749", true},
        {"  BE0123456749 ", true},
        {"be0123456749", false},
        {"BE 0123456749", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        // Needed in each round, because a round that sends the DELETE removes sup-1 and marks it.
        // Serving and refreshing bring it back as ONBOARDED.
        serve(kThree);
        ASSERT_EQ(refresh(), "{CMD:REFRESH_ALL}");
        ASSERT_EQ(cards().size(), 3u);
        // Requests and toasts add up over the rounds, so each round compares with the numbers from
        // before its own press.
        const size_t asked = accessPoint.deletedSuppliers().size();
        const size_t toasts = page.toasts.size();
        const std::string answer = unregister(preview(0), c.typed);
        EXPECT_EQ(accessPoint.deletedSuppliers().size(), asked + (c.sent ? 1 : 0));
        if (c.sent) {
            EXPECT_EQ(answer, "{CMD:REFRESH_ALL}");
            ASSERT_EQ(page.toasts.size(), toasts + 1);
            EXPECT_EQ(page.toasts.back(), "Unregistering supplier BE0123456749 sup-1");
            EXPECT_EQ(kept("sup-1"), "OFFBOARDED");
        } else {
            // On a mismatch nothing happens but the message: no request, no toast, no change to
            // the kept supplier.
            EXPECT_EQ(answer, "The VAT Number does not match BE0123456749");
            EXPECT_EQ(page.toasts.size(), toasts);
            EXPECT_EQ(kept("sup-1"), "ONBOARDED");
        }
    }
}

TEST_F(PeppolSupplierTest, DeleteAnswers200204And404MarkTheSupplierOffboardedOthersFail) {
    const struct {
        const char* what;
        int status;  // scripted for the DELETE; 0: the access point's own answer
        bool forgetFirst;
        bool done;
    } cases[] = {
        {"204", 0, false, true},
        {"200", 200, false, true},
        {"404, no longer known", 0, true, true},
        {"500", 500, false, false},
        {"409", 409, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        serve(kThree);
        ASSERT_EQ(refresh(), "{CMD:REFRESH_ALL}");
        ASSERT_EQ(cards().size(), 3u);
        const GenControls shown = preview(0);
        // Removes the supplier with a request of its own after the preview was taken, so the
        // screen still offers it and its DELETE meets an access point that no longer knows it.
        if (c.forgetFirst) {
            ZaviviSupplier gone;
            gone.id = "sup-1";
            ASSERT_TRUE(ZaviviRequestSupplier().remove(gone));
            ASSERT_FALSE(accessPoint.knowsSupplier("sup-1"));
        }
        // Set only now, when list and preview are already there, so that it hits the DELETE and
        // not the Refresh.
        if (c.status != 0) accessPoint.failWith(c.status, R"({"errors":[{"detail":"BE68539007547034 jo@acme.test"}]})");
        const std::string answer = unregister(shown, "BE0123456749");
        accessPoint.failWith(0);
        if (c.done) {
            // The 404 counts as done, since a supplier the access point no longer knows is as good
            // as unregistered.
            EXPECT_EQ(answer, "{CMD:REFRESH_ALL}");
            EXPECT_EQ(kept("sup-1"), "OFFBOARDED");
            // The card stays, grey and in lower case, until the next Refresh.
            const GenCards list = cards();
            ASSERT_EQ(list.size(), 3u);
            // Text 2 is the status, after the VAT number and the name.
            EXPECT_EQ(textsOf(list[0]).at(2), "offboarded");
            EXPECT_EQ(colourOf(list[0], 0, 0), 0xFF898989u);
        } else {
            // rfind with position 0 looks only at the beginning, so this tests for a prefix.
            EXPECT_EQ(answer.rfind("Error deleting supplier: ", 0), 0u) << answer;
            EXPECT_NE(answer.find(std::to_string(c.status)), std::string::npos) << answer;
            // A failed DELETE leaves the mark alone, so the card does not claim something that did
            // not happen.
            EXPECT_EQ(kept("sup-1"), "ONBOARDED");
        }
    }
    // The access point's words reach the user only.
    const std::string log = logText();
    EXPECT_EQ(log.find("BE68539007547034"), std::string::npos);
    EXPECT_EQ(log.find("jo@acme.test"), std::string::npos);
}

TEST_F(PeppolSupplierTest, UnregisterActsOnTheSupplierItsPreviewShowed) {
    serve(kThree);
    ASSERT_EQ(refresh(), "{CMD:REFRESH_ALL}");
    ASSERT_EQ(cards().size(), 3u);
    // Held on to while the list changes underneath; its position 0 means sup-1 only for the list
    // of this moment.
    const GenControls shownAcme = preview(0);
    // Card 0 is another supplier now: by the filter, then by a Refresh that lists a new one first.
    ASSERT_EQ(vatsOf(cards("bakery")), (S{"NL123456789B01"}));
    serve({{.id = "sup-0", .vat = "BE0999999999", .names = {"Aaron"}}});
    ASSERT_EQ(refresh(), "{CMD:REFRESH_ALL}");
    ASSERT_EQ(vatsOf(cards()).at(0), "BE0999999999");
    // Going by position, the call would now reach sup-0. The typed number is checked against the
    // supplier the preview showed, and that one is deleted.
    EXPECT_EQ(unregister(shownAcme, "BE0123456749"), "{CMD:REFRESH_ALL}");
    EXPECT_EQ(accessPoint.deletedSuppliers(), (S{"sup-1"}));
    EXPECT_EQ(kept("sup-1"), "OFFBOARDED");
    EXPECT_EQ(kept("sup-0"), "ONBOARDED");
    // sup-2 was served as OFFBOARDED, so this shows only that its mark was left as it was.
    EXPECT_EQ(kept("sup-2"), "OFFBOARDED");
    // sup-1 has moved from card 0 to card 1, behind the new supplier, and the mark moved with it.
    EXPECT_EQ(textsOf(cards()).at(1).at(2), "offboarded");
}

TEST_F(PeppolSupplierTest, OneRequestAtATime) {
    serve(kThree);
    ASSERT_EQ(refresh(), "{CMD:REFRESH_ALL}");
    ASSERT_EQ(cards().size(), 3u);
    const GenControls shown = preview(0);
    page.holdBackground = true;
    test::SharedAnswer<std::string> first;
    // Started with spawn and not awaited through answerOf, because no answer can come before the
    // held job is released. keepAnswer puts it into first when it does.
    spawn(test::keepAnswer(Field::getControl(header, UiGenPeppolSupplier::kRefresh)->validate(header, page.ref()), first),
          [](const std::string& e) { ADD_FAILURE() << e; });
    ASSERT_EQ(page.heldJobs(), 1);
    // While it runs, neither button reaches the access point.
    EXPECT_EQ(refresh(), UiGenPeppolSupplier::kRunning);
    EXPECT_EQ(unregister(shown, "BE0123456749"), UiGenPeppolSupplier::kRunning);
    // Still the one job of the first press: the refused ones were not queued behind it.
    EXPECT_EQ(page.heldJobs(), 1);
    page.releaseBackground();
    EXPECT_EQ(first, std::optional<std::string>("{CMD:REFRESH_ALL}"));
    page.holdBackground = false;
    // The Unregister refused while the job ran is not made up for afterwards.
    EXPECT_TRUE(accessPoint.deletedSuppliers().empty());
    // Free again once it ended.
    EXPECT_EQ(unregister(shown, "BE0123456749"), "{CMD:REFRESH_ALL}");
    EXPECT_EQ(accessPoint.deletedSuppliers(), (S{"sup-1"}));
}

// The other tests call the screen directly. Here the card is asked for through UiGen by the
// registered name, which is where the right is checked.
TEST_F(PeppolSupplierTest, TheScreenTakesTheToolsRight) {
    GenListForm::registerForm(screen, true);
    User user;
    user.userId = "JD";
    // Tells a refusal by the text of the card, as the call gives back a card in either case.
    const auto refused = [] {
        const GenCardPtr card = answerOf(UiGen::genListGetCard("PeppolSupplier", {}));
        return card->columns.at(0).controls.at(0)->label == "Access denied";
    };
    // The tools refused to G1, granted to G2.
    std::vector<AccessRight> rows;
    // Two rows for the same right that differ in group and canView, so the group alone decides the
    // outcome.
    for (const auto& [group, view] : std::vector<std::pair<std::string, bool>>{{"G1", false}, {"G2", true}}) {
        AccessRight row;
        row.sysUId = "uid-right-tools-" + group;
        row.accessRightId = "M.TOOLS";
        row.userGroupId = group;
        row.canView = view;
        rows.push_back(row);
    }
    ASSERT_EQ(AccessRightLDAO::justSaveAllSync(rows), "");
    SessionService::setUser(user);
    for (const auto& [groups, denied] : std::vector<std::pair<std::vector<std::string>, bool>>{{{"G1"}, true}, {{"G2"}, false}}) {
        SessionService::setGroupList(groups);
        // Done in each round, because the rights loaded for G1 would otherwise still apply when G2
        // is tried.
        ASSERT_EQ(RightService::loadAccessRights(groups), "");
        EXPECT_EQ(refused(), denied) << groups[0];
    }
    // Rights, session and registered screens are held in static services and outlive the fixture,
    // so they are cleared before the next test.
    RightService::clearAccessRights();
    SessionService::setGroupList({});
    SessionService::setUser(std::nullopt);
    GenListForm::clearRegisteredFolderSpecific();
}

}  // namespace ui_gen_peppol_supplier_test
}  // namespace neska
