#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

struct Item;
class FieldDictionary;
class MasterDataShown;

// The screen of the items. The operations are grouped by concern in the files beside this one:
// the list and its cards (item_list.cpp), the form and its validations (item_form.cpp), the
// price block of the form (item_form_prices.cpp), save and the colour sub-form (item_save.cpp),
// delete (item_delete.cpp), the preview (item_preview_frame.cpp) and its price tables
// (item_preview.cpp).
//
// It keeps no record between two operations; only lastError.
class UiGenItem : public GenListForm {
public:
    UiGenItem();

    std::string recordClassName() const override;

    // --- List (item_list.cpp) ---

    // "527^items".
    Task<std::string> genListGetTitle(GenRequest r) override;
    // filter, offset (or after), count: the cards of the items neither hidden nor deleted, by code.
    Task<GenCards> genListGetCards(GenRequest r) override;
    // The card of one item, always code and first name (the card settings are not read).
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    // The item code; "" for 0, "item " + id for an id without item.
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    // --- Delete (item_delete.cpp) ---

    // Deletes a live item, and undeletes a deleted one whose form showed it deleted (its delete
    // action is then the undelete). A delete whose item changed state since its form was shown
    // (deleted elsewhere, or pressed twice) changes nothing. The id, or 0 with lastError.
    Task<std::int64_t> genFormDelete(GenRequest r) override;

    // --- Preview (item_preview_frame.cpp) ---

    // The buttons, the general and price lines, then the tab bar and the selected tab (or, in a
    // local-only or DBF-bridged folder, the accounting lines and the history).
    Task<GenControls> genPreviewGetControls(GenRequest r) override;

    // --- Form (item_form.cpp) ---

    // "43^add", or "44^modify" + " " + "529^item".
    Task<std::string> genFormGetTitle(GenRequest r) override;
    // subForm "": the main form (the short one in a local-only or DBF-bridged folder);
    // "colors": the colour switches.
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // --- Save (item_save.cpp) ---

    // The main form or the colour sub-form: the item's local id, or 0 with lastError. The id
    // control then holds the id, so a second save of the same form updates that item.
    Task<std::int64_t> genFormSave(GenRequest r) override;

    static constexpr const char* kSubFormColors = "colors";
    // The argument of the preview's Undelete: it undeletes a deleted item and never deletes.
    static constexpr const char* kArgUndelete = "undelete";

private:
    std::weak_ptr<UiGenItem> self();

    // Whether each item's last form showed it live or deleted.
    std::shared_ptr<MasterDataShown> shown_;
};

// The cards of the item list, shared with the point of sale's item list.
class UiGenItemList {
public:
    // codes: up to two drop-down codes matched against the point-of-sale search properties 1 and
    // 2 (none for the item list). A failed read answers one error card with its text. The page
    // starts after the key `after` when given (offset then counts for nothing); its last card
    // carries the key of its item (code, local id), the list's order.
    static GenCards genListGetCards(const std::vector<std::string>& codes, std::int64_t count,
                                    const std::string& filter, std::int64_t offset,
                                    const std::optional<GenPageKey>& after = std::nullopt);
    struct CardArgs {
        std::string titleExp;
        std::string bodyExp;
    };
    static GenCardPtr getGenCard(const Item& item, bool isFinalPriceDisplayed, const CardArgs& args);
    static GenCardPtr getGenCard(const Item& item, bool isFinalPriceDisplayed) {
        return getGenCard(item, isFinalPriceDisplayed, CardArgs{});
    }
    // The card of one stored item, as a list refreshes it; an error card (its text naming the
    // screen) when the item cannot be read or is gone.
    static GenCardPtr getGenCardOf(const std::string& screenName, std::int64_t objectId);
};

}  // namespace neska
