/*
 * Checks the card that stands for a document in a list: an avatar column, a centre column with the
 * texts, and a right column that exists only when it has something to show. Tests store a document
 * with the shared fixture, add payments or rows, and build the card from the record read back from
 * the store. Small helpers pull the texts, the icons or one labelled text out of a column. Most
 * tests are tables of cases that vary a few fields and compare the resulting controls. Since the
 * right column can be absent, its presence is established before it is indexed, by a count or by
 * an amount to pay.
 */
#include "screens/ui_gen/doc/ui_gen_doc_card.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "doc_screen_fixture.h"
#include "support/answer_of.h"
#include "base/services/translation_service.h"
#include "screens/ui_gen/field/field.h"

namespace neska {
namespace ui_gen_doc_card_test {

using doc_screen_fixture::DocShape;

// The texts of a column, row markers left out.
std::vector<std::string> textsOf(const GenCardColumn& column) {
    // Keeps the order of the controls, so comparing the result also checks which text comes first.
    std::vector<std::string> out;
    for (const GenControlPtr& c : column.controls)
        if (c->controlType == GenControlType::text) out.push_back(c->label);
    return out;
}
std::vector<std::string> iconsOf(const GenCardColumn& column) {
    std::vector<std::string> out;
    for (const GenControlPtr& c : column.controls)
        if (c->controlType == GenControlType::icon) out.push_back(c->value.get<GenIcon>().name);
    return out;
}
GenControlPtr textCalled(const GenCardColumn& column, const std::string& label) {
    // The whole label must match, and the first match wins. Null means not found, so callers
    // assert the result before reading its style.
    for (const GenControlPtr& c : column.controls)
        if (c->controlType == GenControlType::text && c->label == label) return c;
    return nullptr;
}

class DocCardTest : public doc_screen_fixture::DocScreenTest {
protected:
    // Rereads the document by id, so the card reflects what was saved and not the fields of the
    // caller's copy.
    GenCardPtr cardOf(const Doc& d) { return UiGenDocCard::getGenCard(stored(d.id)); }
};

// The colour of the amount is compared in each case; the colour of a payment line is compared
// where the case names one.
TEST_F(DocCardTest, ThePaymentStateColoursThePaymentsAndTheAmount) {
    // The deposit of 30 is the one difference in settings from "BL", which also takes no payment:
    // unpaid, "CDE" turns red while "BL" stays black.
    journal("CDE", "CO", false, 30);  // asks a deposit, takes no payment
    struct Case {
        const char* name;
        const char* journal;
        double paid;
        std::vector<std::pair<const char*, double>> lines;
        ArgbColor colour;
        std::string paymentLine;
    };
    // The amount due is 100 throughout. Paying 99.995 leaves half a cent and counts as paid, so
    // green; 50 is orange. The "CHQ" line of 0 leaves the text at "cash 50.00", since the label
    // must match exactly. "ZZ" is not a saved mode, so its code, in lower case, stands in for a
    // name. An empty paymentLine skips that check.
    const std::vector<Case> cases = {
        {"all but half a cent paid", "VF", 99.995, {{"CASH", 60}, {"CARD", 39.995}}, UiGenDocCard::kGreen, ""},
        {"half paid", "VF", 50, {{"CASH", 50}, {"CHQ", 0}}, UiGenDocCard::kOrange, "cash 50.00"},
        {"nothing paid where payment is due", "VF", 0, {}, UiGenDocCard::kRed, ""},
        {"nothing paid where no payment is taken", "BL", 0, {}, UiGenDocCard::kBlack, ""},
        {"nothing paid where a deposit is asked", "CDE", 0, {}, UiGenDocCard::kRed, ""},
        {"an unknown mode by its code", "VF", 100, {{"ZZ", 100}}, UiGenDocCard::kGreen, "zz 100.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocShape s;
        // The type stays "CI" for all cases, so what separates red from black is the journal and
        // not the document's type.
        s.journalId = c.journal;
        s.number = 7;
        s.amountToPay = 100;
        s.amountPaid = c.paid;
        const Doc d = storeDoc(s);
        // Payments are separate records; amountPaid was set on the document above and is not
        // computed from them here.
        for (const auto& [mode, amount] : c.lines) storePayment(d, mode, amount);
        const GenCardPtr card = cardOf(d);
        ASSERT_EQ(card->columns.size(), 3u);
        const GenCardColumn& center = card->columns[1];
        const GenCardColumn& right = card->columns[2];
        // The escaped bytes are the euro sign in UTF-8.
        const GenControlPtr amount = textCalled(right, "100.00 \xE2\x82\xAC");
        ASSERT_TRUE(amount);
        EXPECT_EQ(amount->textStyle->color, c.colour);
        EXPECT_EQ(amount->textStyle->fontWeight, 700);
        EXPECT_EQ(amount->textAlign, GenTextAlign::right);
        if (!c.paymentLine.empty()) {
            const GenControlPtr line = textCalled(center, c.paymentLine);
            ASSERT_TRUE(line);
            EXPECT_EQ(line->textStyle->color, c.colour);
        }
        EXPECT_EQ(card->backColor, (std::vector<ArgbColor>{0xFFFFFFFF}));
    }
}

// Walks through the columns of a plain invoice, then repeats the centre for a delivery that has
// neither number nor rows.
TEST_F(DocCardTest, TheCentreNamesTheDocumentItsCustomerRowsAndCommunication) {
    DocShape s;
    s.number = 3;
    s.yourReference = "PO-77";
    const Doc d = storeDoc(s);
    storeRow(d, 1, "IT1", 2);
    storeRow(d, 2, "IT2", 1);
    storeRow(d, 3, "IT3", 5);
    const GenCardPtr card = cardOf(d);
    EXPECT_EQ(card->objectId, d.id);
    // With an amount to pay there would be a third column.
    ASSERT_EQ(card->columns.size(), 2u);  // nothing to pay, exported, not edited: no right column
    const GenCardColumn& avatar = card->columns[0];
    EXPECT_EQ(avatar.width, 48);
    EXPECT_EQ(avatar.widthType, WidthType::fixedPixels);
    ASSERT_EQ(avatar.controls.size(), 1u);
    EXPECT_EQ(avatar.controls[0]->controlType, GenControlType::circleAvatar);
    // The local id in the name tells the avatars of different cards apart.
    EXPECT_EQ(avatar.controls[0]->fieldName, "ca" + std::to_string(d.id));
    EXPECT_EQ(avatar.controls[0]->backColor, std::optional<ArgbColor>(0xFF4CAF50));
    EXPECT_EQ(avatar.controls[0]->label, JournalLDAO::initials(stored(d.id).journal().get()));
    EXPECT_EQ(avatar.controls[0]->textStyle, (TextStyle{.color = 0xFFFFFFFF, .fontSize = 11, .fontWeight = 400}));

    const GenCardColumn& center = card->columns[1];
    EXPECT_EQ(center.width, 100);
    EXPECT_EQ(center.widthType, WidthType::variablePercentage);
    // The expected texts are computed from the stored record, the same source the card is built
    // from.
    const Doc back = stored(d.id);
    EXPECT_EQ(textsOf(center), (std::vector<std::string>{
                                   "VF 3 - 04/03/2025 10:00",
                                   "Garage Dupont\nPO-77\n" + test::must(DocRowLDAO::getFirstRows(back)) + "\n" +
                                       DocLDAO::getStructuredCommunication(back)}));
    // The comparison above calls the same row text function as its expectation, so it would pass
    // whatever that function returned. These two checks pin real content: quantity and item of the
    // first row, and the dots that show the text was cut short.
    EXPECT_NE(textsOf(center)[1].find("2 x IT1"), std::string::npos);
    EXPECT_NE(textsOf(center)[1].find(" ..."), std::string::npos);
    // The first control is the heading, bold black in size 14; the second holds the details, grey
    // in size 12.
    EXPECT_EQ(center.controls[0]->textStyle, (TextStyle{.color = 0xFF000000, .fontSize = 14, .fontWeight = 700}));
    EXPECT_EQ(center.controls[1]->textStyle, (TextStyle{.color = 0xFF898989, .fontSize = 12, .fontWeight = 400}));

    // No number yet: the local id; a delivery has no structured communication.
    DocShape delivery;
    // The number stays 0, which counts as not numbered, so the heading shows "#" and the local id.
    // Without rows, reference or communication, the customer's name stands alone with no trailing
    // line breaks.
    delivery.journalId = "BL";
    delivery.journalType = "CD";
    const Doc unnumbered = storeDoc(delivery);
    EXPECT_EQ(textsOf(cardOf(unnumbered)->columns[1]),
              (std::vector<std::string>{"BL #" + std::to_string(unnumbered.id) + " - 04/03/2025 10:00", "Garage Dupont"}));
}

// The document has no amount to pay, so the -20.00 on the right comes from its cash payment.
TEST_F(DocCardTest, ACashDrawerOperationIsLightYellowWithItsOperationAndItsCash) {
    DocShape s;
    s.journalId = "POS";
    s.journalType = "CD";
    s.posOperation = "DD";
    s.number = 4;
    const Doc d = storeDoc(s);
    storePayment(d, "CASH", -20);
    const GenCardPtr card = cardOf(d);
    EXPECT_EQ(card->backColor, (std::vector<ArgbColor>{0xFFFFFFDC}));
    ASSERT_EQ(card->columns.size(), 3u);
    // The customer of the shape, "Garage Dupont", is absent: the operation's text takes its place.
    EXPECT_EQ(textsOf(card->columns[1]),
              (std::vector<std::string>{"POS 4 - 04/03/2025 10:00", test::must(DocLDAO::getPosOperationText(stored(d.id))),
                                        "cash -20.00"}));
    const GenControlPtr amount = textCalled(card->columns[2], "-20.00 \xE2\x82\xAC");
    ASSERT_TRUE(amount);
    // Black rather than green, orange or red: the payment colours do not apply to a drawer
    // operation.
    EXPECT_EQ(amount->textStyle->color, UiGenDocCard::kBlack);
}

TEST_F(DocCardTest, TheRightColumnShowsTheStateIconsAgentAndAmountInTheDocumentsCurrency) {
    struct Case {
        const char* name;
        DocShape shape;
        bool right;
        std::vector<std::string> icons;
        std::vector<std::string> texts;
    };
    DocShape base;
    base.number = 9;
    // Works on a copy of base, so a change made for one case cannot reach the next.
    const auto with = [&](auto change) {
        DocShape s = base;
        change(s);
        return s;
    };
    // One state icon at most is expected per case. New wins over edited, as both flags are set and
    // "mode_edit" alone appears; edited wins over waiting. An amount of 0.01 is treated as
    // nothing, so even the column is missing.
    const std::vector<Case> cases = {
        {"saved, exported, nothing to pay", base, false, {}, {}},
        {"being edited", with([](DocShape& s) { s.isEditing = true; }), true, {"edit"}, {}},
        {"new", with([](DocShape& s) { s.isEditing = s.isNew = true; }), true, {"mode_edit"}, {}},
        {"edited and waiting: the editing wins", with([](DocShape& s) { s.isEditing = s.isToSynchronize = true; }),
         true, {"edit"}, {}},
        {"waiting for export", with([](DocShape& s) { s.isToSynchronize = true; }), true, {"sync"}, {}},
        {"closed, with an agent and an amount in dollars",
         with([](DocShape& s) {
             s.isClosed = 1;
             s.agentCode = "AG1";
             s.amountToPay = 12.5;
             s.currencyCode = "USD";
         }),
         true, {"close"}, {"AG1", "12.50 $"}},
        {"a cent is nothing to show", with([](DocShape& s) { s.amountToPay = 0.01; }), false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GenCardPtr card = cardOf(storeDoc(c.shape));
        ASSERT_EQ(card->columns.size(), c.right ? 3u : 2u);
        // There is no third column to read in these cases, and indexing it would go past the end.
        if (!c.right) continue;
        const GenCardColumn& right = card->columns[2];
        EXPECT_EQ(right.width, 115);
        EXPECT_EQ(right.widthType, WidthType::fixedPixels);
        EXPECT_EQ(iconsOf(right), c.icons);
        EXPECT_EQ(textsOf(right), c.texts);
    }

    // The waiting icon is red, and tells its error, when the export failed.
    const GenCardPtr failed = cardOf(storeDoc(with([](DocShape& s) {
        s.isToSynchronize = true;
        s.synchronizeError = "refused by the server";
    })));
    // at() throws if the icon is missing, which fails the test instead of reading outside the
    // list.
    const GenControlPtr icon = failed->columns[2].controls.at(0);
    EXPECT_EQ(icon->value.get<GenIcon>().color, std::optional<ArgbColor>(0xFFD32F2F));
    ASSERT_TRUE(icon->validate);
    // Empty controls and page are enough, since the answer is the error stored with the document.
    EXPECT_EQ(test::answerOf(icon->validate({}, {})), "refused by the server");
    // The same state without an error is the counterpart: the icon is there in blue, so the red
    // above comes from the error.
    EXPECT_EQ(cardOf(storeDoc(with([](DocShape& s) { s.isToSynchronize = true; })))
                  ->columns[2]
                  .controls.at(0)
                  ->value.get<GenIcon>()
                  .color,
              std::optional<ArgbColor>(0xFF1967D2));

    // Without a currency of its own: the company's, whatever it is.
    setSetting("COMPANY_CURRID", DynValue(std::string("GBP")), true);
    // Earlier cards were built under the previous company currency, so what was cached for it has
    // to go before the setting can show.
    CurrencyLDAO::clearCache();
    const GenCardPtr pounds = cardOf(storeDoc(with([](DocShape& s) { s.amountToPay = 8; })));
    // The escaped bytes are the pound sign in UTF-8.
    EXPECT_EQ(textsOf(pounds->columns[2]), (std::vector<std::string>{"8.00 \xC2\xA3"}));
}

// The link is stored on the delivery, yet the icon is expected on the invoice it points to.
TEST_F(DocCardTest, ALinkedDocumentShowsTheLinkIcon) {
    DocShape invoice;
    invoice.number = 21;
    // Gives both invoices a right column, so that the one without a link can be indexed and shown
    // to have no icon.
    invoice.amountToPay = 10;
    const Doc linked = storeDoc(invoice);
    invoice.number = 22;
    const Doc alone = storeDoc(invoice);
    DocShape delivery;
    delivery.journalId = "BL";
    delivery.journalType = "CD";
    delivery.number = 2;
    // Journal and number together name the target: "VF" 21 is the first invoice, and 22 stays
    // unlinked.
    delivery.journalId2 = "VF";
    delivery.number2 = 21;
    storeDoc(delivery);
    EXPECT_EQ(iconsOf(cardOf(linked)->columns[2]), (std::vector<std::string>{"link"}));
    EXPECT_EQ(iconsOf(cardOf(alone)->columns[2]), (std::vector<std::string>{}));
}

TEST_F(DocCardTest, PeppolTagsFollowTheStatusAndTheCompanysStartDate) {
    // The endpoint is what sets this customer apart from the seeded ones, which have none.
    thirdParty("P1", "Peppol Customer", "0208:0123456789");
    setSetting("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2025, 6, 1)), true);
    struct Case {
        const char* name;
        std::optional<DateTime> date;
        std::vector<std::string> tags;
    };
    const std::string notSent = " " + TS::l("848^not sent") + " ";
    // The start date is 1 June 2025: 4 March falls before it and gets no tag, 1 July falls after
    // it and does. An undated document is treated as if it were after.
    const std::vector<Case> cases = {
        {"never sent, from before the start date", DateTime::local(2025, 3, 4, 10, 0), {}},
        {"never sent, from after it", DateTime::local(2025, 7, 1, 10, 0), {notSent}},
        {"never sent, undated", std::nullopt, {notSent}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocShape s;
        s.number = 30;
        // Keeps the right column present in the case without a tag, where the loop below still
        // reads it.
        s.amountToPay = 10;
        s.thirdPartyId = "P1";
        s.date = c.date;
        const GenCardPtr card = cardOf(storeDoc(s));
        std::vector<std::string> tags;
        // A tag is a text with a background colour, which separates it from the amount in the same
        // column.
        for (const GenControlPtr& t : card->columns[2].controls)
            if (t->textStyle && t->textStyle->backgroundColor) tags.push_back(t->label);
        EXPECT_EQ(tags, c.tags);
        if (!tags.empty()) {
            const GenControlPtr tag = textCalled(card->columns[2], notSent);
            EXPECT_EQ(tag->textStyle->color, std::optional<ArgbColor>(0xFFFFFFFF));
            EXPECT_EQ(tag->textStyle->backgroundColor, std::optional<ArgbColor>(UiGenDocCard::statusColor("blue")));
            EXPECT_EQ(tag->textStyle->fontSize, 12);
        }
    }

    // A purchase invoice shows its received status only where the company receives over Peppol.
    DocShape purchase;
    purchase.journalId = "ACH";
    purchase.journalType = "SI";
    purchase.amountToPay = 10;
    purchase.reminderLevel = 5;
    // Stored once and shown twice, so the setting changed in between is what makes the difference.
    const Doc received = storeDoc(purchase);
    EXPECT_EQ(textsOf(cardOf(received)->columns[2]), (std::vector<std::string>{"10.00 \xE2\x82\xAC"}));
    setSetting("COMPANY_PEPPOL_RECEIVER", DynValue(true), true);
    const std::vector<std::string> texts = textsOf(cardOf(received)->columns[2]);
    // The status comes before the amount, with a space on either side like the other tag.
    EXPECT_EQ(texts, (std::vector<std::string>{" " + DocLDAO::getReceivePeppolStatus(stored(received.id)).first + " ",
                                               "10.00 \xE2\x82\xAC"}));
}

}  // namespace ui_gen_doc_card_test
}  // namespace neska
