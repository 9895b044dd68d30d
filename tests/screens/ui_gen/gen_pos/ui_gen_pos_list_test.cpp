/*
 * Checks the list side of the point of sale by calling the screen's own functions: the header with
 * its dropdowns and search field, the scanning of barcodes, the choice of items and the title.
 * Typically a test builds a header, sets a value on a control, fires that control's callback and
 * compares the answer. An answer is a string of {CMD:...} commands, a plain message or empty,
 * while toasts, pushed pages and log text are read from the fixture. Ticket rows are read back
 * from the store, so a refresh command alone does not count as proof that a row was added.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "logic/services/settings/settings.h"
#include "model/om_api/analytics.h"
#include "model/om_api/analytics_structure.h"
#include "model/om_api/lookup_code.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/analytics_fixture.h"
#include "ui_gen_pos_screen_fixture.h"

namespace neska {
namespace ui_gen_pos_list_test {

using pos_screen_fixture::PosScreenTest;
using test::answerOf;
using test::must;

// Adds the data behind the dropdowns to the shared screen fixture. The settings have to be in
// place before header() is called, because the tests read their effect from the controls it
// returns.
class PosListTest : public PosScreenTest {
protected:
    // Stores one entry of the family list, with the code repeated in the first text value and the
    // name in the second.
    static void family(const std::string& code, const std::string& name) {
        LookupCodeLDAO families("ARTFAMILY");
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        c.valueAlphas[0] = code;
        c.valueAlphas[1] = name;
        ASSERT_EQ(families.save(c), "");
    }
    // Brands on level 1, their models on level 2 (a child level); families beside.
    static void brandsAndModels() {
        family("SHOES", "Shoes");
        test::addItemAnalyticsLevel("1", "Brand", false);
        test::addItemAnalyticsLevel("2", "Model", true);
        test::addItemAnalyticsCode("1", "B1", "", "Name B1");
        test::addItemAnalyticsCode("1", "B2", "", "Name B2");
        // The third argument names the parent: M1 belongs to B1 and M2 to B2. The test of the
        // child dropdown relies on this, as choosing B1 must leave M1 alone in the list.
        test::addItemAnalyticsCode("2", "M1", "B1", "Name M1");
        test::addItemAnalyticsCode("2", "M2", "B2", "Name M2");
    }
    // In these tests 0 means no dropdown, 1 the families, 2 the brands and 3 the models. The
    // settings are initialised again after both saves, so that the next header is built from the
    // new values.
    static void dropdownSources(std::int64_t first, std::int64_t second) {
        SettingsPos::saveSearchSource(1, first);
        SettingsPos::saveSearchSource(2, second);
        SettingsPos::initialize(true);
    }
    static void hideSearch(bool hide) { setSetting("pos_hide_full_text_search", DynValue(hide), true); }
    // Gives the codes in the order of the dropdown. The blank entry counts as a code, so a
    // dropdown with only the blank gives one empty string, while a missing dropdown gives an empty
    // list.
    static std::vector<std::string> codesOf(const GenControlPtr& dropdown) {
        std::vector<std::string> out;
        if (dropdown && dropdown->dropdownItems)
            for (const auto& [k, v] : *dropdown->dropdownItems) out.push_back(k);
        return out;
    }
};

TEST_F(PosListTest, WithoutAJournalTheHeaderSaysSoAndNoTicketIsMade) {
    // Without a journal the header shrinks to a single label. Asking for the title must not create
    // a ticket either, which is why heldDoc() is checked last.
    SessionService::setJournalPos(nullptr);
    const GenControls controls = header();
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0]->label, TS::l("147^No journal available for POS"));
    EXPECT_EQ(answerOf(screen->genListGetTitle(GenRequest{})), TS::l("800^New ticket"));
    EXPECT_EQ(screen->heldDoc(), nullptr);
}

TEST_F(PosListTest, TheHeaderHoldsNoneOneOrTwoDropdownsAndTheSearchField) {
    brandsAndModels();
    struct Case {
        std::int64_t first, second;
        bool hide;
        std::vector<std::string> visible;
        std::vector<double> widths;  // of the dropdowns, then the search field
    };
    // A control that the header lacks adds no width, whereas a hidden one adds 0. So sources 2 and
    // 3 with the search hidden give 42, 42 and 0, the last for the search field that waits behind
    // the button; sources 0 and 0 give one width only.
    const std::vector<Case> cases = {
        {0, 0, false, {"search"}, {100}},
        {1, 0, false, {"dropdown1", "search"}, {100, 100}},
        {2, 3, false, {"dropdown1", "dropdown2", "search"}, {50, 50, 100}},
        // With the search hidden the dropdowns show first, with the button that swaps them.
        {1, 0, true, {"dropdown1", "btnSearch"}, {90, 0}},
        {2, 3, true, {"dropdown1", "dropdown2", "btnSearch"}, {42, 42, 0}},
        // No dropdown: the search field and no button.
        {0, 0, true, {"search"}, {90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.second) + (c.hide ? " hidden" : ""));
        dropdownSources(c.first, c.second);
        hideSearch(c.hide);
        // A new screen for each case, because a screen remembers whether its dropdowns are shown
        // and would carry that over into the next header.
        screen = std::make_shared<UiGenPos>();
        const GenControls controls = header();
        EXPECT_EQ(visibleNames(controls), c.visible);
        std::vector<double> widths;
        for (const char* name : {"dropdown1", "dropdown2", "search"})
            if (GenControlPtr control = Field::getControl(controls, name)) widths.push_back(control->widthPercentage);
        EXPECT_EQ(widths, c.widths);
    }
}

TEST_F(PosListTest, AChildDropdownIsEmptiedAndReloadedWhenItsParentChanges) {
    brandsAndModels();
    dropdownSources(2, 3);
    const GenControls controls = header();
    // With no brand chosen yet the models of both brands are offered, after the blank entry.
    EXPECT_EQ(codesOf(Field::getControl(controls, "dropdown2")), (std::vector<std::string>{"", "M1", "M2"}));
    // The choice is set twice, on the control and in the shared codes, because the press below
    // must empty both places.
    Field::getControl(controls, "dropdown2")->value = GenValue(std::string("M2"));
    Dropdowns::setCode(2, "M2");

    Field::getControl(controls, "dropdown1")->value = GenValue(std::string("B1"));
    // Choosing B1 drops M2, a model of B2: the codes go from M2 on the second level to B1 and
    // blank, and the list narrows to the blank and M1. A code left behind would keep filtering by
    // a model that the dropdown no longer offers.
    EXPECT_EQ(press(controls, "dropdown1"), "{CMD:REFRESH_LIST}");
    EXPECT_EQ(Dropdowns::codes(), (std::vector<std::string>{"B1", ""}));
    EXPECT_EQ(Field::dropdownGet(controls, "dropdown2"), "");
    EXPECT_EQ(codesOf(Field::getControl(controls, "dropdown2")), (std::vector<std::string>{"", "M1"}));

    // A dropdown 2 that the header lost is said.
    GenControls without = controls;
    Field::removeControl(without, "dropdown2");
    Field::getControl(without, "dropdown1")->value = GenValue(std::string("B2"));
    // The answer is a plain message here, without a command.
    EXPECT_EQ(press(without, "dropdown1"), "dropdown2 not found");
}

TEST_F(PosListTest, TheSearchButtonSwapsTheDropdownsAndTheSearchFieldAndEmptiesTheSearch) {
    family("SHOES", "Shoes");
    dropdownSources(1, 0);
    hideSearch(true);
    GenControls controls = header();
    // The chosen family has to show up in the label of the search field after the swap, so that
    // the user sees what the search is limited to.
    Field::getControl(controls, "dropdown1")->value = GenValue(std::string("SHOES"));

    EXPECT_EQ(press(controls, UiGenPos::kBtnSearch), "{CMD:UPDATE_CONTROLS}{CMD:REFRESH_LIST}");
    EXPECT_EQ(visibleNames(controls), (std::vector<std::string>{"search", "btnSearch"}));
    EXPECT_EQ(Field::getControl(controls, "search")->label,
              TS::l("126^Search") + " " + TS::l("806^in") + " SHOES");
    EXPECT_EQ(Field::getControl(controls, "search")->widthPercentage, 90);
    // The icon tells what the next press does: "close" while the search field is shown, "search"
    // while the dropdowns are.
    EXPECT_EQ(Field::getControl(controls, "btnSearch")->icon->name, "close");

    Field::getControl(controls, "search")->value = GenValue(std::string("shirt"));
    // The second press goes back and also drops "shirt". A text left in the hidden field would go
    // on narrowing the items unseen, so the list is refreshed as well.
    EXPECT_EQ(press(controls, UiGenPos::kBtnSearch), "{CMD:UPDATE_CONTROLS}{CMD:REFRESH_LIST}");
    EXPECT_EQ(visibleNames(controls), (std::vector<std::string>{"dropdown1", "btnSearch"}));
    EXPECT_EQ(Field::stringGet(controls, "search"), "");
    EXPECT_EQ(Field::getControl(controls, "btnSearch")->icon->name, "search");
    // The screen remembers the choice for the next header.
    EXPECT_TRUE(screen->isDropDownVisibleGet());
}

// Runs three texts with "BARCODE" off and on. Of the six pairs only the digits with "BARCODE" on
// leave the items alone; letters are still a search, and an emptied field must bring the items
// back.
TEST_F(PosListTest, TypingDigitsDoesNotRefreshTheItemsWhileBarcodesAreInUse) {
    for (const bool barcode : {false, true}) {
        ASSERT_EQ(Use::saveSync("BARCODE", barcode), "");
        const GenControls controls = header();
        GenControlPtr search = Field::getControl(controls, "search");
        for (const char* text : {"5401", "shirt", ""}) {
            SCOPED_TRACE(std::string(text) + (barcode ? " BARCODE" : ""));
            search->value = GenValue(std::string(text));
            const bool quiet = barcode && std::string(text) == "5401";
            // The "?" keeps a missing answer apart from an empty one, which is the expected answer
            // in the quiet case.
            EXPECT_EQ(answerOf(search->onChanged(controls, host.ref())).value_or("?"),
                      quiet ? "" : "{CMD:REFRESH_LIST}");
        }
    }
}

TEST_F(PosListTest, AConfirmedScanAddsOnlyWhatOneBarcodeFindsAndTellsTheRest) {
    struct Case {
        const char* code;
        std::string answer;
        double plainQty;  // on the ticket after the scan; 0: no row
        std::string toast;
    };
    const std::string keep = "{CMD:FOCUS=search}";
    // Five digits are passed over without a toast, while a longer code that finds nothing is
    // reported. The last case ends in an open sentence because the reason after the colon is not
    // compared. Whatever the outcome, the focus goes back to the search field, ready for the next
    // scan.
    const std::vector<Case> cases = {
        {"12345", keep, 0, ""},
        {"123456", "{CMD:REFRESH_PREVIEW}{CMD:REFRESH_LIST}" + keep, 1, ""},
        {"777777", keep, 0, TS::lArgs("805^Multiple barcodes found for '{0}'", {DynValue("777777")})},
        {"999999", keep, 0, TS::lArgs(UiGenPos::kScanNoMatch, {DynValue("999999")})},
        {"5400000000035", keep, 0, TS::lArgs(UiGenPos::kScanNoMatch, {DynValue("5400000000035")})},
        {"5400000000042", keep, 0, "The code '5400000000042' was not added: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case starts on a fresh ticket without toasts; otherwise the row added by 123456
        // would still be there for the codes after it.
        screen->setNewDoc(nullptr);
        host.toasts.clear();
        const GenControls controls = header();
        EXPECT_EQ(confirm(controls, c.code), c.answer);
        const std::vector<DocRow> lines = storedRows(*screen->newDoc());
        EXPECT_EQ(lines.size(), c.plainQty > 0 ? 1u : 0u);
        if (!lines.empty()) EXPECT_EQ(lines[0].qty, c.plainQty);
        if (c.toast.empty()) {
            EXPECT_TRUE(host.toasts.empty());
        } else {
            ASSERT_EQ(host.toasts.size(), 1u);
            // Compares only the beginning of the toast, as long as the expected text, so that a
            // reason may follow.
            EXPECT_EQ(host.toasts[0].substr(0, c.toast.size()), c.toast);
        }
        // Only an added row empties the field: a refused code stays to be seen.
        EXPECT_EQ(Field::stringGet(controls, "search"), c.plainQty > 0 ? "" : c.code);
    }
    // Logs name the code and the item, nothing of the ticket's customer.
    EXPECT_NE(logText().find("pos Search barcode: 123456"), std::string::npos);
    EXPECT_NE(logText().find("1 Barcode found: PLAIN"), std::string::npos);
    EXPECT_EQ(logText().find("Counter sale"), std::string::npos);
    EXPECT_EQ(logText().find("Name of PLAIN"), std::string::npos);
}

// Follows one row through its quantities: 1 after the first Enter, still 1 when the field loses
// the focus, 2 after the second scan and 3 with "BARCODE" on. The repeat adds to the existing row
// and makes no new one.
TEST_F(PosListTest, OneEnterIsOneScanAndTwoScansAddTwo) {
    const GenControls controls = header();
    EXPECT_EQ(confirm(controls, "123456"), "{CMD:REFRESH_PREVIEW}{CMD:REFRESH_LIST}{CMD:FOCUS=search}");
    // The field leaving the focus confirms it again, unchanged: no second scan.
    EXPECT_EQ(answerOf(Field::getControl(controls, "search")->validate(controls, host.ref())), "");
    EXPECT_EQ(storedRows(*screen->newDoc()).at(0).qty, 1);
    // A second scan of the same code is typed again: one more.
    EXPECT_EQ(confirm(controls, "123456"), "{CMD:REFRESH_PREVIEW}{CMD:REFRESH_LIST}{CMD:FOCUS=search}");
    const std::vector<DocRow> lines = storedRows(*screen->newDoc());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].qty, 2);
    // With "BARCODE" the digits searched nothing: the items are not asked again.
    ASSERT_EQ(Use::saveSync("BARCODE", true), "");
    // REFRESH_LIST is gone from the answer, while the preview is still refreshed because the
    // ticket changed.
    EXPECT_EQ(confirm(controls, "123456"), "{CMD:REFRESH_PREVIEW}{CMD:FOCUS=search}");
    EXPECT_EQ(storedRows(*screen->newDoc()).at(0).qty, 3);
}

// The scan answers with the focus command only and raises the same toast as choosing an item
// without an agent, so both ways of adding are held to one rule.
TEST_F(PosListTest, AScanWithoutAgentIsRefusedLikeATap) {
    SessionService::setAgentPos(nullptr);
    const GenControls controls = header();
    EXPECT_EQ(confirm(controls, "123456"), "{CMD:FOCUS=search}");
    EXPECT_EQ(host.toasts, std::vector<std::string>{TS::l("807^Please select an agent")});
    EXPECT_TRUE(storedRows(*screen->newDoc()).empty());
}

TEST_F(PosListTest, ChoosingAnItemAddsItOrOpensTheRowForm) {
    // No agent: told, nothing added.
    SessionService::setAgentPos(nullptr);
    EXPECT_EQ(answerOf(UiGenPos::selectItem(screen, host.ref(), itemLocalId("PLAIN"))), "");
    EXPECT_EQ(host.toasts, std::vector<std::string>{TS::l("807^Please select an agent")});
    // The agent is put back, since the rest of the test needs items to be accepted.
    SessionService::setAgentPos(std::make_shared<const AgentPos>(ann));

    // An absent item.
    EXPECT_EQ(answerOf(UiGenPos::selectItem(screen, host.ref(), 987654)),
              TS::lArgs("457^Item id {0} not found", {DynValue(std::int64_t{987654})}));
    EXPECT_NE(logText().find("_selectItem(987654): "), std::string::npos);

    // A plain priced item goes on the ticket at once, once more on its row.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(answerOf(UiGenPos::selectItem(screen, host.ref(), itemLocalId("PLAIN"))), "{CMD:REFRESH_ALL}");
    // Two choices of the same item end in one row of 2, and no form is opened on the way.
    ASSERT_EQ(storedRows(*screen->newDoc()).size(), 1u);
    EXPECT_EQ(storedRows(*screen->newDoc())[0].qty, 2);
    EXPECT_TRUE(host.pushes.empty());

    // A size, a colour, a batch or no price: the row form, over the stored ticket.
    for (const char* itemId : {"SOCKS", "SHIRT", "WINE", "FREE"}) {
        SCOPED_TRACE(itemId);
        host.pushes.clear();
        // The form gets the item through its arguments and the ticket as its parent; object id 0
        // stands for a row that does not exist yet.
        EXPECT_EQ(answerOf(UiGenPos::selectItem(screen, host.ref(), itemLocalId(itemId))), "{CMD:REFRESH}");
        ASSERT_EQ(host.pushes.size(), 1u);
        const GenFormArguments* form = formPushed(host.pushes[0]);
        ASSERT_TRUE(form);
        EXPECT_EQ(host.pushes[0].name, "/gen_form");
        EXPECT_EQ(form->tableName, "DocRowPos");
        EXPECT_EQ(form->title, TS::l("808^Add item to ticket"));
        EXPECT_EQ(form->objectId, 0);
        EXPECT_EQ(form->parentTableName, "Pos");
        // The row form hangs on the id of the ticket, so the ticket has to be stored before the
        // form is pushed.
        EXPECT_EQ(form->parentId, screen->newDoc()->id);
        ASSERT_TRUE(form->getArgs);
        EXPECT_EQ(form->getArgs->at("item_id").asInt(), itemLocalId(itemId));
    }
    // Still the one row of PLAIN: opening the form adds nothing to the ticket by itself.
    EXPECT_EQ(storedRows(*screen->newDoc()).size(), 1u);
}

// The row form needs a stored ticket as its parent. When the store refuses it, the answer carries
// the reason, no page is pushed and the ticket keeps its negative id, the mark of one not stored.
TEST_F(PosListTest, ATicketThatCannotBeStoredOpensNoFormAndSaysWhy) {
    refuseNewTickets();
    const std::string answer = answerOf(UiGenPos::selectItem(screen, host.ref(), itemLocalId("SOCKS")));
    EXPECT_NE(answer.find("ticket refused"), std::string::npos) << answer;
    EXPECT_TRUE(host.pushes.empty());
    EXPECT_LT(screen->newDoc()->id, 0);
    EXPECT_NE(logText().find("the ticket could not be stored"), std::string::npos);
}

TEST_F(PosListTest, TheTitleNumbersTheTicketOnceStoredAndTheCardsChooseTheirItem) {
    EXPECT_EQ(answerOf(screen->genListGetTitle(GenRequest{})), TS::l("800^New ticket"));
    EXPECT_EQ(answerOf(UiGenPos::selectItem(screen, host.ref(), itemLocalId("PLAIN"))), "{CMD:REFRESH_ALL}");
    // The title takes its number from the ticket's id, and it appears only after the first row has
    // caused the ticket to be stored.
    EXPECT_EQ(answerOf(screen->genListGetTitle(GenRequest{})),
              TS::l("800^New ticket") + " #" + std::to_string(screen->newDoc()->id));

    GenRequest r;
    r.controls = header();
    // The value comes before the control's name in this call. "PLA" is only a part of the code,
    // and yet it must leave PLAIN as the single card.
    Field::stringSet(r.controls, "PLA", "search");
    r.count = 20;
    const GenCards cards = answerOf(screen->genListGetCards(r));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->objectId, itemLocalId("PLAIN"));
    ASSERT_TRUE(cards[0]->select);
    // The card's own callback takes the same way as selectItem, so the row goes from 1 to 2
    // instead of a second row being added.
    EXPECT_EQ(answerOf(cards[0]->select(host.ref(), cards[0]->objectId)).value_or(""), "{CMD:REFRESH_ALL}");
    EXPECT_EQ(storedRows(*screen->newDoc()).at(0).qty, 2);
}

}  // namespace ui_gen_pos_list_test
}  // namespace neska
