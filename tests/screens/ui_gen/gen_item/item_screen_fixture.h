/*
 * Gives the item screen tests a folder with the screen registered, helpers that store records and
 * options, and wrappers that call the screen directly. Records go in through the store classes,
 * form() returns a list of shared controls, tests change those in place, and validate() and save()
 * pass the same list back. The wrappers turn each request into a plain return value with
 * answerOf(), so tests read as straight-line code. The hook and form registers are static and
 * outlive a test, which is why they are cleared both before and after each one.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/cache_service.h"
#include "logic/plugin/plugin_register.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/color.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/third_party.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_item/item.h"
#include "store/dao_client/color_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska::item_screen_fixture {

using test::answerOf;
using test::must;

// A company folder with the item screen registered; the options and records each test needs
// are made by the helpers.
class ItemScreenTest : public test::FolderTest {
protected:
    // The clearing comes before the registration, or it would remove this test's own screen as
    // well.
    void SetUp() override {
        test::FolderTest::SetUp();
        noAutomaticExport();
        PluginRegister::clear();
        GenListForm::clearRegisteredAll();
        screen = std::make_shared<UiGenItem>();
        GenListForm::registerForm(screen);
    }
    // The registers are emptied and the screen let go before the base closes the folder, so
    // nothing registered here is left once the folder is gone.
    void TearDown() override {
        PluginRegister::clear();
        GenListForm::clearRegisteredAll();
        screen.reset();
        test::FolderTest::TearDown();
    }

    // ASSERT leaves only this helper, not the test that called it. During SetUp a failure here
    // still makes GoogleTest skip the test body.
    static void option(const std::string& key, bool on) { ASSERT_EQ(Use::save(key, on), "") << key; }
    static void count(const std::string& key, int64_t n) { ASSERT_EQ(Count::saveSync(key, n), "") << key; }
    static void setting(const std::string& key, const std::string& value) {
        setSetting(key, DynValue(value), true);
    }

    // Meant for designated initialisers: a test names just the fields it cares about, in the order
    // declared here, and the others take their defaults.
    struct ItemShape {
        std::string itemId;
        std::string name;
        double salePrice = 0;
        double finalPrice = 0;
        std::string supplier{};
        bool isToSynchronize = false;
        std::string synchronizeError{};
        bool isHidden = false;
        bool deleted = false;
    };
    // The supplier is given by its code, not by a record id. EXPECT is used here and in the other
    // helpers that return a record, because ASSERT works only in functions returning void.
    static Item storeItem(const ItemShape& s) {
        Item item = must(ItemLDAO::create());
        item.itemId = s.itemId;
        item.names = {s.name};
        item.salePrice = s.salePrice;
        item.finalPrice = s.finalPrice;
        item.supplierThirdPartyId = s.supplier;
        item.isToSynchronize = s.isToSynchronize;
        item.synchronizeError = s.synchronizeError;
        item.isHidden = s.isHidden;
        item.deleted = s.deleted;
        EXPECT_EQ(ItemLDAO::justSaveSync(item), "");
        return item;
    }
    // Reads the item again by id, so a test compares what was stored and not the object it still
    // holds.
    static Item stored(std::int64_t id) { return *must(ItemLDAO::get(id)); }
    // Takes a reference and not a copy, so whatever the save writes into the record reaches the
    // caller, who may change and keep it again.
    static void keep(Item& item) { ASSERT_EQ(ItemLDAO::justSaveSync(item), ""); }

    // An empty currency code stands for the folder's currency. The sysUId is built from the id, so
    // different ids give different ones.
    static ThirdParty supplier(const std::string& id, const std::string& name, const std::string& currency = "") {
        ThirdParty t;
        t.thirdPartyId = id;
        t.thirdPartyCode = id;
        t.name = name;
        t.isSupplier = true;
        t.currencyCode = currency;
        t.sysUId = "uid-ist-" + id;
        EXPECT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
        return t;
    }
    // rate: the currency's amount for one unit of the folder's (an amount is divided by it).
    static void currency(const std::string& code, double rate) {
        Currency c;
        c.code = code;
        c.rate = rate;
        // Fixes the direction of the rate: with 0.5, an amount of 50 in this currency is 50 / 0.5
        // = 100 in the folder's.
        c.isRateForOneFolderCurrency = true;
        ASSERT_EQ(CurrencyLDAO::save(c), "");
        // The map is loaded again so that it includes the currency just saved.
        ASSERT_EQ(CurrencyLDAO::loadMap(), "");
    }
    static SizeGrid sizeGrid(const std::string& id, const std::vector<std::string>& sizes, bool purchasePerSize,
                             bool salePerSize) {
        SizeGrid g = must(SizeGridLDAO::create());
        g.sizeGridId = id;
        g.names = {"Grid " + id};
        g.isPurchasePricePerSize = purchasePerSize;
        g.isSalePricePerSize = salePerSize;
        // Stops at the shorter of the two lists: sizes without a given name keep what create()
        // gave them, and surplus names are dropped without a message.
        for (size_t i = 0; i < sizes.size() && i < g.sizes.size(); ++i) g.sizes[i] = sizes[i];
        EXPECT_EQ(SizeGridLDAO::justSaveSync(g), "");
        return g;
    }
    static Color color(const std::string& grid, const std::string& id, const std::string& name, int64_t rgb) {
        Color c = must(ColorLDAO::create());
        c.colorGridId = grid;
        c.colorId = id;
        // A new colour may come without any name slot, and names[0] is written next.
        if (c.names.empty()) c.names.resize(1);
        c.names[0] = name;
        c.rgb = rgb;
        EXPECT_EQ(ColorLDAO::justSaveSync(c), "");
        return c;
    }
    static Journal journal(const std::string& id, const std::string& type, bool vatIncluded) {
        Journal j;
        j.journalId = id;
        j.name = "Journal " + id;
        j.type = type;
        j.isVatIncluded = vatIncluded;
        j.sysUId = "uid-isj-" + id;
        EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
        return j;
    }

    // Asks for one page of the list: count cards from offset on, after the filter.
    GenCards cards(const std::string& filter = "", int offset = 0, int count = 20) {
        GenRequest r;
        r.filter = filter;
        r.offset = offset;
        r.count = count;
        return answerOf(screen->genListGetCards(r));
    }
    // Id 0 gives the form of a new item, and an empty subForm the main form.
    GenControls form(std::int64_t objectId, const std::string& subForm = "") {
        GenRequest r;
        r.objectId = objectId;
        r.subForm = subForm;
        r.context = host.ref();
        return answerOf(screen->genFormGetControls(r));
    }
    // The request carries no object id: the screen finds the item through the "id" control in the
    // list. The result is the item's id, or 0 when refused, with the text in screen->lastError.
    std::int64_t save(const GenControls& controls, const std::string& subForm = "") {
        GenRequest r;
        r.controls = controls;
        r.subForm = subForm;
        r.context = host.ref();
        return answerOf(screen->genFormSave(r));
    }
    // Answers "{CMD:UPDATE_CONTROLS}" when the form must be redrawn and an empty string when
    // nothing changed. A missing control or validator is reported and gives "no validate", so the
    // test goes on without calling through a null pointer.
    static std::string validate(const GenControlPtr& control, const GenControls& controls) {
        EXPECT_TRUE(control && control->validate) << (control ? control->fieldName : "no control");
        if (!control || !control->validate) return "no validate";
        return answerOf(control->validate(controls, PageRef()));
    }

    // The texts of a card's column, top to bottom ("icon" for an icon).
    static std::vector<std::string> columnTexts(const GenCardPtr& card, size_t column) {
        std::vector<std::string> out;
        // A missing card or a column past the last one gives an empty list, which a comparison
        // then reports.
        if (!card || column >= card->columns.size()) return out;
        for (const GenControlPtr& c : card->columns[column].controls)
            out.push_back(c->controlType == GenControlType::text ? c->label : "icon");
        return out;
    }
    // Needs the exact field name, prefix included, and answers null when the form has no such
    // control; tests use that to check absence. The pointer is shared, so a value set through it
    // changes the form itself.
    static GenControlPtr control(const GenControls& controls, const std::string& fieldName) {
        for (const GenControlPtr& c : controls)
            if (c && c->fieldName == fieldName) return c;
        return nullptr;
    }
    // Text is returned as it is held, so its formatting, such as "90.00", can be compared; other
    // kinds are turned into text.
    static std::string text(const GenValue& v) { return v.is<std::string>() ? v.get<std::string>() : v.toText(); }

    // The same object that is registered, kept here so tests can read its lastError after a save.
    std::shared_ptr<UiGenItem> screen;
    test::RecordingPageHost host;
};

}  // namespace neska::item_screen_fixture
