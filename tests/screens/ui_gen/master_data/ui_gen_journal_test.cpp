#include "screens/ui_gen/master_data/ui_gen_journal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/network_guard.h"
#include "base/services/session_service.h"
#include "logic/services/count.h"
#include "logic/services/session_caches.h"
#include "logic/services/use.h"
#include "master_data_fixture.h"
#include "model/dictionary/tables/dic_lookup_code.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/status.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/local_db_only.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/status_ldao.h"
#include "store/objectdb_dao/object_db.h"
#include "store/objectdb_dao/thread_object_db.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"
#include "support/answer_of.h"
#include "support/must.h"
#include "support/recording_page_host.h"
#include "support/rest_codes.h"
#include "support/rest_server.h"

namespace neska {
namespace ui_gen_journal_test {

using test::answerOf;
using test::must;

// Journals stored as they are, in a local-only folder that a test may turn into a cloud or a
// DBF-bridged one.
class JournalScreenTest : public master_data_fixture::MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // The layout table exists, as in every folder that has printed once.
        code("INVOICE_LAYOUT", "STD", "Standard");
        noAutomaticExport();
    }
    static void kind(const std::string& dbType) {
        setFolderKind(dbType);
        CacheService::clear();
    }
    static Journal journal(const std::string& code, const std::string& type, std::int64_t order = 0,
                           bool deleted = false) {
        Journal j = must(JournalLDAO::create());
        j.journalId = code;
        j.type = type;
        j.displayOrder = order;
        j.names = {"Name " + code};
        j.deleted = deleted;
        EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
        return j;
    }
    static Journal stored(std::int64_t id) { return *must(JournalLDAO::get(id)); }
    GenControls form(std::int64_t id) { return answerOf(screen->genFormGetControls(request(id))); }
    std::int64_t save(const GenControls& controls, std::int64_t id) {
        GenRequest r = request(id);
        r.controls = controls;
        return answerOf(screen->genFormSave(r));
    }
    std::int64_t remove(std::int64_t id) { return answerOf(screen->genFormDelete(request(id))); }
    static std::vector<std::string> codesOf(const GenCards& cards) {
        std::vector<std::string> out;
        for (const GenCardPtr& c : cards) out.push_back(stored(c->objectId).journalId);
        return out;
    }
    static GenControlPtr dic(const GenControls& controls, const std::string& field) {
        for (const GenControlPtr& c : controls)
            if (c->controlType != GenControlType::text && FieldDictionary::getJustFieldNameOfControl(c->fieldName) == field)
                return c;
        return nullptr;
    }
    static std::int64_t layoutCodes(const std::string& code) {
        const std::int64_t table = must(LookupTableLDAO::getTableIdSync("INVOICE_LAYOUT", false));
        return static_cast<std::int64_t>(
            must(LookupCodeLDAO::getListFilter({{"lookupTableId", table}, {"code", code}})).size());
    }
    std::shared_ptr<UiGenJournal> screen = std::make_shared<UiGenJournal>();
};

// What a drop-down naming a journal shows: nothing for none, the code and the first name, or
// which id is missing.
TEST_F(JournalScreenTest, TheDropDownShowsTheCodeAndTheFirstName) {
    Journal sales = must(JournalLDAO::create());
    sales.journalId = "VF";
    sales.type = "CI";
    sales.names = {"Sales invoices", "Factures"};
    ASSERT_EQ(JournalLDAO::save(sales), "");
    Journal unnamed = must(JournalLDAO::create());
    unnamed.journalId = "BL";
    unnamed.type = "CD";
    ASSERT_EQ(JournalLDAO::save(unnamed), "");
    Journal single = must(JournalLDAO::create());
    single.journalId = "CAISSE";
    single.type = "CD";
    single.name = "Till";
    ASSERT_EQ(JournalLDAO::save(single), "");

    const auto display = [&](std::int64_t id) { return answerOf(screen->genGetDropdownDisplay(request(id))); };
    EXPECT_EQ(display(0), "");
    EXPECT_EQ(display(sales.id), "VF - Sales invoices");
    EXPECT_EQ(display(unnamed.id), "BL - ");
    EXPECT_EQ(display(single.id), "CAISSE - Till");
    EXPECT_EQ(display(987654), "journal 987654 not found");
    // What the list's search field takes from it: the code.
    EXPECT_EQ(answerOf(screen->genGetSearchCode(request(sales.id))), "VF");
}

// Pages of two over journals sharing display orders: each journal once, by order then code.
TEST_F(JournalScreenTest, PagesFollowTheDisplayOrderThenTheCode) {
    // Stored out of code order, so that the storage order is no answer.
    for (const char* c : {"Z1", "B1", "M1", "A1"}) journal(c, "CI", 1);
    journal("X0", "CI", 0);
    journal("C2", "CD", 2);
    journal("B2", "CD", 2);
    journal("OLD", "CI", 1, true);
    std::vector<std::string> paged;
    for (int offset = 0; offset < 10; offset += 2) {
        const std::vector<std::string> page = codesOf(answerOf(screen->genListGetCards(listRequest("", offset, 2))));
        EXPECT_LE(page.size(), 2u);
        paged.insert(paged.end(), page.begin(), page.end());
    }
    EXPECT_EQ(paged, (std::vector<std::string>{"X0", "A1", "B1", "M1", "Z1", "B2", "C2"}));
    EXPECT_EQ(codesOf(answerOf(screen->genListGetCards(listRequest("deleted")))), (std::vector<std::string>{"OLD"}));
    EXPECT_EQ(codesOf(answerOf(screen->genListGetCards(listRequest("1", 0, 20)))),
              (std::vector<std::string>{"A1", "B1", "M1", "Z1"}));
}

TEST_F(JournalScreenTest, CardsShowTheTypeTheNamesAndTheOrder) {
    Journal sales = journal("VF", "CI", 3);
    sales.name = "Sales";
    sales.isVatIncluded = true;
    sales.warehouseCode = "W1";
    ASSERT_EQ(JournalLDAO::justSaveSync(sales), "");
    Journal odd = journal("ODD", "ZZ", 0);
    odd.names = {""};
    ASSERT_EQ(JournalLDAO::justSaveSync(odd), "");
    struct Case {
        std::int64_t id;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases{
        {sales.id, {"VF (customer invoice)", "Sales\nName VF\nVAT included", "3", "", "W1"}},
        // A type the folder does not know is told inside the title; a card with no names has no body.
        {odd.id, {"ODD (journal type ZZ unknown)", "", "", ""}},
    };
    for (const Case& c : cases) {
        const GenCardPtr card = answerOf(screen->genListGetCard(request(c.id)));
        ASSERT_EQ(card->columns.size(), 3u);
        EXPECT_EQ(card->columns[0].controls[0]->fieldName, "ca" + std::to_string(c.id));
        std::vector<std::string> texts = textsOf(card);
        EXPECT_EQ(texts, c.texts) << c.id;
    }
    EXPECT_EQ(textsOf(answerOf(screen->genListGetCard(request(999)))),
              (std::vector<std::string>{"Journal.genListGetCard: journal id 999 not found"}));
}

// A local-only or bridged folder keeps its journals: neither the form, nor the save of a form
// opened elsewhere, nor a delete adds or removes one. A cloud folder does.
TEST_F(JournalScreenTest, OnlyACloudFolderAddsOrDeletesJournals) {
    const Journal inv = journal("INV", "CI", 1);
    const Journal other = journal("OTH", "CI", 2);
    struct Case {
        const char* kind;
        bool allowed;
    };
    for (const Case& c : {Case{"local-only", false}, Case{"peppol", false}, Case{"logistics", true}}) {
        SCOPED_TRACE(c.kind);
        kind("logistics");
        GenControls added = form(0);
        set(added, "@journalId", GenValue(std::string(std::string("N") + c.kind).substr(0, 8)));
        set(added, "@type", GenValue(std::string("CI")));
        kind(c.kind);
        const GenControls shown = form(0);
        const std::int64_t before = must(JournalLDAO::countAll());
        const std::int64_t saved = save(added, 0);
        if (c.allowed) {
            EXPECT_NE(saved, 0) << screen->lastError;
            EXPECT_EQ(must(JournalLDAO::countAll()), before + 1);
            EXPECT_NE(Field::getControl(shown, "@journalId"), nullptr);
            EXPECT_EQ(remove(other.id), other.id) << screen->lastError;
            EXPECT_TRUE(stored(other.id).deleted);
            continue;
        }
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->label, UiGenJournal::localFolderAddRefusal());
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(screen->lastError, UiGenJournal::localFolderAddRefusal());
        EXPECT_EQ(must(JournalLDAO::countAll()), before);
        for (std::int64_t id : {std::int64_t{0}, inv.id}) {
            EXPECT_EQ(remove(id), 0);
            EXPECT_EQ(screen->lastError, UiGenJournal::localFolderDeleteRefusal());
        }
        EXPECT_FALSE(stored(inv.id).deleted);
        // An existing journal: the identification and the basic input, no layouts.
        const GenControls existing = form(inv.id);
        std::vector<std::string> fields;
        for (const GenControlPtr& control : existing) {
            const char first = control->fieldName.empty() ? ' ' : control->fieldName[0];
            if (first == '@' || first == '!' || control->fieldName.rfind("\xE2\x82\xAC", 0) == 0)
                fields.push_back(FieldDictionary::getJustFieldNameOfControl(control->fieldName));
        }
        EXPECT_EQ(fields, (std::vector<std::string>{"journalId", "type", "names", "displayOrder", "number", "maxQty",
                                                     "isItemCommentCopied"}));
        EXPECT_EQ(save(existing, inv.id), inv.id) << screen->lastError;
    }
}

// The save holds the type whatever the form let through: given, and one the folder offers,
// unless it is the stored one unchanged.
TEST_F(JournalScreenTest, TheSaveRefusesAMissingOrUnknownType) {
    kind("logistics");
    const Journal odd = journal("ODD", "ZZ");
    const Journal sales = journal("VF", "CI");
    struct Case {
        const char* name;
        std::int64_t id;  // 0: a new journal
        std::string type;
        std::string error;  // "": saved with that type
    };
    const std::vector<Case> cases{
        {"new without type", 0, "", "The type is mandatory"},
        {"new of an unknown type", 0, "ZZ", "The type ZZ is unknown"},
        {"new of a known type", 0, "CD", ""},
        {"stored unknown type kept", odd.id, "ZZ", ""},
        {"stored unknown type changed", odd.id, "ZY", "The type ZY is unknown"},
        {"type emptied", sales.id, "", "The type is mandatory"},
        {"type changed to another known", sales.id, "CD", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenControls controls = form(c.id);
        if (c.id == 0) set(controls, "@journalId", GenValue("T" + std::to_string(++n)));
        set(controls, "@type", GenValue(c.type));
        const std::int64_t before = must(JournalLDAO::countAll());
        const std::int64_t id = save(controls, c.id);
        if (c.error.empty()) {
            ASSERT_NE(id, 0) << screen->lastError;
            EXPECT_EQ(stored(id).type, c.type);
        } else {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(screen->lastError, c.error);
            EXPECT_EQ(must(JournalLDAO::countAll()), before);
        }
    }
    EXPECT_EQ(stored(odd.id).type, "ZZ");
}

// The code names the journal's files: it is a plain name or it is refused at the save.
TEST_F(JournalScreenTest, TheCodeMustBeAPlainName) {
    kind("logistics");
    struct Case {
        std::string code;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"A/B", false},  {"A\\B", false}, {"..", false},   {"A..B", false}, {"A\"B", false}, {"A'B", false},
        {"A[1]", false}, {"A(1)", false}, {"A{1}", false}, {"A<1", false},  {"A\tB", false}, {"A:B", false},
        {"A\x01", false}, {"INV", true},  {"VF-2", true},  {"A.B", true},   {"K 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        GenControls controls = form(0);
        set(controls, "@journalId", GenValue(c.code));
        set(controls, "@type", GenValue(std::string("CI")));
        const std::int64_t id = save(controls, 0);
        if (c.accepted) {
            ASSERT_NE(id, 0) << screen->lastError;
            EXPECT_EQ(stored(id).journalId, c.code);
        } else {
            EXPECT_EQ(id, 0);
            EXPECT_NE(screen->lastError.find("'" + c.code + "' is refused"), std::string::npos) << screen->lastError;
            EXPECT_FALSE(must(JournalLDAO::getByJournalIdSync(c.code)));
        }
    }
}

// The initial status is chosen among the statuses of the journal's type; a stored code that is
// not one of them stays offered and is kept by a save.
TEST_F(JournalScreenTest, TheInitialStatusIsOneOfTheTypesAndAnUnknownOneIsKept) {
    kind("logistics");
    const auto status = [](const std::string& type, const std::string& code, const std::string& name) {
        Status s;
        s.entity = "D";
        s.journalType = type;
        s.status = code;
        s.names = {name};
        s.sysUId = "uid-status-" + type + code;
        ASSERT_EQ(StatusLDAO::justSaveSync(s), "");
    };
    status("CI", "01", "Open");
    status("CI", "02", "Paid");
    status("CD", "05", "Shipped");
    Journal sales = journal("VF", "CI");
    Journal odd = journal("OLD", "CI");
    odd.initialStatus = "99";
    ASSERT_EQ(JournalLDAO::justSaveSync(odd), "");
    using Items = std::map<std::string, std::string>;
    struct Case {
        std::int64_t id;
        Items items;
        std::string chosen;  // "": left as shown
        std::string saved;
    };
    const std::vector<Case> cases{
        {sales.id, Items{{"", ""}, {"01", "01 - Open"}, {"02", "02 - Paid"}}, "02", "02"},
        {odd.id, Items{{"", ""}, {"01", "01 - Open"}, {"02", "02 - Paid"}, {"99", "99"}}, "", "99"},
    };
    for (const Case& c : cases) {
        GenControls controls = form(c.id);
        const GenControlPtr control = Field::getControl(controls, "@initialStatus");
        ASSERT_TRUE(control && control->dropdownItems) << c.id;
        EXPECT_EQ(*control->dropdownItems, c.items);
        if (!c.chosen.empty()) control->value = GenValue(c.chosen);
        ASSERT_EQ(save(controls, c.id), c.id) << screen->lastError;
        EXPECT_EQ(stored(c.id).initialStatus, c.saved);
    }
    // Another type offers its own statuses, and the chosen one stays.
    GenControls controls = form(sales.id);
    set(controls, "@type", GenValue(std::string("CD")));
    EXPECT_EQ(validate(controls, "@type"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(*Field::getControl(controls, "@initialStatus")->dropdownItems,
              (Items{{"", ""}, {"02", "02"}, {"05", "05 - Shipped"}}));
}

// Opening the form makes sure each layout is a code of "INVOICE_LAYOUT"; a code is added only
// when a read that succeeded says it is missing, and a layout that cannot be made sure of shows
// why in place of its group.
TEST_F(JournalScreenTest, TheFormAddsOnlyLayoutsKnownToBeMissing) {
    kind("logistics");
    code("INVOICE_LAYOUT", "UNREADABLE", "");
    const std::string codes = DicLookupCode().name;
    const int64_t unreadable = must(LookupCodeLDAO("INVOICE_LAYOUT").getByCode("UNREADABLE")).value().id;
    // The stored code made unreadable: a column of the wrong kind, or bytes no record has.
    if (onObjectDb())
        ThreadObjectDb::get().putRawForTest(codes, unreadable, "not a record");
    else
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [" + codes + "] SET [externalIntId] = 'many' WHERE [id] = ?",
                                                   {DynValue(unreadable)}),
                  "");
    StoreFaults::failPuts(codes, "refused", StoreFaults::Put::insert,
                          [](const BaseConvert& r) { return static_cast<const LookupCode&>(r).code == "REFUSED"; });
    struct Case {
        const char* name;
        std::vector<std::string> layouts;
        std::vector<bool> groups;  // layout#i shown, else its error text
        std::string added;         // a code now stored once
    };
    const std::vector<Case> cases{
        {"missing, empty, present", {"NEW1", "", "STD"}, {true, true, true}, "NEW1"},
        {"unreadable", {"UNREADABLE", "STD", ""}, {false, true, true}, ""},
        {"refused", {"STD", "REFUSED", ""}, {true, false, true}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal j = journal("L" + std::to_string(++n), "CI");
        j.layouts = c.layouts;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
        const GenControls controls = form(j.id);
        for (std::size_t i = 0; i < c.groups.size(); ++i) {
            const GenControlPtr group = Field::getControl(controls, "layout#" + std::to_string(i));
            EXPECT_EQ(group != nullptr, c.groups[i]) << i;
            bool error = false;
            for (const GenControlPtr& control : controls)
                error = error || control->label.rfind("Error creating layout " + std::to_string(i + 1) + ": ", 0) == 0;
            EXPECT_EQ(error, !c.groups[i]) << i;
        }
        if (!c.added.empty()) {
            EXPECT_EQ(layoutCodes(c.added), 1);
            const LookupCode added = *must(LookupCodeLDAO("INVOICE_LAYOUT").getByCode(c.added));
            EXPECT_EQ(added.valueAlphas.at(0), c.added);
            // The group shows the code it now finds.
            EXPECT_NE(Field::lookupGet(controls, "@layouts[0"), 0);
        }
        EXPECT_EQ(layoutCodes("STD"), 1);
    }
    // The unreadable code was never added beside itself, the refused one never stored.
    const auto rows = [&](const char* code) -> size_t {
        if (!onObjectDb())
            return must(SqliteService::trySelectSqlSync("SELECT [id] FROM [" + codes + "] WHERE [code] = ?",
                                                        {DynValue(std::string(code))}))
                .size();
        // Every stored code but the unreadable one is read; that one still holds its bytes.
        size_t n = 0;
        ObjectDb& db = ThreadObjectDb::get();
        for (const int64_t id : db.ids(codes, {})) {
            if (id == unreadable) {
                n += std::string(code) == "UNREADABLE" && db.rawForTest(codes, id) == "not a record";
                continue;
            }
            const std::optional<LookupCode> stored = db.get<LookupCode>(id);
            n += stored && stored->code == code;
        }
        return n;
    };
    EXPECT_EQ(rows("UNREADABLE"), 1u);
    EXPECT_EQ(rows("REFUSED"), 0u);
}

// A layout group holds its name, description and send switch, and its statuses with the option.
TEST_F(JournalScreenTest, ALayoutGroupHoldsItsStatusesOnlyWithTheOption) {
    kind("logistics");
    const Journal j = journal("VF", "CI");
    for (const bool on : {false, true}) {
        ASSERT_EQ(Use::saveSync("STATUS", on), "");
        CacheService::clear();
        const GenControls controls = form(j.id);
        std::vector<std::string> group;
        bool inGroup = false;
        for (const GenControlPtr& c : controls) {
            if (c->fieldName == "layout#1") inGroup = true;
            else if (inGroup && c->controlType == GenControlType::popupForm) break;
            else if (inGroup && !c->fieldName.empty() && c->controlType != GenControlType::stick)
                group.push_back(FieldDictionary::getJustFieldNameOfControl(c->fieldName));
        }
        const std::vector<std::string> expected =
            on ? std::vector<std::string>{"layouts", "layoutDescriptions", "layoutIfStatuss", "layoutNewStatuss",
                                          "layoutSendAttachments"}
               : std::vector<std::string>{"layouts", "layoutDescriptions", "layoutSendAttachments"};
        EXPECT_EQ(group, expected) << on;
        EXPECT_EQ(Field::getControl(controls, "layout#1")->label, "Layout 2");
    }
}

// The session's journal lists are read again after a journal was saved or deleted.
TEST_F(JournalScreenTest, ASaveOrADeleteDropsTheSessionsJournals) {
    kind("logistics");
    journal("BL", "CD", 1);
    ASSERT_EQ(must(SessionCaches::journalIds()), (std::vector<std::string>{"BL"}));
    GenControls controls = form(0);
    set(controls, "@journalId", GenValue(std::string("BL2")));
    set(controls, "@type", GenValue(std::string("CD")));
    const std::int64_t id = save(controls, 0);
    ASSERT_NE(id, 0) << screen->lastError;
    EXPECT_FALSE(SessionCaches::hasJournals());
    EXPECT_EQ(must(SessionCaches::journalIds()), (std::vector<std::string>{"BL2", "BL"}));
    ASSERT_EQ(remove(id), id) << screen->lastError;
    EXPECT_FALSE(SessionCaches::hasJournals());
    EXPECT_EQ(must(SessionCaches::journalIds()), (std::vector<std::string>{"BL"}));
    // A refused save leaves them.
    GenControls refused = form(0);
    set(refused, "@type", GenValue(std::string("ZZ")));
    EXPECT_EQ(save(refused, 0), 0);
    EXPECT_TRUE(SessionCaches::hasJournals());
}

// The linked journals shown by the entered type; a form opened on a journal shows them all.
TEST_F(JournalScreenTest, TheTypeShowsItsLinkedJournals) {
    kind("logistics");
    ASSERT_EQ(Use::saveSync("STOCK", true), "");
    ASSERT_EQ(Use::saveSync("PROD", true), "");
    ASSERT_EQ(Use::saveSync("ORDER", false), "");
    CacheService::clear();
    const Journal j = journal("VF", "CI");
    const std::vector<std::string> names{"familyLinkedJournals", "isNoInvoicing", "isNoUpdateBackorders",
                                         "subFamilyJournal", "journalIdOrder", "journalIdAdjustment",
                                         "journalIdInvoice", "journalIdCreditNote"};
    const auto shown = [&](const GenControls& controls) {
        std::string out;
        for (const std::string& name : names) {
            GenControlPtr c = Field::getControl(controls, name);
            if (!c) c = dic(controls, name);
            out += !c ? '?' : c->isVisible ? '1' : '0';
        }
        return out;
    };
    GenControls controls = form(j.id);
    EXPECT_EQ(shown(controls), "11111111");
    struct Case {
        const char* type;
        std::string answer;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"CD", "{CMD:UPDATE_CONTROLS}", "11111010"},
        {"FD", "{CMD:UPDATE_CONTROLS}", "11111010"},
        {"CI", "{CMD:UPDATE_CONTROLS}", "10000001"},
        {"KI", "{CMD:UPDATE_CONTROLS}", "10000001"},
        {"KT", "{CMD:UPDATE_CONTROLS}", "10000100"},
        {"CP", "{CMD:UPDATE_CONTROLS}", "00000000"},
        {"CO", "The type CO is unknown", "00000000"},
        {"", "The type is mandatory", "00000000"},
    };
    for (const Case& c : cases) {
        set(controls, "@type", GenValue(std::string(c.type)));
        EXPECT_EQ(validate(controls, "@type"), c.answer) << c.type;
        EXPECT_EQ(shown(controls), c.shown) << c.type;
    }
    // A link hidden by the type keeps its stored value.
    Journal delivery = journal("BL", "CD");
    delivery.journalIdInvoice = "VF";
    ASSERT_EQ(JournalLDAO::justSaveSync(delivery), "");
    GenControls edited = form(delivery.id);
    set(edited, "@type", GenValue(std::string("CI")));
    validate(edited, "@type");
    ASSERT_EQ(save(edited, delivery.id), delivery.id) << screen->lastError;
    EXPECT_EQ(stored(delivery.id).type, "CI");
    EXPECT_EQ(stored(delivery.id).journalIdInvoice, "VF");
}

// Leaving the code trims and upper-cases it and names the journal; leaving a name fills the next.
TEST_F(JournalScreenTest, TheCodeAndTheNamesFillEachOther) {
    kind("logistics");
    setSetting("JNL_LANG1", DynValue(std::string("English")), true);
    setSetting("JNL_LANG2", DynValue(std::string("French")), true);
    GenControls controls = form(0);
    set(controls, "@journalId", GenValue(std::string("  sales inv ")));
    EXPECT_EQ(validate(controls, "@journalId"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(textOf(controls, "@journalId"), "SALES INV");
    EXPECT_EQ(textOf(controls, "@names[0"), "Sales inv");
    EXPECT_EQ(textOf(controls, "@names[1"), "");
    EXPECT_EQ(validate(controls, "@names[0"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(textOf(controls, "@names[1"), "Sales inv");
    EXPECT_EQ(validate(controls, "@names[1"), "<no validate>");
}

// A fresh local-only folder's journals, as the document list's header offers them: listed, and
// shown by the drop-down once chosen.
class FreshLocalFolderTest : public test::FolderTest {};

TEST_F(FreshLocalFolderTest, ItsJournalsAreListedAndShown) {
    ASSERT_EQ(LocalDbOnly::initializeLocalDb(), "");
    auto screen = std::make_shared<UiGenJournal>();
    GenRequest list;
    list.count = 20;
    const GenCards cards = answerOf(screen->genListGetCards(list));
    std::vector<std::string> codes;
    for (const GenCardPtr& c : cards) codes.push_back(must(JournalLDAO::getJournalIdFrom_idSync(c->objectId)));
    EXPECT_EQ(codes, (std::vector<std::string>{"INV", "CN"}));
    ASSERT_FALSE(cards.empty());
    GenRequest chosen;
    chosen.objectId = cards[0]->objectId;
    EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(chosen)), "INV - Invoice");
}

// The deletes of a cloud folder, whose server the data layer asks: on the page's background job.
class JournalServerTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        test::RestFolderTest::SetUp();
        rest.addTable("jnl");
    }
    static Journal journal(const std::string& code, std::int64_t sqlid = 0) {
        Journal j = must(JournalLDAO::create());
        j.journalId = code;
        j.type = "CI";
        j.sysUId = "uuid-jnl-" + code;
        j.externalIntId = sqlid;
        EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
        return j;
    }
    static Journal stored(std::int64_t id) { return *must(JournalLDAO::get(id)); }
    GenRequest request(std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        r.context = page.ref();
        return r;
    }
    GenControls form(std::int64_t id) { return answerOf(screen->genFormGetControls(request(id))); }
    std::int64_t remove(std::int64_t id) { return answerOf(screen->genFormDelete(request(id))); }

    test::RecordingPageHost page;
    std::shared_ptr<UiGenJournal> screen = std::make_shared<UiGenJournal>();
};

TEST_F(JournalServerTest, ADeleteRemovesTheServersJournalFirst) {
    const test::RestServer::Json onServer = {{"jnl", "VF"}, {"type", "CI"}, {"name", "Sales"}, {"uuid", "uuid-jnl-VF"}};
    const std::int64_t sqlid = rest.seed("jnl", {onServer})[0]["sqlid"].get<std::int64_t>();
    const Journal j = journal("VF", sqlid);
    form(j.id);
    EXPECT_EQ(remove(j.id), j.id) << screen->lastError;
    EXPECT_EQ(page.backgroundJobs, 1);
    EXPECT_TRUE(rest.tables().find("jnl", sqlid)->deleted);
    EXPECT_TRUE(stored(j.id).deleted);
}

// A cloud folder without the layout table makes it on the page's background job: the window
// thread never asks the server.
TEST_F(JournalServerTest, AMissingLayoutTableIsMadeInTheBackground) {
    Journal j = journal("VF");
    j.layouts = {"A4"};
    ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    ASSERT_EQ(must(LookupTableLDAO::getTableIdSync("INVOICE_LAYOUT", false)), 0);
    rest.addTable("codes");
    const std::shared_ptr<test::RestCodes> inserts = test::installRestCodes(rest);
    NetworkGuard::setFailOnWindowThreadForTest(true);
    const GenControls controls = form(j.id);
    NetworkGuard::setFailOnWindowThreadForTest(false);
    EXPECT_EQ(page.backgroundJobs, 1);
    EXPECT_EQ(inserts->inserts(), 1);
    EXPECT_NE(Field::getControl(controls, "layout#0"), nullptr);
    EXPECT_TRUE(must(LookupCodeLDAO("INVOICE_LAYOUT").getByCode("A4")));
}

// Delete deletes, Undelete undeletes, each only as shown; the messages of the shared shape.
TEST_F(JournalServerTest, DeleteAndUndeleteFollowTheButtonShown) {
    const Journal j = journal("VF");
    EXPECT_EQ(remove(0), 0);
    EXPECT_EQ(screen->lastError, "ERROR: UiGenJournal.genFormDelete requires objectId != 0");
    EXPECT_EQ(remove(999), 0);
    EXPECT_EQ(screen->lastError, "Journal id 999 not found");
    form(j.id);
    ASSERT_EQ(remove(j.id), j.id) << screen->lastError;
    // The Delete pressed again does not undelete.
    EXPECT_EQ(remove(j.id), 0);
    EXPECT_TRUE(stored(j.id).deleted);
    const GenControls deleted = form(j.id);
    ASSERT_FALSE(deleted.empty());
    EXPECT_EQ(deleted.back()->label, "Undelete");
    EXPECT_EQ(Field::getControl(deleted, "btnSave"), nullptr);
    ASSERT_EQ(remove(j.id), j.id) << screen->lastError;
    EXPECT_FALSE(stored(j.id).deleted);
    // A journal in use stays.
    Doc d;
    d.journalId = "VF";
    d.number = 1;
    d.journalType = "CI";
    d.sysUId = "uid-doc-vf-1";
    ASSERT_EQ(DocLDAO::justSaveSync(d), "");
    form(j.id);
    EXPECT_EQ(remove(j.id), 0);
    EXPECT_NE(screen->lastError.find("VF"), std::string::npos) << screen->lastError;
    EXPECT_FALSE(stored(j.id).deleted);
    // Its type no longer changes.
    EXPECT_TRUE(Field::getControl(form(j.id), "@type")->isReadOnly);
    EXPECT_FALSE(Field::getControl(form(journal("FREE").id), "@type")->isReadOnly);
}

}  // namespace ui_gen_journal_test
}  // namespace neska
