#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/result.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/ui_tools.h"

namespace neska {

struct Item;

// The price tables of the item preview: prices per size, or the purchase lines down to the
// cost; the sale prices with their coefficients and tariffs; the discounted price. They only
// read. A failed read shows its text in red in place of its table.
class UiGenItemPreview {
public:
    using Rows = UiTools::Rows;
    using Row = std::vector<std::string>;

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
