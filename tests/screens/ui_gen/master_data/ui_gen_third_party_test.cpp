/*
 * Drives the third-party screen through its list, card, form, save and delete calls, against
 * records in a test folder. A typical test stores a record, asks the screen for its form, changes
 * the controls in memory, runs a field's validator, then saves and reads the record back. One
 * class serves five kinds of list, and the ThirdPartyType given to its constructor decides which
 * records are listed and which fields are shown. Id 0 stands for a new record. A refused save or
 * delete answers 0 and leaves its reason in the screen's lastError, which is why many expectations
 * print it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "master_data_fixture.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/master_data/ui_gen_third_party.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {
namespace ui_gen_third_party_test {

using test::answerOf;
using test::must;
using V = std::vector<std::int64_t>;
using S = std::vector<std::string>;

class ThirdPartyScreenTest : public master_data_fixture::MasterDataTest {
protected:
    // The screen gets the form name that belongs to its type, so name and type cannot disagree in
    // a test.
    std::shared_ptr<UiGenThirdParty> screenOf(ThirdPartyType type) {
        return std::make_shared<UiGenThirdParty>(std::string(formNameOf(type)), type);
    }
    // Sends the edited controls back as the window does on Save. The answer is the record's id, or
    // 0 when the save was refused.
    static std::int64_t save(UiGenThirdParty& screen, const GenControls& form, std::int64_t id) {
        GenRequest r = request(id);
        r.controls = form;
        return answerOf(screen.genFormSave(r));
    }
    // The field names of the form without the markers and buttons.
    static S fieldsOf(const GenControls& form) {
        // The order of the form is kept, since the block tests compare positions. A button that
        // has a field name, such as btnSave, stays in the list and serves as a position mark.
        S out;
        for (const GenControlPtr& c : form)
            if (!c->fieldName.empty() && c->controlType != GenControlType::row)
                out.push_back(c->fieldName);
        return out;
    }
    // A missing name gives names.size(). So "equal to size" means absent and "less than size"
    // means present, and when two names are compared a missing one counts as coming last.
    static size_t indexOf(const S& names, const std::string& name) {
        return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    }
};

TEST_F(ThirdPartyScreenTest, FiveRegistrationsWithTheirTitles) {
    // The registry is static, so it is emptied before and after; otherwise forms registered by
    // another test could stand among the names checked below.
    GenListForm::clearRegisteredAll();
    RegisterGenListForm::folder();
    struct Case {
        const char* name;
        ThirdPartyType type;
        const char* list;
        const char* singular;
    };
    for (const Case& c : {Case{"ThirdParty", ThirdPartyType::all, "third parties", "third party"},
                          Case{"Customer", ThirdPartyType::customer, "customers", "customer"},
                          Case{"CustomerPos", ThirdPartyType::customerPos, "customers POS", "customer POS"},
                          Case{"Supplier", ThirdPartyType::supplier, "suppliers", "supplier"},
                          Case{"Warehouse", ThirdPartyType::warehouse, "warehouses", "warehouse"}}) {
        // The cast gives null both for a name that is not registered and for one that belongs to
        // another screen class.
        auto screen = std::dynamic_pointer_cast<UiGenThirdParty>(GenListForm::getRegistered(c.name));
        ASSERT_TRUE(screen) << c.name;
        EXPECT_EQ(screen->thirdPartyType, c.type);
        EXPECT_TRUE(screen->genGetProperty().listPreview);
        EXPECT_EQ(answerOf(screen->genListGetTitle(request())), c.list);
        EXPECT_EQ(answerOf(screen->genFormGetTitle(request(0))), "add");
        // No record 5 was stored: the title depends on the id being other than 0, not on a lookup.
        EXPECT_EQ(answerOf(screen->genFormGetTitle(request(5))), std::string("modify ") + c.singular);
    }
    const std::vector<std::string> names = GenListForm::registeredNames();
    const auto at = std::find(names.begin(), names.end(), "ThirdParty");
    ASSERT_LE(at + 7, names.end());
    // The order of registration counts as well: the five kinds stand side by side, followed
    // directly by the two user forms.
    EXPECT_EQ(std::vector<std::string>(at, at + 7),
              (S{"ThirdParty", "Customer", "CustomerPos", "Supplier", "Warehouse", "User", "UserGroup"}));
    GenListForm::clearRegisteredAll();
}

TEST_F(ThirdPartyScreenTest, EachKindListsItsRecordsWithTheDeletedAndHiddenKeywords) {
    // After code and name, party() takes customer, supplier, warehouse code, hidden and deleted.
    // Left out, they give a visible customer.
    const auto customer = party({"C1", "Alpha"}).id;
    const auto supplier = party({"S1", "Beta", false, true}).id;
    const auto both = party({"B1", "Delta", true, true}).id;
    const auto warehouse = party({"W1", "Gamma", false, false, "W1"}).id;
    const auto hidden = party({"H1", "Hidden one", true, false, "", true}).id;
    const auto gone = party({"D1", "Gone", true, false, "", false, true}).id;
    const auto goneHidden = party({"D2", "Gone hidden", true, false, "", true, true}).id;
    struct Case {
        ThirdPartyType type;
        std::string filter;
        V ids;
    };
    // Records come sorted by name, so Alpha, Beta, Delta, Gamma. A keyword selects and does not
    // add: ":d" lists the deleted record that is not hidden, and the one that is both appears only
    // with ":d :h". What remains after the keywords is searched as text without regard to case, so
    // ":h hid" finds "Hidden one".
    for (const Case& c : {Case{ThirdPartyType::all, "", {customer, supplier, both, warehouse}},
                          Case{ThirdPartyType::customer, "", {customer, both}},
                          Case{ThirdPartyType::customerPos, "", {customer, both}},
                          Case{ThirdPartyType::supplier, "", {supplier, both}},
                          Case{ThirdPartyType::warehouse, "", {warehouse}},
                          Case{ThirdPartyType::customer, "deleted", {gone}},
                          Case{ThirdPartyType::customer, ":d", {gone}},
                          Case{ThirdPartyType::customer, ":h", {hidden}},
                          Case{ThirdPartyType::customer, "hidden", {hidden}},
                          Case{ThirdPartyType::customer, ":d :h", {goneHidden}},
                          Case{ThirdPartyType::all, "alp", {customer}},
                          Case{ThirdPartyType::all, ":h hid", {hidden}}}) {
        EXPECT_EQ(idsOf(answerOf(screenOf(c.type)->genListGetCards(listRequest(c.filter)))), c.ids)
            << toString(c.type) << " '" << c.filter << "'";
    }
}

TEST_F(ThirdPartyScreenTest, PagesFollowOneAnotherByNameWhateverTheirSize) {
    std::vector<std::int64_t> all;
    for (int i = 0; i < 45; ++i) party({"P" + std::to_string(i), "Same name"});  // one name: the id decides
    // These names are stored from "Name 9" down to "Name 0", so the sorted order differs from the
    // order of insertion, and all ten come before the 45 equal names.
    for (int i = 0; i < 10; ++i) party({"Q" + std::to_string(i), "Name " + std::to_string(9 - i)});
    auto screen = screenOf(ThirdPartyType::customer);
    // A limit of 0 means no limit, which gives the reference order that the pages are compared
    // with.
    const GenCards whole = answerOf(screen->genListGetCards(listRequest("", 0, 0)));
    ASSERT_EQ(whole.size(), 55u);
    std::vector<std::int64_t> paged;
    // Offsets 0, 20 and 40 bring 20 + 20 + 15 cards. A record repeated or skipped at a page
    // border, in the middle of the equal names, would show as a difference from the whole list.
    for (int offset = 0; offset < 60; offset += 20)
        for (std::int64_t id : idsOf(answerOf(screen->genListGetCards(listRequest("", offset, 20))))) paged.push_back(id);
    EXPECT_EQ(paged, idsOf(whole));
    // A page asked out of turn is read by its offset.
    const V wholeIds = idsOf(whole);
    EXPECT_EQ(idsOf(answerOf(screen->genListGetCards(listRequest("", 40, 5)))), V(wholeIds.begin() + 40, wholeIds.begin() + 45));
    // A text that the trigram index serves, the same pages.
    std::vector<std::int64_t> found;
    // "ame" is part of both "Name" and "Same name", so the search has to return all 55 in the same
    // order.
    for (int offset = 0; offset < 60; offset += 20)
        for (std::int64_t id : idsOf(answerOf(screen->genListGetCards(listRequest("ame", offset, 20))))) found.push_back(id);
    EXPECT_EQ(found, idsOf(whole));
}

// The list hands the key of its last card: another list of the same screen served meanwhile,
// and a third party stored in front, change nothing of the page after it.
TEST_F(ThirdPartyScreenTest, APageAfterTheListsLastCardFollowsItWhateverTheScreenServedSince) {
    for (int i = 0; i < 45; ++i) party({"P" + std::to_string(i), "Same name"});
    auto screen = screenOf(ThirdPartyType::customer);
    const V all = idsOf(answerOf(screen->genListGetCards(listRequest("", 0, 0))));
    ASSERT_EQ(all.size(), 45u);
    const GenCards first = answerOf(screen->genListGetCards(listRequest("", 0, 20)));
    ASSERT_EQ(first.size(), 20u);
    ASSERT_TRUE(first.back()->pageKey.has_value());
    // The key holds the name and the id; the name alone could not tell where to go on among 45
    // equal ones.
    EXPECT_EQ(*first.back()->pageKey, (GenPageKey{"Same name", all[19]}));
    // This name sorts first and moves the others down by one. By offset alone, the page at 20
    // would start with all[19], a card the list already has.
    party({"A0", "A name in front"});
    (void)answerOf(screen->genListGetCards(listRequest("", 0, 20)));
    GenRequest next = listRequest("", 20, 20);
    // With the key set, the page starts after that card, at all[20], although the offset still
    // says 20.
    next.after = first.back()->pageKey;
    EXPECT_EQ(idsOf(answerOf(screen->genListGetCards(next))), V(all.begin() + 20, all.begin() + 40));
}

TEST_F(ThirdPartyScreenTest, CardsShowTheCodeUnlessAutomaticAndTheRoleInTheirColour) {
    ThirdParty company = party({"ACME", "Acme", false, true});
    company.civilityCode = "SA";
    company.contactName = "Dupont";
    company.email = "info@acme.be";
    company.addrCity = "Liège";
    company.vatCountryCode = "BE";
    company.vatNumber = "0123456749";
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(company), "");
    // Code and key are the same automatic value here, which is why the card below shows the name
    // without a code in brackets.
    ThirdParty person = party({"AC12345678", "Jean Martin", true, false, "", false, false, "AC12345678"});
    person.addrCity = "Namur";
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(person), "");
    const ThirdParty neither = party({"N1", "Nobody", false, false});
    auto screen = screenOf(ThirdPartyType::all);

    const GenCardPtr c1 = answerOf(screen->genListGetCard(request(company.id)));
    // The parts of the second text are joined in groups: civility, contact and mail on one line,
    // then the town, then country and VAT number.
    EXPECT_EQ(textsOf(c1), (S{"Acme (ACME)", "SA - Dupont - info@acme.be\nLiège\nBE 0123456749"}));
    ASSERT_EQ(c1->columns.size(), 2u);
    EXPECT_EQ(c1->columns[0].width, 35);
    // Shape and colour are decided separately: the shape tells company from person, the colour
    // tells the role. Red is the supplier, green the customer, and blue a record that is neither.
    EXPECT_EQ(c1->columns[0].controls[0]->value, GenValue(GenIcon{"business", 0xFFD32F2F}));

    const GenCardPtr c2 = answerOf(screen->genListGetCard(request(person.id)));
    EXPECT_EQ(textsOf(c2), (S{"Jean Martin", "Namur"}));
    EXPECT_EQ(c2->columns[0].controls[0]->value, GenValue(GenIcon{"person", 0xFF388E3C}));
    // A VAT number makes it a company, the code still hidden.
    person.vatNumber = "123";
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(person), "");
    EXPECT_EQ(answerOf(screen->genListGetCard(request(person.id)))->columns[0].controls[0]->value,
              GenValue(GenIcon{"business", 0xFF388E3C}));

    // No VAT number here either, yet it shows as a company: its code N1 is not an automatic one.
    EXPECT_EQ(answerOf(screen->genListGetCard(request(neither.id)))->columns[0].controls[0]->value,
              GenValue(GenIcon{"business", 0xFF1967D2}));
    // An unknown id still answers a card, with the error as its text, so the list has something to
    // show.
    EXPECT_EQ(textsOf(answerOf(screen->genListGetCard(request(42)))), (S{"ThirdParty.genListGetCard: thirdParty id 42 not found"}));
    // Id 0 is an empty choice in a dropdown and shows nothing, while an id that leads nowhere is
    // reported.
    EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(request(0))), "");
    EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(request(42))), "third party 42 not found");
    EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(request(company.id))), "Acme");
}

TEST_F(ThirdPartyScreenTest, BlocksFollowTheKindAndThePrivateMode) {
    // A new supplier form is the business layout: company, contact, address, then the commercial
    // fields, with the purchase VAT code and without the one for sales.
    const S business = fieldsOf(answerOf(screenOf(ThirdPartyType::supplier)->genFormGetControls(request(0))));
    EXPECT_LT(indexOf(business, "companyName"), indexOf(business, "contactName"));
    EXPECT_LT(indexOf(business, "contactName"), indexOf(business, "addrStreet"));
    EXPECT_LT(indexOf(business, "addrStreet"), indexOf(business, "discount"));
    EXPECT_LT(indexOf(business, "purchaseVatCode"), business.size());
    EXPECT_EQ(indexOf(business, "saleVatCode"), business.size());
    // Local-only: no currency, no sleeping switch.
    EXPECT_EQ(indexOf(business, "currency"), business.size());
    EXPECT_EQ(indexOf(business, "isHidden"), business.size());

    const GenControls pos = answerOf(screenOf(ThirdPartyType::customerPos)->genFormGetControls(request(0)));
    const S posNames = fieldsOf(pos);
    EXPECT_LT(indexOf(posNames, "contactName"), indexOf(posNames, "addrStreet"));
    EXPECT_LT(indexOf(posNames, "btnSave"), indexOf(posNames, "companyName")) << "the company block after the buttons";
    // The code is invisible but still among the controls, so the save receives it.
    EXPECT_FALSE(Field::getControl(pos, "thirdPartyCode")->isVisible);
    // The required name changes with the layout: the contact for a private person, the company
    // otherwise.
    EXPECT_TRUE(Field::getControl(pos, "contactName")->isNotEmpty);
    EXPECT_FALSE(Field::getControl(pos, "companyName")->isNotEmpty);

    const GenControls customer = answerOf(screenOf(ThirdPartyType::customer)->genFormGetControls(request(0)));
    EXPECT_TRUE(Field::getControl(customer, "thirdPartyCode")->isVisible);
    EXPECT_TRUE(Field::getControl(customer, "thirdPartyCode")->isNotEmpty);
    // Typing a lower-case code: upper case, copied into the empty company name.
    set(customer, "thirdPartyCode", GenValue(std::string("abc12")));
    // This answer tells the window to redraw, because the validator changed the controls
    // themselves. An empty answer means that the value is accepted.
    EXPECT_EQ(validate(customer, "thirdPartyCode"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(textOf(customer, "thirdPartyCode"), "ABC12");
    EXPECT_EQ(textOf(customer, "companyName"), "ABC12");

    // A customer with a VAT number is no private person: the company comes first and is required.
    ThirdParty vat = party({"AC87654321", "Shop", true, false, "", false, false, "AC87654321"});
    vat.vatNumber = "0123456749";
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(vat), "");
    const GenControls vatForm = answerOf(screenOf(ThirdPartyType::customer)->genFormGetControls(request(vat.id)));
    EXPECT_LT(indexOf(fieldsOf(vatForm), "companyName"), indexOf(fieldsOf(vatForm), "contactName"));
    EXPECT_TRUE(Field::getControl(vatForm, "companyName")->isNotEmpty);

    const S warehouse = fieldsOf(answerOf(screenOf(ThirdPartyType::warehouse)->genFormGetControls(request(0))));
    // This also proves that companyName is present: were it missing, the left side would be size +
    // 1, which indexOf never returns.
    EXPECT_EQ(indexOf(warehouse, "companyName") + 1, indexOf(warehouse, "warehouseCode"));
    EXPECT_EQ(indexOf(warehouse, "Email"), warehouse.size());
    EXPECT_EQ(indexOf(warehouse, "vatNumber"), warehouse.size());
}

TEST_F(ThirdPartyScreenTest, TheVatCodeListFollowsTheCountryAndKeepsTheChosenCode) {
    ThirdParty t = party({"C1", "Alpha"});
    t.vatCountryCode = "BE";
    t.saleVatCode = "21";
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
    const GenControls form = answerOf(screenOf(ThirdPartyType::customer)->genFormGetControls(request(t.id)));
    const GenControlPtr sale = Field::getControl(form, "saleVatCode");
    // The list is optional on a control, so both pointers are tested before it is dereferenced.
    ASSERT_TRUE(sale && sale->dropdownItems);
    // The empty entry allows no code at all. The others are in text order, so "21" comes before
    // "6".
    EXPECT_EQ(*sale->dropdownItems, (Field::Items{{"", ""}, {"21", "VAT 21"}, {"6", "VAT 6"}}));
    set(form, "vatCountry", GenValue(std::string("FR")));
    EXPECT_EQ(validate(form, "vatCountry"), "");
    EXPECT_EQ(*sale->dropdownItems, (Field::Items{{"", ""}, {"21", "???"}, {"E", "VAT E"}}));
    // No VAT country: the address country decides.
    set(form, "vatCountry", GenValue(std::string()));
    set(form, "addrCountry", GenValue(std::string("US")));
    EXPECT_EQ(validate(form, "addrCountry"), "");
    // The French code E is gone: the list is rebuilt for the country and only the chosen code is
    // carried over.
    EXPECT_EQ(*sale->dropdownItems, (Field::Items{{"", ""}, {"21", "???"}, {"X", "VAT X"}}));
}

TEST_F(ThirdPartyScreenTest, BelgianVatNumbersAreCheckedAndStopTheSave) {
    auto screen = screenOf(ThirdPartyType::supplier);
    const GenControls form = answerOf(screen->genFormGetControls(request(0)));
    set(form, "thirdPartyCode", GenValue(std::string("S1")));
    set(form, "companyName", GenValue(std::string("Supplier one")));
    struct Case {
        const char* country;
        const char* number;
        const char* answer;
    };
    // By the Belgian rule the last two digits are 97 minus the remainder of the first eight
    // divided by 97. For 01234567 the remainder is 48 and 97 - 48 = 49, so 0123.456.749 passes and
    // ...748 fails. The case with the letter A still has ten digits, so the letter alone is
    // refused. With FR or no country the same text is accepted.
    for (const Case& c : {Case{"BE", "0123.456.749", ""}, Case{"BE", "12345", "must contain 10 digits"},
                          Case{"BE", "0123.456.748", "is not valid"},
                          Case{"BE", "0123A456749", "can contains only digits or . - space"},
                          Case{"FR", "0123A456749", ""}, Case{"", "0123A456749", ""}}) {
        set(form, "vatCountry", GenValue(std::string(c.country)));
        set(form, "vatNumber", GenValue(std::string(c.number)));
        EXPECT_EQ(validate(form, "vatNumber"), c.answer) << c.country << " " << c.number;
    }
    set(form, "vatCountry", GenValue(std::string("BE")));
    set(form, "vatNumber", GenValue(std::string("0123.456.748")));
    // The save runs the check by itself and does not rely on the field having been validated
    // before.
    EXPECT_EQ(save(*screen, form, 0), 0);
    EXPECT_EQ(screen->lastError, "VAT number: is not valid");
    // A refusal must come before anything is written, so the folder still holds no third party.
    EXPECT_TRUE(must(ThirdPartyLDAO::getList(ThirdPartyType::all)).empty());
    set(form, "vatNumber", GenValue(std::string("0123.456.749")));
    // The same form is sent again with only the number corrected, so a refusal leaves the screen
    // able to save.
    EXPECT_GT(save(*screen, form, 0), 0) << screen->lastError;
}

TEST_F(ThirdPartyScreenTest, WithoutVatCountryTheAddressCountryDecidesTheCheckAsInvoicingDoes) {
    auto screen = screenOf(ThirdPartyType::customer);
    struct Case {
        const char* name;
        const char* vatCountry;
        const char* addrCountry;
        const char* number;
        const char* refusal;  // "" saves
    };
    // The VAT country decides when it is filled, the address country only when it is empty. So FR
    // with a Belgian address lets the wrong number through, and BE with a French address refuses
    // 12345.
    const std::vector<Case> cases = {
        {"a bad Belgian number by the address", "", "BE", "0123.456.748", "is not valid"},
        {"a good Belgian number by the address", "", "BE", "0123.456.749", ""},
        {"the VAT country first", "FR", "BE", "0123.456.748", ""},
        {"the VAT country Belgian", "BE", "FR", "12345", "must contain 10 digits"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GenControls form = answerOf(screen->genFormGetControls(request(0)));
        set(form, "thirdPartyCode", GenValue("C" + std::to_string(++n)));
        set(form, "companyName", GenValue(std::string("Customer")));
        set(form, "vatCountry", GenValue(std::string(c.vatCountry)));
        set(form, "addrCountry", GenValue(std::string(c.addrCountry)));
        set(form, "vatNumber", GenValue(std::string(c.number)));
        // The validator answers the bare reason; the save puts the name of the field in front of
        // it.
        EXPECT_EQ(validate(form, "vatNumber"), c.refusal);
        const std::int64_t id = save(*screen, form, 0);
        // The save's refusal names the field.
        EXPECT_EQ(screen->lastError, std::string(c.refusal).empty() ? "" : "VAT number: " + std::string(c.refusal));
        EXPECT_EQ(id > 0, std::string(c.refusal).empty());
        if (id > 0) {
            const ThirdParty stored = *must(ThirdPartyLDAO::get(id));
            // The saved record is passed through the store's own check with the country the store
            // derives, so that form and store agree on which numbers are valid.
            EXPECT_EQ(ThirdPartyLDAO::isValidVatNumber(stored.vatNumber, ThirdPartyLDAO::getVatCountryCode(stored)), "");
        }
    }
    // A stored one whose form shows no country: the stored address country counts at save.
    ThirdParty t = party({"C9", "Beta"});
    t.addrCountryCode = "BE";
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
    GenControls form = answerOf(screen->genFormGetControls(request(t.id)));
    // Removing both country controls leaves the request without any country, so only the stored
    // record can supply BE.
    std::erase_if(form, [](const GenControlPtr& c) { return c && (c->fieldName == "addrCountry" || c->fieldName == "vatCountry"); });
    set(form, "vatNumber", GenValue(std::string("0123.456.748")));
    EXPECT_EQ(save(*screen, form, t.id), 0);
    EXPECT_EQ(screen->lastError, "VAT number: is not valid");
    // The refused number must not reach the record, which had none before.
    EXPECT_EQ(must(ThirdPartyLDAO::get(t.id))->vatNumber, "");

    // A warehouse's form shows no VAT number: what it holds cannot stop its save.
    ThirdParty w = party({"W1", "Depot", false, false, "W1"});
    w.addrCountryCode = "BE";
    w.vatNumber = "0123.456.748";
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(w), "");
    auto warehouses = screenOf(ThirdPartyType::warehouse);
    const GenControls depot = answerOf(warehouses->genFormGetControls(request(w.id)));
    // The number is a wrong Belgian one and would be refused on another kind of form. It is not
    // checked here, as the user could neither see nor correct it.
    EXPECT_EQ(save(*warehouses, depot, w.id), w.id) << warehouses->lastError;
}

TEST_F(ThirdPartyScreenTest, APeppolSchemeRewritesTheIdentifierAndLongOnesAreRefused) {
    auto screen = screenOf(ThirdPartyType::customer);
    ThirdParty t = party({"C1", "Alpha"});
    // The identifier is stored as scheme, slash, value in one text; the form splits off the scheme
    // for its own dropdown.
    t.peppolGln = "0209/123";
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
    const GenControls form = answerOf(screen->genFormGetControls(request(t.id)));
    EXPECT_EQ(textOf(form, "schemeID"), "0209");
    // The control allows more than the 13 characters that an identifier without a scheme may have,
    // so that limit is left to the validator.
    EXPECT_EQ(Field::getControl(form, "peppolGln")->maxLength, 30);
    set(form, "schemeID", GenValue(std::string("0208")));
    EXPECT_EQ(validate(form, "schemeID"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(textOf(form, "peppolGln"), "0208/123");
    set(form, "schemeID", GenValue(std::string()));
    // Clearing the scheme takes the slash away with it and leaves the bare value.
    EXPECT_EQ(validate(form, "schemeID"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(textOf(form, "peppolGln"), "123");
    // Nothing typed is dropped, and the check then names the fault.
    set(form, "peppolGln", GenValue(std::string("0208/12/3")));
    set(form, "schemeID", GenValue(std::string("0088")));
    EXPECT_EQ(validate(form, "schemeID"), "{CMD:UPDATE_CONTROLS}");
    // The text is split at the first slash only: 0208 is replaced and "12/3" stays whole, although
    // it is not a valid value.
    EXPECT_EQ(textOf(form, "peppolGln"), "0088/12/3");

    struct Case {
        const char* value;
        bool ok;
    };
    // Without a scheme up to 13 characters pass: 5412345678908 has 13, 54123456789012 has 14. With
    // a slash, the scheme must be a known one and the value after it must not be empty or contain
    // a blank or another slash.
    for (const Case& c : {Case{"", true}, Case{"5412345678908", true}, Case{"0208/123", true},
                          Case{"54123456789012", false}, Case{"9999/123", false}, Case{"0208/", false},
                          Case{"0208/1 2", false}, Case{"0208/1/2", false}}) {
        set(form, "peppolGln", GenValue(std::string(c.value)));
        EXPECT_EQ(validate(form, "peppolGln").empty(), c.ok) << c.value;
    }
    set(form, "peppolGln", GenValue(std::string("54123456789012")));
    EXPECT_EQ(save(*screen, form, t.id), 0);
    EXPECT_EQ(screen->lastError, "The Peppol identifier holds at most 13 characters");
    // The stored identifier is still the one from the start of the test: neither the scheme
    // changes nor the refused save touched the record.
    EXPECT_EQ(stored(t.id).peppolGln, "0209/123");
    set(form, "peppolGln", GenValue(std::string("0208/123")));
    ASSERT_EQ(save(*screen, form, t.id), t.id) << screen->lastError;
    EXPECT_EQ(stored(t.id).peppolGln, "0208/123");
}

TEST_F(ThirdPartyScreenTest, TheSaveWritesExactlyTheFieldsOfTheForm) {
    // Both roles are set, and the fields below are filled even where this folder's form has no
    // control for them, so that a save which wrote defaults for missing controls would be noticed.
    ThirdParty t = party({"C1", "Alpha", true, true});
    t.email = "a@b.be";
    t.currencyCode = "USD";
    t.warehouseCode = "W9";
    t.isHidden = true;
    t.comment = "keep";
    t.paymentTerm = "30";
    t.discountPc = 5;
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");

    // Through "ThirdParty": the roles stay, and the shown fields are written.
    auto all = screenOf(ThirdPartyType::all);
    GenControls form = answerOf(all->genFormGetControls(request(t.id)));
    set(form, "Email", GenValue(std::string("new@b.be")));
    set(form, "note", GenValue(std::string("changed")));
    // The form was built from the stored record and only two controls were changed, so all other
    // shown fields go back with the values they had.
    ASSERT_EQ(save(*all, form, t.id), t.id) << all->lastError;
    ThirdParty after = stored(t.id);
    EXPECT_TRUE(after.isCustomer);
    EXPECT_TRUE(after.isSupplier);
    EXPECT_EQ(after.email, "new@b.be");
    // The comment is optional in the record, so an absent one is read as empty text here.
    EXPECT_EQ(after.comment.value_or(""), "changed");
    // Controls this folder has none of keep their values.
    EXPECT_EQ(after.currencyCode, "USD");
    EXPECT_TRUE(after.isHidden);
    EXPECT_EQ(after.warehouseCode, "W9") << "option STOCK off: no control";
    EXPECT_EQ(after.paymentTerm, "30");
    EXPECT_EQ(after.discountPc, 5);

    // Saving with no company name takes the contact name as the name.
    set(form, "companyName", GenValue(std::string()));
    set(form, "contactName", GenValue(std::string("Jean")));
    ASSERT_EQ(save(*all, form, t.id), t.id) << all->lastError;
    // The name moves and is not copied: the contact field is empty afterwards, so the person is
    // not shown twice.
    EXPECT_EQ(stored(t.id).name, "Jean");
    EXPECT_EQ(stored(t.id).contactName, "");

    // A warehouse's form leaves the commercial fields as they are.
    auto warehouse = screenOf(ThirdPartyType::warehouse);
    // The same record is opened through another kind of screen, whose form has fewer fields.
    GenControls wform = answerOf(warehouse->genFormGetControls(request(t.id)));
    set(wform, "companyName", GenValue(std::string("Depot")));
    ASSERT_EQ(save(*warehouse, wform, t.id), t.id) << warehouse->lastError;
    after = stored(t.id);
    EXPECT_EQ(after.name, "Depot");
    EXPECT_EQ(after.email, "new@b.be");
    EXPECT_EQ(after.comment.value_or(""), "changed");
    EXPECT_EQ(after.paymentTerm, "30");
    // Saving through the warehouse screen does not take away the customer role that the record
    // already had.
    EXPECT_TRUE(after.isCustomer);
}

TEST_F(ThirdPartyScreenTest, ANewPointOfSaleCustomerKeepsItsAutomaticCode) {
    auto screen = screenOf(ThirdPartyType::customerPos);
    const GenControls form = answerOf(screen->genFormGetControls(request(0)));
    // The key is made when the form is built, before any save, and travels with the form as a
    // control.
    const std::string key = textOf(form, "thirdPartyId");
    ASSERT_GT(key.size(), 9u);
    EXPECT_EQ(textOf(form, "thirdPartyCode"), key);
    set(form, "contactName", GenValue(std::string("Marie Dubois")));
    // Only the contact name was typed. The invisible code goes along, and the contact becomes the
    // name as no company was given.
    const std::int64_t id = save(*screen, form, 0);
    ASSERT_GT(id, 0) << screen->lastError;
    const ThirdParty t = stored(id);
    EXPECT_EQ(t.thirdPartyId, key);
    EXPECT_TRUE(ThirdPartyLDAO::isAutomaticCode(t));
    EXPECT_EQ(t.name, "Marie Dubois");
    EXPECT_TRUE(t.isCustomer);
    // Its card shows the name alone, with the person icon.
    EXPECT_EQ(textsOf(answerOf(screen->genListGetCard(request(id)))), (S{"Marie Dubois"}));
    // The same key again is refused.
    EXPECT_EQ(save(*screen, form, 0), 0);
    // The form still carries the key of the customer just stored, and id 0 asks for a new record,
    // so the save meets the duplicate instead of overwriting.
    EXPECT_EQ(screen->lastError, "A third party with the same code already exists");
}

TEST_F(ThirdPartyScreenTest, ANewPointOfSaleCustomerTakesTheCounterCustomersDefaults) {
    ThirdParty counter = party({"COUNTER", "Counter sale"});
    // These values differ from what an empty record holds, so finding them in the new form shows
    // that they came from this customer.
    counter.languageCode = "F";
    counter.civilityCode = "MR";
    counter.addrCountryCode = "FR";
    counter.vatCountryCode = "FR";
    counter.loyaltyDiscountPc = 3;
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(counter), "");
    // The setting names the counter customer by its thirdPartyId text, not by its record id.
    setSetting("POS_DEFAULTCUSTID", DynValue("COUNTER"), true);
    auto journal = std::make_shared<Journal>();
    journal->journalId = "POS";
    // The session's journal is static state. It is set only around the building of the form and
    // taken away before the values are checked, so that other tests start without a journal.
    SessionService::setJournalPos(journal);
    const GenControls form = answerOf(screenOf(ThirdPartyType::customerPos)->genFormGetControls(request(0)));
    SessionService::setJournalPos(nullptr);
    EXPECT_EQ(textOf(form, "language"), "F");
    EXPECT_EQ(textOf(form, "civility"), "MR");
    EXPECT_EQ(textOf(form, "addrCountry"), "FR");
    EXPECT_EQ(textOf(form, "vatCountry"), "FR");
}

TEST_F(ThirdPartyScreenTest, ACloudFolderShowsTheCurrencyAndTheSleepingSwitch) {
    setFolderKind("logistics");
    const GenControls form = answerOf(screenOf(ThirdPartyType::customer)->genFormGetControls(request(0)));
    // The folder kind goes back to local-only as soon as the form exists; the controls are already
    // built and do not change with it.
    setFolderKind("local-only");
    const S names = fieldsOf(form);
    // In a local-only folder the same two fields are absent, as the block test above checks.
    EXPECT_LT(indexOf(names, "currency"), names.size());
    EXPECT_EQ(names.back(), "isHidden") << "the sleeping switch ends the form";
}

TEST_F(ThirdPartyScreenTest, DeleteAndUndeleteThroughTheirOwnButtons) {
    const ThirdParty t = party({"C1", "Alpha"});
    auto screen = screenOf(ThirdPartyType::customer);
    // There is nothing to delete before a record has been saved, so id 0 is refused like any
    // unknown id.
    EXPECT_EQ(answerOf(screen->genFormDelete(request(0))), 0);
    EXPECT_EQ(screen->lastError, "ERROR genDelete: the thirdParty id 0 does not exist");
    (void)answerOf(screen->genFormGetControls(request(t.id)));
    EXPECT_EQ(answerOf(screen->genFormDelete(request(t.id))), t.id) << screen->lastError;
    // Deleting sets a flag: the record can still be read by its id, which is what makes the
    // undelete possible.
    EXPECT_TRUE(stored(t.id).deleted);
    // One call both deletes and undeletes, depending on the state the screen last showed. Nothing
    // was loaded since the first delete, so this press still means Delete. It is refused, and does
    // not bring the record back.
    EXPECT_EQ(answerOf(screen->genFormDelete(request(t.id))), 0) << "a stale Delete";
    EXPECT_TRUE(stored(t.id).deleted);
    const GenControls gone = answerOf(screen->genPreviewGetControls(request(t.id)));
    // Asking for the preview shows the record as deleted, and the button changes its label to
    // match.
    EXPECT_EQ(Field::getControl(gone, "btnDelete")->label, "Undelete");
    // The same request that was refused above now undeletes, because the preview has been loaded
    // in between.
    EXPECT_EQ(answerOf(screen->genFormDelete(request(t.id))), t.id) << screen->lastError;
    EXPECT_FALSE(stored(t.id).deleted);
}

}  // namespace ui_gen_third_party_test
}  // namespace neska
