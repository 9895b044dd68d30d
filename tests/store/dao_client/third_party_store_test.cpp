// The stores of third parties and contacts, on either engine (FolderTest runs this program on
// SQLite and again on the object database): the same answers, case rules and pages.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "store/dao_client/contact_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_sqlite/third_party_sdao.h"
#include "store/objectdb_dao/third_party_idao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class ThirdPartyStoreTest : public test::FolderTest {
protected:
    // f(store) on the store of the run's engine.
    template <typename F>
    auto onStore(F&& f) {
        if (onObjectDb()) return f(ThirdPartyIDAO());
        return f(ThirdPartySDAO());
    }
    ThirdParty stored(const std::string& id, const std::string& code, const std::string& name) {
        ThirdParty t;
        t.thirdPartyId = id;
        t.thirdPartyCode = code;
        t.name = name;
        t.sysUId = "u-" + id;
        EXPECT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
        return t;
    }
};

std::vector<std::string> thirdPartyNames(const std::vector<ThirdParty>& list) {
    std::vector<std::string> out;
    for (const ThirdParty& t : list) out.push_back(t.name);
    return out;
}

std::string thirdPartyTwo(int i) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", i);
    return b;
}

TEST_F(ThirdPartyStoreTest, AnEmailDifferingInCaseIsFoundACodeOrKeyIsNot) {
    ThirdParty boss = stored("K1", "Ab1", "Boss");
    boss.email = "Boss@Firm.BE";
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(boss), "");
    ThirdParty accent = stored("K2", "E1", "Accent");
    accent.email = "\xC3\x89lan@x.be";  // "Élan@x.be"
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(accent), "");
    ThirdParty gone = stored("K3", "G1", "Gone");
    gone.email = "gone@firm.be";
    gone.deleted = true;
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(gone), "");

    struct Case {
        const char* lookup;
        std::string value;
        std::string found;  // the name, "" for none
    };
    for (const Case& c : std::vector<Case>{
             {"email", "Boss@Firm.BE", "Boss"},
             {"email", "boss@firm.be", "Boss"},
             {"email", "BOSS@FIRM.BE", "Boss"},
             {"email", "boss@firm.b", ""},
             {"email", "\xC3\x89LAN@X.BE", "Accent"},
             {"email", "\xC3\xA9lan@x.be", ""},  // only ASCII letters fold, as SQLite's NOCASE
             {"email", "gone@firm.be", ""},      // a deleted one is never found
             {"email", "", ""},
             {"code", "Ab1", "Boss"},
             {"code", "ab1", ""},
             {"code", "AB1", ""},
             {"code", "G1", ""},
             {"key", "K1", "Boss"},
             {"key", "k1", ""},
         }) {
        Result<std::optional<ThirdParty>> found = failure(std::string("no lookup"));
        const std::string lookup = c.lookup;
        if (lookup == "email") found = ThirdPartyLDAO::getByEmail(c.value);
        if (lookup == "code") found = ThirdPartyLDAO::getByThirdPartyCode(c.value);
        if (lookup == "key") found = ThirdPartyLDAO::getByThirdPartyIdSync(c.value);
        ASSERT_TRUE(found.ok()) << found.error();
        EXPECT_EQ(found.value() ? found.value()->name : "", c.found) << c.lookup << " " << c.value;
    }
    // The customer of an address in other capitals is the stored one.
    EXPECT_EQ(must(ThirdPartyLDAO::customerCreateByEmail("BOSS@firm.BE"))->thirdPartyId, "K1");
}

TEST_F(ThirdPartyStoreTest, TheFourPageListsTakeFiveAfterTenByName) {
    // Stored out of name order; every other one a customer, the others suppliers, every third a
    // warehouse (the rest with an empty warehouse code); a deleted and a hidden customer amid.
    for (int k = 0; k < 48; ++k) {
        const int i = (k * 29) % 48;
        ThirdParty t = stored("T" + thirdPartyTwo(i), "C" + thirdPartyTwo(i), "P" + thirdPartyTwo(i));
        t.isCustomer = i % 2 == 0;
        t.isSupplier = i % 2 == 1;
        if (i % 3 == 0) t.warehouseCode = "W" + thirdPartyTwo(i);
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
    }
    ThirdParty deleted = stored("TD", "CD", "P20a");
    deleted.isCustomer = true;
    deleted.deleted = true;
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(deleted), "");
    ThirdParty hidden = stored("TH", "CH", "P22a");
    hidden.isCustomer = true;
    hidden.isHidden = true;
    hidden.warehouseCode = "WH";
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(hidden), "");

    using V = std::vector<std::string>;
    struct Case {
        ThirdPartyType type;
        V names;
    };
    for (const Case& c : std::vector<Case>{
             {ThirdPartyType::all, {"P10", "P11", "P12", "P13", "P14"}},
             {ThirdPartyType::customer, {"P20", "P22", "P24", "P26", "P28"}},
             {ThirdPartyType::supplier, {"P21", "P23", "P25", "P27", "P29"}},
             {ThirdPartyType::warehouse, {"P30", "P33", "P36", "P39", "P42"}},
         }) {
        const int type = static_cast<int>(c.type);
        Result<std::vector<ThirdParty>> page = onStore([&](const auto& s) {
            switch (c.type) {
                case ThirdPartyType::customer: return s.getListCustomersSync(5, "", false, false, 10);
                case ThirdPartyType::supplier: return s.getListSuppliersSync(5, "", false, false, 10);
                case ThirdPartyType::warehouse: return s.getListWarehousesSync(5, "", false, false, 10);
                default: return s.getListAllSync(5, "", false, false, 10);
            }
        });
        EXPECT_EQ(thirdPartyNames(must(page)), c.names) << type;
        EXPECT_EQ(thirdPartyNames(must(ThirdPartyLDAO::getList(c.type, {.count = 5, .offset = 10}))), c.names) << type;
        // The page after the cursor of the tenth is the same page.
        std::vector<ThirdParty> ten = must(ThirdPartyLDAO::getList(c.type, {.count = 10}));
        ASSERT_EQ(ten.size(), 10u) << type;
        EXPECT_EQ(thirdPartyNames(must(ThirdPartyLDAO::getList(
                      c.type, {.count = 5, .offset = 99, .after = ThirdPartyListCursor{ten.back().name, ten.back().id}}))),
                  c.names)
            << type;
    }
    // Count 0: every match; the hidden ones apart; the warehouses never one without a code.
    EXPECT_EQ(must(ThirdPartyLDAO::getList(ThirdPartyType::warehouse)).size(), 16u);
    EXPECT_EQ(thirdPartyNames(must(ThirdPartyLDAO::getList(ThirdPartyType::warehouse, {.isHidden = true}))), (V{"P22a"}));
    EXPECT_EQ(thirdPartyNames(must(ThirdPartyLDAO::getList(ThirdPartyType::customer, {.isDeleted = true}))), (V{"P20a"}));
    // A search text looks in the code as well, whatever its case.
    EXPECT_EQ(thirdPartyNames(must(ThirdPartyLDAO::getList(ThirdPartyType::customer, {.filter = "c4"}))),
              (V{"P40", "P42", "P44", "P46"}));
}

// Names that share their first 98 bytes (or 34 CJK characters, 102 bytes) list and page in the
// order of the whole name, each customer once, on both engines: by offset and after a cursor.
TEST_F(ThirdPartyStoreTest, NamesSharingTheirFirstHundredBytesListAndPageByTheWholeName) {
    std::string cjk;
    for (int i = 0; i < 34; ++i) cjk += "\xE5\x95\x86";  // "商"
    for (const std::string& prefix : {std::string(98, 'N'), cjk}) {
        SCOPED_TRACE(prefix.size());
        ThirdPartyLDAO::deleteAllSync();
        using V = std::vector<std::string>;
        V names;
        // Stored out of name order: the local ids do not give it.
        for (int k = 0; k < 30; ++k) {
            const int i = (k * 7) % 30;
            const std::string name = prefix + (i % 2 ? "b" : "a") + thirdPartyTwo(29 - i);
            ThirdParty t = stored("L" + thirdPartyTwo(i), "L" + thirdPartyTwo(i), name);
            t.isCustomer = true;
            ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(thirdPartyNames(must(ThirdPartyLDAO::getList(ThirdPartyType::customer))), names);
        V byOffset, byCursor;
        std::optional<ThirdPartyListCursor> after;
        for (int64_t offset = 0; offset < 30; offset += 5) {
            const V page = thirdPartyNames(must(ThirdPartyLDAO::getList(ThirdPartyType::customer, {.count = 5, .offset = offset})));
            EXPECT_EQ(page.size(), 5u) << offset;
            byOffset.insert(byOffset.end(), page.begin(), page.end());
            const std::vector<ThirdParty> keyed =
                must(ThirdPartyLDAO::getList(ThirdPartyType::customer, {.count = 5, .offset = offset, .after = after}));
            ASSERT_FALSE(keyed.empty()) << offset;
            after = ThirdPartyListCursor{keyed.back().name, keyed.back().id};
            for (const ThirdParty& t : keyed) byCursor.push_back(t.name);
        }
        EXPECT_EQ(byOffset, names);
        EXPECT_EQ(byCursor, names);
    }
}

// Both engines list a third party without name (first, its empty name sorting first), so that it
// can be found again and mended.
TEST_F(ThirdPartyStoreTest, AThirdPartyWithoutNameIsInTheLists) {
    ThirdParty named = stored("A", "A", "Alpha");
    named.isCustomer = true;
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(named), "");
    ThirdParty nameless = stored("B", "B", "");
    nameless.isCustomer = true;
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(nameless), "");
    for (ThirdPartyType type : {ThirdPartyType::all, ThirdPartyType::customer}) {
        std::vector<ThirdParty> list = must(ThirdPartyLDAO::getList(type));
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].thirdPartyId, "B");
        EXPECT_EQ(must(onStore([&](const auto& s) { return s.getListAllSync(0, "", false, false, 0); })).size(), 2u);
    }
    EXPECT_EQ(must(ThirdPartyLDAO::getList(ThirdPartyType::all, {.filter = "b"})).front().thirdPartyId, "B");
}

// The same key first; then the same code with the same roles; an empty code matches nothing.
TEST_F(ThirdPartyStoreTest, TheSameKeySearchFallsBackToANonEmptyCodeOfTheSameRoles) {
    ThirdParty held = stored("K1", "SHOP", "Shop");
    held.isCustomer = true;
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(held), "");
    ThirdParty supplier = stored("K2", "SHOP2", "Supplier");
    supplier.isSupplier = true;
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(supplier), "");
    ThirdParty noCode = stored("K3", "", "Without code");
    noCode.isCustomer = true;
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(noCode), "");

    struct Case {
        std::string id, code;
        bool customer, supplier;
        std::string found;  // its thirdPartyId, "" for none
    };
    for (const Case& c : std::vector<Case>{
             {"K1", "OTHER", false, false, "K1"},  // the key, whatever the code
             {"N1", "SHOP", true, false, "K1"},
             {"N1", "SHOP", false, true, ""},     // other roles
             {"N1", "shop", true, false, ""},     // the code is case-sensitive
             {"N1", "SHOP2", false, true, "K2"},
             {"N1", "", true, false, ""},         // an empty code is no key
         }) {
        ThirdParty t;
        t.thirdPartyId = c.id;
        t.thirdPartyCode = c.code;
        t.isCustomer = c.customer;
        t.isSupplier = c.supplier;
        std::optional<ThirdParty> other = must(ThirdPartyLDAO::getSameKeyObject(t));
        EXPECT_EQ(other ? other->thirdPartyId : "", c.found) << c.id << " " << c.code;
    }
    // A stored record is never its own twin.
    EXPECT_FALSE(must(ThirdPartyLDAO::getSameKeyObject(held)));
    EXPECT_FALSE(must(ThirdPartyLDAO::getSameKeyObject(noCode)));
}

// A closed store is an error, never "no such third party".
TEST_F(ThirdPartyStoreTest, AReadOfAClosedStoreIsAnError) {
    ThirdParty t = stored("K1", "C1", "One");
    closeStore();
    const Result<std::optional<ThirdParty>> byId = ThirdPartyLDAO::getSync(t.id);
    const Result<std::optional<ThirdParty>> byKey = ThirdPartyLDAO::getByThirdPartyIdSync("K1");
    Contact imported;
    imported.externalIntId = 5;
    const Result<std::optional<Contact>> contact = ContactLDAO::getLocalObject(imported);
    reopenStore();
    for (const std::string& error : {byId.ok() ? std::string() : byId.error(),
                                     byKey.ok() ? std::string() : byKey.error(),
                                     contact.ok() ? std::string() : contact.error()})
        EXPECT_NE(error.find(closedStoreText()), std::string::npos) << error;
    EXPECT_EQ(must(ThirdPartyLDAO::getSync(t.id))->thirdPartyId, "K1");
}

}  // namespace
}  // namespace neska
