#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/result.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_style.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/ui_tools.h"

namespace neska {

struct Item;
class NeskaSheet;

// The tabs of the item preview, in the order of the tab bar.
enum class ItemPreviewPage { none, stock, order, history, barcode, composition, accountingTaxIntrastat, itemOrder };

// The lines of the item preview: the general lines (code, names, supplier, unit), the tab bar
// and the barcode, composition and accounting tabs; the stock, open orders, history and ordering
// data; the price tables: prices per size, or the purchase lines down to the cost; the sale prices
// with their coefficients and tariffs; the discounted price. They only read. A failed read shows its text in red in place of its table.
class UiGenItemPreview {
public:
    using Rows = UiTools::Rows;
    using Row = std::vector<std::string>;

    // The selected tab and the picture switch, kept for the whole run: the tab chosen for one
    // item stays selected for the next.
    static ItemPreviewPage itemPreviewPage;
    static bool showItemPicture;

    // The whole preview of the item with that local id.
    // lastError: the screen's own, which outlives the preview's task.
    static Task<GenControls> getControls(std::int64_t objectId, bool isSelect, PageRef context,
                                        std::string* lastError);

    static GenControls iconText(const std::string& icon, const std::string& text,
                                std::optional<ArgbColor> color = std::nullopt,
                                std::optional<TextStyle> textStyle = std::nullopt);
    static void addCode(GenControls& list, const Item& item);
    // The picture area: the item's first picture, whose tap opens its pictures, or the button
    // that adds one; nothing in a local-only or DBF-bridged folder.
    static void addPicture(GenControls& list, const Item& item);
    static void addNames(GenControls& list, const Item& item);
    static void addSupplier(GenControls& list, const Item& item);
    static void addUnit(GenControls& list, const Item& item);
    // The unit line's text: "KG (Kilogram - 3 decimals)".
    static Result<std::string> unitText(const Item& item);
    static void addTabs(GenControls& list);
    // The tabs the options offer, in bar order.
    static std::vector<ItemPreviewPage> offeredTabs();
    static GenIcon iconOfTab(ItemPreviewPage page, ArgbColor color);
    static void addBarcode(GenControls& list, const Item& item);
    static void addComposition(GenControls& list, const Item& item);
    static void addAccountingTaxIntrastat(GenControls& list, const Item& item);
    static Rows getAccounting(const Item& item);

    // Every document row of the item, by colour then newest first, as one sheet. The read and
    // the sheet are built in the page's background job; a failure is its red text.
    static Task<GenControls> history(Item item, PageRef context);
    struct HistorySheet {
        std::string error;
        std::shared_ptr<NeskaSheet> sheet;  // null: no rows
    };
    // The work of that job, on any thread.
    static HistorySheet historySheet(const Item& item);
    // The ordering data of the item (one colour, or all for ""): rows per size, then the totals.
    static void addItemOrder(GenControls& list, const Item& item, const std::string& colorId = "");

    // The stock method and, unless the item is kept out of stock, the table of its stock and open
    // orders (one colour, or all for ""); nothing without stock keeping.
    static void addStockOverview(GenControls& list, const Item& item, const std::string& colorId = "");
    // A quantity of that table: always with a fraction ("12.0"), padded to 8 characters.
    static std::string overviewQuantity(double value);
    // The stock per warehouse (and colour, size, batch).
    static void addStockDetail(GenControls& list, const Item& item);
    // The open rows of the item in journals of that type ("CO" customers, "SO" suppliers) under
    // their title; nothing when there is none.
    static void addBackOrderView(GenControls& list, const Item& item, const std::string& journalType,
                                 const std::string& colorId = "");
    // The warehouse is shown: stock kept, and the item is not left out of it.
    static bool isStockManaged(const Item& item);

    // Appends the tables; salePrices false leaves the sale table out.
    static void addPrices(GenControls& list, const Item& item, std::int64_t objectId, bool salePrices = true);
    static void addDiscountedPrice(GenControls& list, const Item& item);

    // The per-size table and its number of title lines; no rows when the item has no per-size
    // prices.
    static Result<std::pair<Rows, int>> getPricesPerSize(const Item& item);
    // The lines from the purchase price to the cost (no title line).
    static Result<Rows> getPurchasePrice(const Item& item);
    static std::pair<Rows, int> getSalePrices(const Item& item);

    static bool displayTariff(const Item& item, bool showSale, bool showFinal);
    // Sale and final prices both shown on a narrow screen.
    static bool priceSizeTwoRows();
    static Rows priceSizeTitle(bool twoRows);
    static Rows priceSize(const Item& item, bool first, const std::string& firstName, const std::string& lastName,
                          bool twoRows, double purchase, double sale, double final);
    // The name of tariff n (from 1): the folder's first language, then "F", then "Tariff n".
    static std::string tariffName(std::int64_t n);

    static Row textCoefPrice(const std::string& label, std::optional<double> coef, const std::string& currency,
                             double price);
    static Row coefTextPrice(const std::string& label, const std::string& currency, bool showCoef, double coef,
                             double price);
    static Row textPriceOption(const std::string& label, const std::string& currency, const std::string& extra,
                               double value);
};

}  // namespace neska
