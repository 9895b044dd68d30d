#pragma once

#include <memory>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/master_data/master_data_flow.h"

namespace neska {

struct ItemPrice;

// The price list: specific prices, discounts and tariffs of every type, per item or family,
// optionally per third party, colour, quantity and date range. Opened under an item or a third
// party, the list holds that parent's entries and a new entry starts with the parent's code.
class UiGenItemPrice : public GenListForm {
public:
    UiGenItemPrice();

    std::string recordClassName() const override { return "ItemPrice"; }

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenControls> genListFirstControls(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    static GenCardPtr _getGenCard(const ItemPrice& entry);
    static GenControls _controlsItemFamily(const ItemPrice& entry);
    static GenControls _controlsThirdParty(const ItemPrice& entry);
    static GenControls _controlsPriceDiscount(const ItemPrice& entry);

    // Whether the parent table names a screen of third parties (each of its registrations).
    static bool isThirdPartyTable(const std::string& tableName);
    // The verbose line each operation starts with.
    static std::string requestLine(const std::string& operation, const GenRequest& r);

    // The delete of both price screens.
    static Task<std::int64_t> deleteEntry(std::shared_ptr<GenListForm> screen, GenRequest r,
                                          std::shared_ptr<MasterDataShown> shown);

private:
    std::shared_ptr<MasterDataShown> shown_ = std::make_shared<MasterDataShown>();
};

// The form of one item's discounted price: always the item's first discounted-price entry,
// whatever object id the page passes.
class UiGenItemPriceDiscounted : public GenListForm {
public:
    UiGenItemPriceDiscounted();

    std::string recordClassName() const override { return "ItemPrice"; }

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;

    static constexpr const char* kDiscountedPrice = "discountedPrice";

private:
    std::shared_ptr<MasterDataShown> shown_ = std::make_shared<MasterDataShown>();
};

}  // namespace neska
