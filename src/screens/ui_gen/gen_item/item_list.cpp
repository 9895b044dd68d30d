// The item list: its title, the cards of a page (with the two card settings that hold
// expressions), the card of one item, the drop-down text and the shared card builder.

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/dao_client/item_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/services/sqlite_service.h"
#include "model/dictionary/expression_solver.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/dictionary/tables/dic_third_party.h"
#include "model/om_api/item.h"
#include "model/om_api/third_party.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "logic/services/settings/settings_pos.h"
#include "screens/ui_gen/gen_item/item_settings.h"
#include "base/tools/numeric_tools.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_item/item.h"
#include "screens/ui_gen/ui_tools.h"

namespace neska {

namespace {

constexpr ArgbColor kItemCardBlack = 0xFF000000;
constexpr ArgbColor kItemCardGrey = 0xFF898989;
constexpr ArgbColor kItemCardWhite = 0xFFFFFFFF;
constexpr const char* kItemCardTitleKey = "CARD_ITEM_TITLE";
constexpr const char* kItemCardBodyKey = "CARD_ITEM_BODY";

std::string itemCardSetting(const char* key) { return ItemSettingsText::get(key); }

// The point-of-sale search property of drop-down 1 or 2; "" when it cannot be read (logged).
std::string itemCardSearchProperty(int64_t index) {
    try {
        return SettingsPos::getSearchProperty(index);
    } catch (const std::exception& e) {
        LogService::error(std::string("UiGenItemList: search property ") + std::to_string(index) + ": " + e.what());
    }
    return {};
}

// The columns a card shows when no card setting asks for more.
const std::vector<std::string>& itemCardColumns() {
    static const std::vector<std::string> columns{"itemId",         "names",          "salePrice", "finalPrice",
                                                  "isToSynchronize", "synchronizeError", "isHidden", "deleted"};
    return columns;
}

}  // namespace

Task<std::string> UiGenItem::genListGetTitle(GenRequest) { co_return TS::l("527^items"); }

Task<GenCards> UiGenItem::genListGetCards(GenRequest r) {
    co_return UiGenItemList::genListGetCards({}, r.count, r.filter, r.offset, r.after);
}

GenCards UiGenItemList::genListGetCards(const std::vector<std::string>& codes, std::int64_t count,
                                        const std::string& filter, std::int64_t offset,
                                        const std::optional<GenPageKey>& after) {
    // The page is read at one moment: its items, their suppliers and settings from one snapshot
    // of each connection, the write-ahead log's read mark taken once. Nothing here waits.
    SqliteService::ReadScope reads;
    Result<bool> finalShown = ItemLDAO::isFinalPriceDisplayed();
    if (!finalShown.ok()) return UiTools::genListCardError(finalShown.error());

    const std::string titleSetting = itemCardSetting(kItemCardTitleKey);
    const std::string bodySetting = itemCardSetting(kItemCardBodyKey);
    const bool isSupplier = titleSetting.find("{{S.") != std::string::npos ||
                            bodySetting.find("{{S.") != std::string::npos;
    const bool isExpression = !titleSetting.empty() || !bodySetting.empty();

    ItemListQuery query;
    if (!codes.empty() && !codes[0].empty()) {
        query.searchProperty1 = itemCardSearchProperty(1);
        query.searchCode1 = codes[0];
    }
    if (codes.size() >= 2 && !codes[1].empty()) {
        query.searchProperty2 = itemCardSearchProperty(2);
        query.searchCode2 = codes[1];
    }
    // The search text is passed as it is: "deleted" has no meaning here.
    query.search = filter;
    // Every condition above keeps the order by code and id: the page after a key costs what the
    // first one does, where an offset reads every item before it.
    if (after) query.after = ItemListCursor{after->value, after->id};
    else query.offset = offset;
    query.count = count;
    // Without expressions a card shows a few fields: only those are read.
    if (!isExpression) query.columns = itemCardColumns();
    Result<std::vector<Item>> page = ItemLDAO::getList(query);
    if (!page.ok()) return UiTools::genListCardError(page.error());

    std::optional<ExpressionSolver> solver;
    if (isExpression) {
        solver.emplace();
        std::string e = solver->addTable("I", std::make_shared<DicItem>());
        if (e.empty() && isSupplier) e = solver->addTable("S", std::make_shared<DicThirdParty>());
        if (!e.empty()) return UiTools::genListCardError(e);
    }
    // One read per supplier code of the page.
    std::map<std::string, std::shared_ptr<ThirdParty>> suppliers;
    std::optional<GenPageKey> key;
    if (!page->empty()) key = GenPageKey{page->back().itemId, page->back().id};

    GenCards cards;
    cards.reserve(page->size());
    for (Item& item : page.value()) {
        CardArgs args;
        if (solver) {
            std::string e = solver->updateObj("I", std::make_shared<Item>(item));
            if (e.empty() && isSupplier) {
                std::shared_ptr<ThirdParty> supplier;
                const std::string& code = item.supplierThirdPartyId;
                if (!code.empty()) {
                    auto found = suppliers.find(code);
                    if (found != suppliers.end()) {
                        supplier = found->second;
                    } else {
                        Result<std::optional<ThirdParty>> read = ThirdPartyLDAO::getByThirdPartyIdSync(code);
                        if (!read.ok()) {
                            cards.push_back(UiTools::genCardError(read.error()));
                            continue;
                        }
                        if (read.value()) supplier = std::make_shared<ThirdParty>(std::move(*read.value()));
                        suppliers.emplace(code, supplier);
                    }
                }
                // A missing supplier binds a new empty one: its fields read as empty texts.
                e = solver->updateObj("S", supplier);
            }
            if (!e.empty()) {
                cards.push_back(UiTools::genCardError(e));
                continue;
            }
            if (!titleSetting.empty()) args.titleExp = solver->replaceExpression(titleSetting);
            if (!bodySetting.empty()) args.bodyExp = solver->replaceExpression(bodySetting);
        }
        cards.push_back(getGenCard(item, finalShown.value(), args));
    }
    // An error card in the last item's place carries the key all the same.
    if (!cards.empty()) cards.back()->pageKey = std::move(key);
    return cards;
}

GenCardPtr UiGenItemList::getGenCard(const Item& item, bool isFinalPriceDisplayed, const CardArgs& args) {
    const double price = isFinalPriceDisplayed ? item.finalPrice : item.salePrice;
    std::string priceLabel;
    std::string priceText;
    if (price != 0) {
        priceLabel = TS::l(isFinalPriceDisplayed ? "473^VAT incl." : "528^VAT excl.");
        priceText = NumericTools::formatFixed(price, 2);
    }
    const std::string title = args.titleExp.empty() ? item.itemId : args.titleExp;
    const std::string body =
        args.bodyExp.empty() ? (item.names.empty() ? std::string() : item.names.front()) : args.bodyExp;

    GenControls left{
        Field::textControl(title, {.textStyle = TextStyle{.color = kItemCardBlack, .fontSize = 16, .fontWeight = 700}}),
        Field::textControl(body, {.textStyle = TextStyle{.color = kItemCardGrey, .fontSize = 14}}),
    };
    GenControls right;
    if (item.isToSynchronize) right.push_back(Field::toSynchronizeIcon(item.synchronizeError));
    right.push_back(Field::textControl(std::move(priceLabel),
                                       {.textAlign = GenTextAlign::right, .textStyle = TextStyle{.fontSize = 10}}));
    right.push_back(Field::textControl(std::move(priceText), {.textAlign = GenTextAlign::right}));

    GenCardArgs cardArgs;
    cardArgs.backColor = std::vector<ArgbColor>{kItemCardWhite};
    return GenCard::make({GenCardColumn::variableWidth(std::move(left), 100),
                          GenCardColumn::fixedWidth(std::move(right), 100)},
                         item.id, std::move(cardArgs));
}

GenCardPtr UiGenItemList::getGenCardOf(const std::string& screenName, std::int64_t objectId) {
    Result<std::optional<Item>> found = ItemLDAO::get(objectId);
    if (!found.ok()) return GenListForm::getErrorCard(found.error());
    if (!found.value())
        return GenListForm::getErrorCard(screenName + ".genListGetCard: item id " + std::to_string(objectId) + " not found");
    Result<bool> finalShown = ItemLDAO::isFinalPriceDisplayed();
    if (!finalShown.ok()) return GenListForm::getErrorCard(finalShown.error());
    return getGenCard(*found.value(), finalShown.value());
}

Task<GenCardPtr> UiGenItem::genListGetCard(GenRequest r) {
    co_return UiGenItemList::getGenCardOf(tableName, r.objectId);
}

Task<std::string> UiGenItem::genGetDropdownDisplay(GenRequest r) {
    if (r.objectId == 0) co_return std::string();
    Result<std::optional<Item>> found = ItemLDAO::get(r.objectId);
    if (!found.ok()) co_return found.error();
    if (!found.value()) co_return "item " + std::to_string(r.objectId);
    co_return found.value()->itemId;
}

}  // namespace neska
