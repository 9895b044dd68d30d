/*
 * Checks the company, contact, action folder and attachment tables: their attributes and layout,
 * the texts in three languages, and how fields get, set, resize and print values in the matching
 * record. Field maps are cached from the first build, so several tests build a table, change the
 * language, build again and expect the old labels until clearFieldCaches is called. A shared
 * helper walks over the scalar fields of a table and checks which of them accept an absent value.
 * Refused writes return a text that is not empty and must leave the record as it was.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/dictionary/sample_table.h"
#include "model/dictionary/string_from.h"
#include "model/dictionary/tables/dic_action_folder.h"
#include "model/dictionary/tables/dic_attachment.h"
#include "model/dictionary/tables/dic_contact.h"
#include "model/dictionary/tables/dic_third_party.h"
#include "model/om_api/action_folder.h"
#include "model/om_api/attachment.h"
#include "model/om_api/contact.h"
#include "model/om_api/record_json.h"
#include "model/om_api/third_party.h"

namespace neska::test {
namespace {

using ThirdPartyTablesTest = DictionaryTest;

// Returns names in field order, so the comparisons pin the sequence too. The predicate is a plain
// function pointer, which the small functions below fit without a wrapper.
std::vector<std::string> namesWhere(const DicTable& t, bool (*pred)(const DicField&)) {
    std::vector<std::string> out;
    for (const DicField& f : t.fields())
        if (pred(f)) out.push_back(f.name);
    return out;
}
bool isKey(const DicField& f) { return f.isKey; }
bool isLocal(const DicField& f) { return f.isLocal; }
bool isList(const DicField& f) { return f.isList(); }

// Every scalar field refuses an absent value but the listed ones, and stores nothing then.
void expectAbsentAcceptedOnlyBy(const DicTable& t, BaseConvert& rec, const std::set<std::string>& optional) {
    // The record must be of the type the table describes, since fields refuse a foreign record.
    // Accepted fields are left absent in it afterwards.
    for (const DicField& f : t.fields()) {
        // List fields are skipped because they need an index, and this check passes none.
        if (f.isList()) continue;
        SCOPED_TRACE(f.name);
        // Read before the write, so that a refusal can be shown to keep the old value, whatever
        // the caller stored earlier.
        const FieldValue before = f.get(rec, std::nullopt);
        const std::string e = f.set(rec, std::nullopt, std::monostate{});
        if (optional.count(f.name)) {
            EXPECT_EQ(e, "");
            EXPECT_EQ(f.get(rec, std::nullopt), FieldValue(std::monostate{}));
            // With a length of 3, an absent value prints as three spaces and not as an empty text.
            EXPECT_EQ(f.toText(rec, std::nullopt, "l=3"), "   ");
        } else {
            EXPECT_NE(e, "");
            EXPECT_EQ(f.get(rec, std::nullopt), before);
        }
        // A scalar field reports 0 elements, which sets it apart from a list with entries.
        EXPECT_EQ(f.count(rec), 0);
    }
}

TEST_F(ThirdPartyTablesTest, TableAttributes) {
    struct Case {
        // Holds the base type by value, so a table built as a derived class is cut down to its
        // DicTable part. The attributes and the field map must therefore be complete in that base.
        DicTable table;
        const char* api;
        const char* singular;
        const char* plural;
        const char* display;
        TableGroup group;
        size_t fields;
    };
    const Case cases[] = {
        {DicThirdParty(), "cust", "the_company", "the_companies",
         "Companies (customers, suppliers, factories, warehouses)", TableGroup::thirdParty, 61},
        {DicContact(), "pers", "the_contact person", "the_contact persons", "Contact persons", TableGroup::thirdParty,
         31},
        {DicActionFolder(), "histfolder", "the_action folder", "the_action folders", "Action folders",
         TableGroup::crm, 17},
        {DicAttachment(), "attach", "the_attachment", "the_attachments", "Attachments table", TableGroup::common, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.name);
        EXPECT_EQ(c.table.apiName, c.api);
        EXPECT_EQ(c.table.singularKey, c.singular);
        EXPECT_EQ(c.table.pluralKey, c.plural);
        EXPECT_EQ(c.table.displayName, c.display);
        EXPECT_EQ(c.table.tableGroup, c.group);
        EXPECT_EQ(c.table.fields().size(), c.fields);
        // Guards the access to the first field in the next line.
        ASSERT_FALSE(c.table.fields().empty());
        // Proves two things at once: there is exactly one key field, and it comes first in the
        // map.
        EXPECT_EQ(namesWhere(c.table, isKey), std::vector<std::string>{c.table.fields()[0].name});
    }
    EXPECT_TRUE(namesWhere(DicThirdParty(), isLocal).empty());
    EXPECT_TRUE(namesWhere(DicContact(), isLocal).empty());
    EXPECT_TRUE(namesWhere(DicActionFolder(), isLocal).empty());
    // Attachments are the only one of the four tables with local fields, which exist without a
    // server name.
    EXPECT_EQ(namesWhere(DicAttachment(), isLocal), (std::vector<std::string>{"isToUpload", "isToDownload"}));
    EXPECT_TRUE(namesWhere(DicAttachment(), isList).empty());
    EXPECT_TRUE(namesWhere(DicContact(), isList).empty());
    EXPECT_TRUE(namesWhere(DicActionFolder(), isList).empty());
}

TEST_F(ThirdPartyTablesTest, SizeKeysAreKnownOnceTheDatabaseIsOpen) {
    // Set before the tables are constructed, because the maps can only be finished with the sizes
    // of an open database.
    SqliteService::setDbReady(true);
    DicThirdParty tp;
    DicContact contact;
    DicActionFolder folder;
    DicAttachment attachment;
    // An unknown size key would leave a map unfinished.
    EXPECT_TRUE(tp.fieldsReady());
    EXPECT_TRUE(contact.fieldsReady());
    EXPECT_TRUE(folder.fieldsReady());
    EXPECT_TRUE(attachment.fieldsReady());

    // "F" fields keep their own decimals whatever their size key says.
    EXPECT_EQ(tp.field("earlyPaymentDiscountPc")->decimals, 1);
    EXPECT_EQ(tp.field("loyaltyDiscountPc")->decimals, 2);
    EXPECT_EQ(folder.field("budget")->length, 12);
    EXPECT_EQ(folder.field("budget")->decimals, 2);
    EXPECT_EQ(contact.field("addrStreet2")->length, 40);
    EXPECT_EQ(attachment.field("name")->length, 250);

    // Gathers the pairs in field order. Keys are shared: DISCOUNT appears for three fields and
    // STREET for two, so a changed key entry concerns several fields.
    std::vector<std::pair<std::string, std::string>> sized;
    for (const DicField& f : tp.fields())
        if (!f.legacyFieldName.empty()) sized.emplace_back(f.name, f.legacyFieldName);
    EXPECT_EQ(sized, (std::vector<std::pair<std::string, std::string>>{
                         {"name", "CUST_NAME"},
                         {"contactName", "CUST_NAME"},
                         {"analyticsIds", "CUST_ANA#"},
                         {"addrStreet", "STREET"},
                         {"addrStreet2", "STREET"},
                         {"earlyPaymentDiscountPc", "PAYDISC"},
                         {"discountPc", "DISCOUNT"},
                         {"globalDiscountPc", "DISCOUNT"},
                         {"loyaltyDiscountPc", "DISCOUNT"},
                     }));
}

TEST_F(ThirdPartyTablesTest, ThirdPartyLayout) {
    DicThirdParty t;
    EXPECT_EQ(t.fields()[0].name, "thirdPartyId");
    // Position 60 is the last one, as the table has 61 fields.
    EXPECT_EQ(t.fields()[60].name, "isTemplatePos");
    EXPECT_EQ(namesWhere(t, isList), std::vector<std::string>{"analyticsIds"});
    // This count key has no "#", unlike the CUST_ANA# in legacyFieldName. Counts passed to resize
    // must use this spelling to reach the list.
    EXPECT_EQ(t.field("analyticsIds")->repeatCountKey, "CUST_ANA");
    // Server names can differ from field names in more than style, as peppolStatus with currid2
    // shows, so one must not be derived from the other.
    EXPECT_EQ(t.field("isSupplier")->apiName, "supplyer");
    EXPECT_EQ(t.field("peppolStatus")->apiName, "currid2");
    EXPECT_EQ(t.field("birthday")->type, "D");
    EXPECT_EQ(t.field("tariffNumber")->type, "I");

    std::vector<std::pair<std::string, int>> ordered;
    std::vector<std::pair<std::string, std::string>> lookups;
    for (const DicField& f : t.fields()) {
        // Order 0 means the field is not in the ordered list, so it is left out.
        if (f.order) ordered.emplace_back(f.name, f.order);
        if (!f.lookup.empty()) lookups.emplace_back(f.name, f.lookup);
        // No company field has a fixed list of choices; coded fields name a lookup table instead,
        // as the expected list below shows.
        EXPECT_FALSE(f.map) << f.name;
        EXPECT_EQ(f.useKey, "") << f.name;
    }
    EXPECT_EQ(ordered, (std::vector<std::pair<std::string, int>>{{"thirdPartyId", 1}, {"thirdPartyCode", 2},
                                                                 {"name", 3}}));
    EXPECT_EQ(lookups, (std::vector<std::pair<std::string, std::string>>{
                           {"civilityCode", "CIVILITY"},
                           {"languageCode", "LANGUAGE"},
                           {"warehouseCode", "STOCK"},
                           {"sizeGridId", "SizeGrid"},
                           {"analyticsIds", "Analytics"},
                           {"linkedThirdPartyId", "ThirdParty"},
                           {"addrCountryCode", "COUNTRY"},
                           {"typeCode", "CUSTTYPE"},
                           {"vatCategoryCode", "VATCAT"},
                           {"saleVatCode", "VAT"},
                           {"purchaseVatCode", "VAT"},
                           {"bookingCategory", "CUSTACC"},
                           {"generalAccount", "ACCOUNT"},
                           {"agentCode", "AGENT"},
                           {"currencyCode", "CURRENCY"},
                           {"paymentTerm", "PAYDELAY"},
                           {"deliveryMode", "DLVMODE"},
                           {"deliveriesGroupingCode", "CODEXPGRP"},
                       }));

    // The sections at their edges: the same texts in every language.
    struct Section {
        const char* field;
        const char* family;
        const char* subFamily;
    };
    // A family alone does not identify a section: Conditions appears both with the subfamily
    // Paydisc and without one, and Loyalty card both with and without Freedelity.
    const Section sections[] = {
        {"thirdPartyId", "", ""},
        {"thirdPartyCode", "Identity", ""},
        {"peppolStatus", "Identity", ""},
        {"linkedThirdPartyId", "Main", "Final Cust"},
        {"linkedThirdPartyNotInDoc", "Main", "Final Cust"},
        {"addrCity", "Address", ""},
        {"isHidden", "Status", ""},
        {"bic", "Bank", ""},
        {"website", "Communication", ""},
        {"earlyPaymentDiscountPc", "Conditions", "Paydisc"},
        {"thirdPartyAccount", "Accounting", ""},
        {"agentCode", "Conditions", ""},
        {"isNoPurchaseVoucher", "Conditions", ""},
        {"transportMode", "Intrastat", ""},
        {"loyaltyDiscountPc", "Loyalty card", ""},
        {"contactFirstName", "Loyalty card", "Freedelity"},
        {"birthday", "Loyalty card", "Freedelity"},
        {"deliveriesGroupingCode", "Invoicing", "Batch"},
        {"isTemplatePos", "Point of sale", ""},
    };
    for (const Section& s : sections) {
        SCOPED_TRACE(s.field);
        EXPECT_EQ(t.field(s.field)->family, s.family);
        EXPECT_EQ(t.field(s.field)->subFamily, s.subFamily);
    }
    EXPECT_EQ(t.field("contactFirstName")->label, "Fist name");
}

TEST_F(ThirdPartyTablesTest, ThirdPartyLabelsStayInTheLanguageOfTheFirstBuild) {
    // The language is chosen before the first table of this test is built, as that build fixes the
    // labels.
    SessionService::setLanguage("F");
    DicThirdParty french;
    EXPECT_EQ(french.field("isVatNumberValid")->label, "N° TVA valide");
    EXPECT_EQ(french.field("linkedThirdPartyNotInDoc")->description, "Do not show linked third party in documents");
    // An empty description is a valid result: this field has none in French but has one in Dutch,
    // as checked at the end.
    EXPECT_EQ(french.field("isInvoicedImmediately")->description, "");
    EXPECT_EQ(french.field("peppolStatus")->description, "(ex devise alternative non utilisée)");
    EXPECT_EQ(french.field("addrStreet")->family, "Address");

    SessionService::setLanguage("E");
    // Built without clearing the caches: the display name is already English, while the labels are
    // still French.
    DicThirdParty later;
    EXPECT_EQ(later.displayName, "Companies (customers, suppliers, factories, warehouses)");
    EXPECT_EQ(later.field("isVatNumberValid")->label, "N° TVA valide");

    SessionService::setLanguage("N");
    // Forces a new build, after which labels and descriptions are Dutch like the display name.
    DicTable::clearFieldCaches();
    DicThirdParty dutch;
    EXPECT_EQ(dutch.displayName, "Bedrijven");
    EXPECT_EQ(dutch.field("name")->label, "Naam");
    EXPECT_EQ(dutch.field("civilityCode")->label, "Aanspreektitel");
    EXPECT_EQ(dutch.field("isInvoicedImmediately")->label, "Onmiddellijke facturering");
    EXPECT_EQ(dutch.field("isInvoicedImmediately")->description, "Onmiddellijke facturering voorstellen");
}

TEST_F(ThirdPartyTablesTest, ThirdPartyAnalyticsList) {
    DicThirdParty t;
    const DicField& f = *t.field("analyticsIds");
    ThirdParty r;
    r.analyticsIds = {"A", "B", "C"};
    // Growing from 3 to 5 keeps A, B and C in place and adds two blank entries at the end.
    EXPECT_EQ(f.resize(r, {{"CUST_ANA", 5}}), "");
    EXPECT_EQ(r.analyticsIds, (std::vector<std::string>{"A", "B", "C", "", ""}));
    // Shrinking to 1 drops entries from the end, so B and C are lost for good.
    EXPECT_EQ(f.resize(r, {{"CUST_ANA", 1}}), "");
    EXPECT_EQ(r.analyticsIds, std::vector<std::string>{"A"});
    // A count for another key does not protect this list. It falls back to its configured count,
    // here none, and its entry is removed.
    EXPECT_EQ(f.resize(r, {{"OTHER", 4}}), "");  // the configured count: none by default
    EXPECT_TRUE(r.analyticsIds.empty());

    r.analyticsIds = {"A", "B"};
    EXPECT_EQ(f.count(r), 2);
    EXPECT_EQ(f.get(r, 1), FieldValue(std::string("B")));
    // Index 2 is one past the end of a list of two, and the three accesses answer differently: get
    // returns an empty string, toText the out-of-range text, and set an error.
    EXPECT_EQ(f.get(r, 2), FieldValue(std::string()));
    EXPECT_EQ(f.toText(r, 2, ""), StringFrom::outOfRangeText(2, 2));
    EXPECT_EQ(f.set(r, 2, std::string("X")), "set analyticsIds: index 2 is out [0 .. 1]");
    EXPECT_EQ(f.set(r, std::nullopt, std::string("X")), "set analyticsIds: index null is out [0 .. 1]");
    // The index is valid here, so the refusal comes from the kind of the value alone.
    EXPECT_NE(f.set(r, 0, int64_t{1}), "");
    // After three refused writes the list is still unchanged.
    EXPECT_EQ(r.analyticsIds, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(f.set(r, 1, std::string("X")), "");
    EXPECT_EQ(r.analyticsIds, (std::vector<std::string>{"A", "X"}));
}

TEST_F(ThirdPartyTablesTest, ThirdPartyValuesByType) {
    DicThirdParty t;
    ThirdParty r;
    EXPECT_EQ(t.field("comment")->get(r, std::nullopt), FieldValue(std::monostate{}));
    // The expected text comes from StringFrom itself, so this checks that an absent comment prints
    // like an empty string, without fixing the padding here.
    EXPECT_EQ(t.field("comment")->toText(r, std::nullopt, "l=4"), StringFrom::string("", "l=4"));
    EXPECT_EQ(t.field("birthday")->toText(r, std::nullopt, "l=4"), StringFrom::date(std::nullopt, "l=4"));
    EXPECT_EQ(t.field("tariffNumber")->toText(r, std::nullopt, ""), "0");
    EXPECT_EQ(t.field("discountPc")->toText(r, std::nullopt, ""), "0.00");

    EXPECT_NE(t.field("name")->set(r, std::nullopt, int64_t{1}), "");
    EXPECT_NE(t.field("tariffNumber")->set(r, std::nullopt, std::string("1")), "");
    // Nothing is converted between kinds: a double field refuses int64_t 1, although the number
    // would fit, and accepts 2.5.
    EXPECT_NE(t.field("discountPc")->set(r, std::nullopt, int64_t{1}), "");
    EXPECT_EQ(t.field("discountPc")->set(r, std::nullopt, 2.5), "");
    EXPECT_EQ(r.discountPc, 2.5);
    Contact other;
    // A record of another type is handled in two ways: set can report it in its returned text,
    // while get has no such text and throws.
    EXPECT_NE(t.field("name")->set(other, std::nullopt, std::string("x")), "");
    EXPECT_THROW(t.field("name")->get(other, std::nullopt), DicTypeError);

    // discountPc still holds 2.5 here, so for that field the helper compares a stored value and
    // not just a default.
    expectAbsentAcceptedOnlyBy(t, r, {"comment", "birthday"});
}

TEST_F(ThirdPartyTablesTest, ContactLayoutAndLabels) {
    SessionService::setLanguage("F");
    DicContact t;
    EXPECT_EQ(t.displayName, "Personnes de contact");
    EXPECT_EQ(t.field("thirdPartyId")->label, "Société");
    EXPECT_EQ(t.field("vat")->label, "N° TVA");
    EXPECT_EQ(t.field("isVatValid")->label, "N° TVA valide");
    EXPECT_EQ(t.field("ismainAddress")->description, "The address is the principal one");
    EXPECT_EQ(t.field("ismainAddress")->subFamily, "Address usage");
    EXPECT_EQ(t.field("isOkMailing")->family, "Address");
    EXPECT_EQ(t.field("company")->family, "Company");
    EXPECT_EQ(t.field("isHidden")->family, "Miscellaneous");
    EXPECT_EQ(t.field("email")->family, "Communication");
    EXPECT_EQ(t.field("function")->family, "Identity");
    EXPECT_EQ(t.field("thirdPartyId")->family, "");
    EXPECT_EQ(t.field("thirdPartyId")->lookup, "ThirdParty");
    EXPECT_EQ(t.field("userId")->lookup, "User");
    // Positions 16 and 30 pin the order inside the map; 30 is the last of the 31 fields.
    EXPECT_EQ(t.fields()[16].name, "ismainAddress");
    EXPECT_EQ(t.fields()[30].name, "isHidden");

    std::vector<std::pair<std::string, int>> ordered;
    for (const DicField& f : t.fields())
        if (f.order) ordered.emplace_back(f.name, f.order);
    EXPECT_EQ(ordered, (std::vector<std::pair<std::string, int>>{{"contactId", 1}, {"thirdPartyId", 2}, {"name", 3}}));

    SessionService::setLanguage("N");
    DicContact later;
    EXPECT_EQ(later.displayName, "Contactpersonen");
    // Still the label of the French build, although the display name is Dutch, because the caches
    // were not cleared.
    EXPECT_EQ(later.field("comment")->label, "Note");

    // From here on new tables are built in Dutch, so the same comment field changes its label from
    // Note to Notitie.
    DicTable::clearFieldCaches();
    DicContact dutch;
    EXPECT_EQ(dutch.field("comment")->label, "Notitie");
    EXPECT_EQ(dutch.field("ismainAddress")->description, "Het adres is dat van het hoofdadres");

    Contact r;
    EXPECT_EQ(dutch.field("comment")->toText(r, std::nullopt, ""), "");
    // The setter does not parse text, so the word "true" is refused for this flag.
    EXPECT_NE(dutch.field("isOkMailing")->set(r, std::nullopt, std::string("true")), "");
    expectAbsentAcceptedOnlyBy(dutch, r, {"comment"});
}

TEST_F(ThirdPartyTablesTest, ActionFolderStatusAndValues) {
    DicActionFolder t;
    const DicField& status = *t.field("status");
    // The map is dereferenced next, so the test must stop if it is absent.
    ASSERT_TRUE(status.map);
    // The first choice is blank, so a folder can have no status. The comparison covers the order
    // as well as the codes and labels.
    EXPECT_EQ(*status.map, (DicValueMap{{"", ""}, {"TODO", "To do"}, {"WAIT", "Waiting"}, {"OK", "Done"},
                                        {"KO", "Aborted"}}));
    EXPECT_EQ(status.description, "Status `TODO`, `WAIT`, `OK`, `KO`");
    EXPECT_EQ(t.field("budget")->legacyFieldName, "PRICE");
    EXPECT_EQ(t.field("parentId")->lookup, "ActionFolder");
    EXPECT_EQ(t.field("lastQuotationNumber")->lookup, "Doc");
    EXPECT_EQ(t.field("externalReference")->order, 4);
    EXPECT_EQ(t.field("actionFolderId")->family, "");
    EXPECT_EQ(t.field("userId")->family, "");
    // The fields from position 6 to the end, 11 of the 17, form one section without subfamilies.
    for (size_t i = 6; i < t.fields().size(); ++i) {
        EXPECT_EQ(t.fields()[i].family, "Opportunity") << t.fields()[i].name;
        EXPECT_EQ(t.fields()[i].subFamily, "") << t.fields()[i].name;
    }
    int mapped = 0;
    for (const DicField& f : t.fields()) mapped += f.map ? 1 : 0;
    // Only status has a map, since it was shown above to have one.
    EXPECT_EQ(mapped, 1);

    ActionFolder r;
    EXPECT_EQ(t.field("budget")->toText(r, std::nullopt, ""), "0.00");
    EXPECT_EQ(t.field("forecastPc")->toText(r, std::nullopt, ""), "0");
    // The kinds are strict in both directions: budget is a double and refuses int64_t, while
    // forecastPc is an integer and refuses 5.0.
    EXPECT_NE(t.field("budget")->set(r, std::nullopt, int64_t{5}), "");
    EXPECT_NE(t.field("forecastPc")->set(r, std::nullopt, 5.0), "");
    EXPECT_NE(t.field("lastQuotationNumber")->set(r, std::nullopt, 5.0), "");
    EXPECT_EQ(t.field("forecastPc")->set(r, std::nullopt, int64_t{40}), "");
    EXPECT_EQ(r.forecastPc, 40);
    // forecastPc was set to 40 above, so a refused absent value must leave 40 and not reset it to
    // 0.
    expectAbsentAcceptedOnlyBy(t, r, {"endingDate", "reasonLossSuccess"});

    // Labels, descriptions and status labels stay with the first build; the display name follows.
    SessionService::setLanguage("F");
    DicActionFolder french;
    EXPECT_EQ(french.displayName, "Dossiers des actions");
    // English, from the build at the start of the test, even though the language is now French.
    EXPECT_EQ(french.field("forecastPc")->label, "Forecast %");
    DicTable::clearFieldCaches();
    EXPECT_EQ(DicActionFolder().field("forecastPc")->label, "% de chance");
}

TEST_F(ThirdPartyTablesTest, AttachmentLocalFlagsAndPath) {
    SessionService::setLanguage("N");
    DicAttachment dutch;
    EXPECT_EQ(dutch.displayName, "Gekoppelde bestanden");
    EXPECT_EQ(dutch.field("attachmentId")->label, "Interne referentie");
    EXPECT_EQ(dutch.field("name")->description, "Omschrijving gekoppelde documenten");
    EXPECT_EQ(dutch.field("isToUpload")->apiName, "");
    EXPECT_EQ(dutch.field("isToDownload")->apiName, "");
    EXPECT_EQ(dutch.field("jointToDocument")->apiName, "join");
    // Local fields have an empty server name, so a plain comparison would match isToUpload. An
    // empty name must find nothing instead.
    EXPECT_EQ(dutch.getDicFieldByApiName(""), nullptr);
    for (const DicField& f : dutch.fields()) {
        EXPECT_EQ(f.legacyFieldName, "") << f.name;
        EXPECT_EQ(f.lookup, "") << f.name;
        EXPECT_EQ(f.family, "") << f.name;
    }

    SessionService::setLanguage("F");
    // The table in dutch outlives this call and is used again below, so a built table has to stay
    // usable after the caches are cleared.
    DicTable::clearFieldCaches();
    EXPECT_EQ(DicAttachment().field("attachmentId")->label, "ID");

    Attachment r;
    const DicField& path = *dutch.field("path");
    // A new attachment has no path at all, which get reports as absent although the printed text
    // is just empty.
    EXPECT_EQ(path.get(r, std::nullopt), FieldValue(std::monostate{}));
    EXPECT_EQ(path.toText(r, std::nullopt, ""), "");
    EXPECT_EQ(path.set(r, std::nullopt, std::string("a/b.pdf")), "");
    EXPECT_EQ(r.path, "a/b.pdf");
    // path holds "a/b.pdf" at this point, so the helper shows that an absent value really clears a
    // stored one.
    expectAbsentAcceptedOnlyBy(dutch, r, {"path"});
}

}  // namespace
}  // namespace neska::test
