/*
 * Builds the point of sale world that the screen tests run in and takes it down again. SetUp fills
 * the store first, then puts the journal and the agent in the session, and last creates and
 * registers the two forms, which reach each other through the current ticket. The helpers fall
 * into three groups: some store test data, some read it back, and some act on a list of controls
 * as a user would. Session, form register, plugin register and settings cache are shared state
 * outside the fixture, so they are cleared at both ends or set back to null.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/batch_serial_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/barcode_idao.h"
#include "store/services/store_faults.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/barcode.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/third_party.h"
#include "logic/plugin/plugin_register.h"
#include "base/services/session_service.h"
#include "logic/services/settings/settings_pos.h"
#include "logic/services/use.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "support/answer_of.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"
#include "screens/ui_gen/doc/ui_gen_doc_row.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos_row.h"

namespace neska::pos_screen_fixture {

using test::answerOf;
using test::must;

// A local-only folder with the point of sale registered as at login: "POS" the sale journal (a
// customer delivery journal, prices VAT included, on W1), an agent chosen, and items plain,
// sized and coloured, kept by batch, free (no price) and left out of the quantities; their
// barcodes, among them one of 6 digits, one of 5, one shared by two items, one of a missing item
// and one of a colour the shirt does not have.
class PosScreenTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        noAutomaticExport();
        // An assertion that fails inside SetUp makes googletest skip the test body, so no test
        // runs on a half-built folder.
        for (const char* option : {"SIZE", "COLOR", "LOTSER"}) ASSERT_EQ(Use::saveSync(option, true), "");
        // Registers and the settings cache outlive a single test; they are emptied so that nothing
        // registered or cached earlier is found here.
        PluginRegister::clear();
        GenListForm::clearRegisteredAll();
        SettingsPos::clearCache();

        counterId = posThirdParty("COUNTER", "Counter sale");
        martinId = posThirdParty("MARTIN", "Boulangerie Martin");
        Journal pos;
        pos.counterSaleThirdPartyId = "COUNTER";
        pos.journalId = "POS";
        pos.name = "Counter";
        pos.type = "CD";
        pos.isVatIncluded = true;
        pos.warehouseCode = "W1";
        pos.sysUId = "uid-jnl-POS";
        ASSERT_EQ(JournalLDAO::justSaveSync(pos), "");
        // Read back from the store, so the session and the tests share the journal as it was
        // stored and not the local object.
        posJournal = std::make_shared<const Journal>(*must(JournalLDAO::getByJournalId("POS")));
        SessionService::setJournalPos(posJournal);
        Journal shop;
        shop.counterSaleThirdPartyId = "COUNTER";
        shop.journalId = "SHOP";
        shop.name = "Shop";
        shop.type = "CD";
        shop.isVatIncluded = true;
        shop.warehouseCode = "W1";
        shop.sysUId = "uid-jnl-SHOP";
        ASSERT_EQ(JournalLDAO::justSaveSync(shop), "");

        test::storeSizeGridG3();
        // A fatal assertion in a called function leaves only that function, so SetUp has to ask
        // for it and stop by itself.
        if (HasFatalFailure()) return;
        posItem("PLAIN", 10, 8);
        Item shirt = test::sizedShirtG3();
        posItem("SHIRT", 20, 16, shirt);
        Item sized;
        sized.sizeGridId = "G3";
        posItem("SOCKS", 5, 4, sized);
        Item wine;
        // Any method other than 0 survives posItem, which fills in 1 only where none was chosen.
        wine.stockMethod = 3;
        posItem("WINE", 15, 12, wine);
        posItem("FREE", 0, 0);
        posItem("MUG", 4, 3.3);
        posItem("PEN", 2, 1.6);
        Item bag;
        bag.isNotInTotalQty = true;
        posItem("BAG", 0.5, 0.4, bag);

        posBarcode("123456", "PLAIN");
        posBarcode("12345", "PLAIN");
        // Colour comes before size in the arguments: this is the shirt in "R", size "M".
        posBarcode("5400000000011", "SHIRT", "R", "M");
        posBarcode("777777", "PLAIN");
        // Two items under one code, as an import may leave them (the store numbers a code once).
        posBarcode("777778", "FREE");
        {
            // Through the engine's store, past the data access that numbers the text anew.
            std::vector<Barcode> twin = must(BarcodeLDAO::getListFilter(1, {{"barcode", std::string("777778")}}));
            // Must be exactly one before `twin[0]` is touched. The code was first stored for FREE
            // as "777778"; rewriting its text to "777777" makes it share that text with PLAIN.
            ASSERT_EQ(twin.size(), 1u);
            twin[0].barcode = "777777";  // its number stays 777778
            // The write goes to the data access of the engine this run uses, since a row written
            // to the other one would not be found.
            ASSERT_EQ(test::runEngine() == test::Engine::objectDb ? BarcodeIDAO().justSaveSync(twin[0])
                                                                  : BarcodeSDAO().justSaveSync(twin[0]),
                      "");
        }
        // No item is stored as "GHOST", so this code is found but leads to no item.
        posBarcode("5400000000035", "GHOST");
        posBarcode("5400000000042", "SHIRT", "G", "M");

        AgentPos agent = must(AgentPosLDAO::create());
        agent.agentPosId = "A1";
        agent.agentCode = "ANN";
        agent.name = "Ann";
        ASSERT_EQ(AgentPosLDAO::justSaveSync(agent), "");
        // Read after the save, so that it is the id of the stored agent. The session gets its own
        // copy, and changing `ann` in a test does not change the agent in use.
        annId = agent.id;
        ann = agent;
        SessionService::setAgentPos(std::make_shared<const AgentPos>(agent));

        screen = std::make_shared<UiGenPos>();
        GenListForm::registerForm(screen);
        rows = std::make_shared<UiGenPosRow>();
        GenListForm::registerForm(rows);
        // Gives the row form its ticket. The weak pointer keeps this function from holding the
        // screen alive, and once the screen is gone the answer is null. It asks for the ticket at
        // each call, so a newly started ticket is seen at once.
        DocRowParent::set(DocRowParent::Role::pos, [weak = std::weak_ptr<UiGenPos>(screen)] {
            std::shared_ptr<UiGenPos> held = weak.lock();
            return held ? held->newDoc() : nullptr;
        });
    }
    // The ticket source and the registers are cleared before the forms are released, so neither
    // can still hand them out. The base class comes last, as it was first in SetUp.
    void TearDown() override {
        DocRowParent::set(DocRowParent::Role::pos, nullptr);
        GenListForm::clearRegisteredAll();
        PluginRegister::clear();
        rows.reset();
        screen.reset();
        SessionService::setAgentPos(nullptr);
        SessionService::setJournalPos(nullptr);
        SettingsPos::clearCache();
        test::FolderTest::TearDown();
    }

    // Returns the id that the save put into `t`. The code equals the id text, and the unique id is
    // derived from it, so two calls need different ids.
    static std::int64_t posThirdParty(const std::string& id, const std::string& name) {
        ThirdParty t;
        t.thirdPartyId = id;
        t.thirdPartyCode = id;
        t.name = name;
        t.sysUId = "uid-pos-tp-" + id;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
        return t.id;
    }
    // `item` is a by-value template: the caller presets what is special, such as a size grid, and
    // this fills in id, name, prices and unique id, overwriting what was there. The returned copy
    // is the one that was saved. For PLAIN the final price is 10 and the sale price 8.
    static Item posItem(const std::string& itemId, double finalPrice, double salePrice, Item item = Item()) {
        item.itemId = itemId;
        item.names = {"Name of " + itemId};
        if (item.stockMethod == 0) item.stockMethod = 1;
        item.finalPrice = finalPrice;
        item.salePrice = salePrice;
        item.sysUId = "uid-item-" + itemId;
        EXPECT_EQ(ItemLDAO::justSaveSync(item), "");
        return item;
    }
    static void posBarcode(const std::string& text, const std::string& itemId, const std::string& colorId = "",
                           const std::string& size = "") {
        Barcode b = must(BarcodeLDAO::create());
        b.barcode = text;
        b.itemId = itemId;
        b.colorId = colorId;
        b.size = size;
        ASSERT_EQ(BarcodeLDAO::justSaveSync(b), "");
    }
    // A missing item fails the test and gives 0, so the caller can go on without dereferencing an
    // empty optional.
    static std::int64_t itemLocalId(const std::string& itemId) {
        std::optional<Item> item = must(ItemLDAO::getByItemIdSync(itemId));
        EXPECT_TRUE(item.has_value()) << itemId;
        return item ? item->id : 0;
    }
    static std::vector<DocRow> storedRows(const Doc& ticket) {
        // A ticket that was never saved has no lines in the store, so tests may ask before the
        // first save and get an empty list.
        if (ticket.id < 1) return {};
        return must(DocRowLDAO::getListOfDocSync(ticket));
    }
    // Reads the ticket from the store, not the one the screen holds, to show what was really
    // saved. A missing one fails the test and gives an empty Doc.
    static Doc stored(std::int64_t id) {
        std::optional<Doc> doc = must(DocLDAO::getSync(id));
        EXPECT_TRUE(doc.has_value()) << id;
        return doc ? *doc : Doc();
    }
    // The ticket's head made to refuse every new one, as a full disk or a foreign lock would.
    static void refuseNewTickets() { StoreFaults::failPuts("Doc", "ticket refused", StoreFaults::Put::insert); }
    // The answer of a function button, a validator or a tap, with the list it belongs to.
    std::string press(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        EXPECT_TRUE(c && c->validate) << fieldName;
        return c && c->validate ? answerOf(c->validate(controls, host.ref())) : std::string("<none>");
    }
    // Finds a control by its label and takes the first one that has a handler, so a label used
    // twice reaches only the first.
    std::string pressLabel(const GenControls& controls, const std::string& label) {
        for (const GenControlPtr& c : controls)
            if (c && c->label == label && c->validate) return answerOf(c->validate(controls, host.ref()));
        ADD_FAILURE() << "no button " << label;
        return "<none>";
    }
    GenControls header() { return answerOf(screen->genListFirstControls(GenRequest{})); }
    GenControls ticketControls() { return answerOf(screen->genFormGetControls(GenRequest{})); }
    // The header's search field confirmed with that text, as Enter does.
    std::string confirm(const GenControls& controls, const std::string& text) {
        GenControlPtr search = Field::getControl(controls, UiGenPos::kSearch);
        EXPECT_TRUE(search);
        if (!search) return "<none>";
        // The text is set before the handlers run, because they receive the list and not the text.
        // The answer of `onChanged` is dropped; the caller gets that of `validate`.
        search->value = GenValue(text);
        if (search->onChanged) (void)answerOf(search->onChanged(controls, host.ref()));
        return answerOf(search->validate(controls, host.ref()));
    }
    // Gives the names in form order. Hidden controls, controls without a name and those that only
    // lay out rows are left out.
    static std::vector<std::string> visibleNames(const GenControls& controls) {
        std::vector<std::string> out;
        for (const GenControlPtr& c : controls)
            if (c && c->isVisible && !c->fieldName.empty() && c->controlType != GenControlType::row &&
                c->controlType != GenControlType::startRow && c->controlType != GenControlType::endRow)
                out.push_back(c->fieldName);
        return out;
    }
    static std::vector<std::string> textsOf(const GenControls& controls) {
        std::vector<std::string> out;
        for (const GenControlPtr& c : controls)
            if (c && c->controlType == GenControlType::text) out.push_back(c->label);
        return out;
    }
    // Null when the route carries another kind of arguments. The pointer leads into `route`, so it
    // is valid only as long as that route is.
    static const GenFormArguments* formPushed(const RouteSettings& route) {
        return std::get_if<GenFormArguments>(&route.arguments);
    }

    std::shared_ptr<const Journal> posJournal;
    // The ids are those given by the store during SetUp; 0 means not stored yet.
    std::int64_t annId = 0;
    std::int64_t counterId = 0;
    std::int64_t martinId = 0;
    AgentPos ann;
    // Shared with the form register, and the owner of the ticket that the row form works on.
    std::shared_ptr<UiGenPos> screen;
    std::shared_ptr<UiGenPosRow> rows;
    // Stands in for the page and is passed to the handlers as their context. Googletest builds a
    // new fixture for each test, so it starts fresh.
    test::RecordingPageHost host;
};

}  // namespace neska::pos_screen_fixture
