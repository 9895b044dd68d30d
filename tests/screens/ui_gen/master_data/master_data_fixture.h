/*
 * Prepares a test folder with the master data the screen tests need and gives them helpers to talk
 * to a screen. SetUp stores the VAT and lookup codes through the DAO classes, and request and
 * listRequest build what a test sends. Other helpers flatten the cards and controls that come back
 * into plain ids and strings, or change a form in place through its shared controls. The country
 * is session state outside the fixture, so TearDown resets it.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/dao_sqlite/third_party_sdao.h"
#include "model/om_api/third_party.h"
#include "base/services/cache_service.h"
#include "base/services/session_service.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/gen_control.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "screens/ui_gen/field/field.h"

namespace neska::master_data_fixture {

// A Belgian local-only folder with VAT codes for Belgium (21, 6, M21 purchase), France (E) and
// the rest of the world (X), and the lookup codes the third-party form offers.
class MasterDataTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        SessionService::setCountryCode("BE");
        // The second argument is the type, 1 for the purchase code and 2 for the others; the third
        // is the region, 1 for Belgium, 2 for France and 3 for the rest of the world.
        vat("21", 2, 1);
        vat("6", 2, 1);
        vat("M21", 1, 1);
        vat("E", 2, 2);
        vat("X", 2, 3);
        code("COUNTRY", "BE", "Belgium");
        code("COUNTRY", "FR", "France");
        code("COUNTRY", "US", "United States");
        code("PAYDELAY", "30", "");
        code("PAYDELAY", "60F", "");
        code("PAYDELAY", "60E", "");
        code("PAYDELAY", "CASH", "Cash on delivery");
        // Cleared last, so that nothing cached while the codes were being stored reaches a test.
        CacheService::clear();
    }
    void TearDown() override {
        SessionService::setCountryCode("");
        test::FolderTest::TearDown();
    }

    static void vat(const std::string& c, int64_t type, int64_t region) {
        Vat v;
        v.code = c;
        v.names = {"VAT " + c, "TVA " + c, "BTW " + c};
        v.type = type;
        v.region = region;
        ASSERT_EQ(VatLDAO::save(v), "");
    }
    static void code(const std::string& table, const std::string& c, const std::string& description) {
        LookupCode l = LookupCodeLDAO::create();
        l.code = c;
        // The two values must exist before they are indexed. The code itself goes first and the
        // description second, which may be empty.
        l.valueAlphas.resize(2);
        l.valueAlphas[0] = c;
        l.valueAlphas[1] = description;
        ASSERT_EQ(LookupCodeLDAO(table).save(l), "");
    }

    // A third party stored as it is (no checks); an empty id takes the code.
    struct Party {
        std::string code;
        std::string name;
        // With these defaults, Party{"C1", "Name"} is a visible, live customer that is no
        // supplier.
        bool customer = true;
        bool supplier = false;
        std::string warehouse{};
        bool hidden = false;
        bool deleted = false;
        std::string id{};
    };
    static ThirdParty party(const Party& p) {
        ThirdParty t;
        t.thirdPartyId = p.id.empty() ? p.code : p.id;
        t.thirdPartyCode = p.code;
        t.name = p.name;
        t.isCustomer = p.customer;
        t.isSupplier = p.supplier;
        t.warehouseCode = p.warehouse;
        t.isHidden = p.hidden;
        t.deleted = p.deleted;
        // Built from the id, not the code, so two parties that share a code stay apart if their
        // ids differ: id "T1" gives "uid-mdt-T1".
        t.sysUId = "uid-mdt-" + t.thirdPartyId;
        // EXPECT, as ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
        return t;
    }
    static ThirdParty stored(std::int64_t id) { return *test::must(ThirdPartyLDAO::get(id)); }

    static GenRequest request(std::int64_t objectId = 0) {
        GenRequest r;
        r.objectId = objectId;
        return r;
    }
    static GenRequest listRequest(const std::string& filter, int offset = 0, int count = 20) {
        GenRequest r;
        r.filter = filter;
        r.offset = offset;
        r.count = count;
        return r;
    }
    static std::vector<std::int64_t> idsOf(const GenCards& cards) {
        std::vector<std::int64_t> ids;
        // The order of the cards is kept, so a comparison also checks the sorting.
        for (const GenCardPtr& c : cards) ids.push_back(c->objectId);
        return ids;
    }
    // The texts a card shows, column by column, control by control.
    static std::vector<std::string> textsOf(const GenCardPtr& card) {
        std::vector<std::string> out;
        for (const GenCardColumn& column : card->columns)
            for (const GenControlPtr& c : column.controls)
                if (c->controlType == GenControlType::text) out.push_back(c->label);
        return out;
    }
    static std::vector<std::string> fieldNamesOf(const GenControls& controls) {
        std::vector<std::string> out;
        for (const GenControlPtr& c : controls)
            if (!c->fieldName.empty()) out.push_back(c->fieldName);
        return out;
    }
    static std::string textOf(const GenControls& controls, const std::string& name) {
        const GenControlPtr c = Field::getControl(controls, name);
        return c && c->value.is<std::string>() ? c->value.get<std::string>() : std::string("<none>");
    }
    static void set(const GenControls& controls, const std::string& name, GenValue value) {
        const GenControlPtr c = Field::getControl(controls, name);
        ASSERT_TRUE(c) << name;
        c->value = std::move(value);
    }
    static std::string validate(const GenControls& controls, const std::string& name) {
        const GenControlPtr c = Field::getControl(controls, name);
        if (!c || !c->validate) return "<no validate>";
        // The callback gets the whole form and may change other controls of it, which a test can
        // then read back from the same list.
        return test::answerOf(c->validate(controls, PageRef()));
    }
};

}  // namespace neska::master_data_fixture
