#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_control.h"

namespace neska {

struct Doc;

// The controls of a document row and their readers, one fieldName each. Where a builder takes
// isLabelWidth, the label is 100 pixels wide when it is true and has no width of its own otherwise.
// The per-size quantity and unit price of size i are "rowQty#i" and "rowUnitPrice#i".
class FieldRow {
public:
    static constexpr const char* kItem_id = "rowItem_id";
    static constexpr const char* kName = "rowName";
    static constexpr const char* kQty = "rowQty";
    static constexpr const char* kUnitPrice = "rowUnitPrice";
    static constexpr const char* kDiscount = "rowDiscount";
    static constexpr const char* kAmount = "rowAmount";
    static constexpr const char* kVatCode = "rowVatCode";
    static constexpr const char* kComment = "rowComment";
    static constexpr const char* kBatchSerialNumber = "rowBatchSerialNumber";
    static constexpr const char* kColorId = "rowColorId";
    static constexpr int kPriceDecimals = 2;

    // The decimals the row dictionary keeps quantities with (those of "qty", or of "qtys" for a
    // size), so that a quantity shows as it is stored.
    static int qtyDecimals(std::optional<int> index = std::nullopt);

    // A drop-down bound to the items, holding the item's local id.
    static GenControlPtr item_idControl(bool isLabelWidth, std::int64_t itemId);
    // At most 50 characters.
    static GenControlPtr nameControl(bool isLabelWidth, std::string name);
    // With plus and minus buttons; with an index, the quantity of that size.
    static GenControlPtr qtyControl(bool isLabelWidth, double qty, double widthPercentage,
                                    std::optional<int> index = std::nullopt);
    // With an index, the unit price of that size.
    static GenControlPtr unitPriceControl(bool isLabelWidth, double price, std::optional<int> index = std::nullopt);
    struct DiscountArgs {
        bool isLabelWidth = true;
        double widthPercentage = 100;
    };
    static GenControlPtr discountControl(double discount, DiscountArgs args);
    static GenControlPtr discountControl(double discount) { return discountControl(discount, DiscountArgs{}); }
    // Read-only, empty (0) until the row is computed.
    static GenControlPtr amountControl();
    // The VAT codes of the document's side (sale or purchase) and of its third party's country,
    // none chosen. A journal that is missing or codes that cannot be read show one "ERROR" entry
    // with the reason (logged).
    static GenControlPtr vatCodeControl(const Doc& doc);
    // Twenty lines, at most 2000 characters.
    static GenControlPtr commentControl(std::string text);
    // A text field over the batch and serial numbers, at most 15 characters.
    static GenControlPtr batchSerialNumberControl(std::string text, GenGetArgs getArgs, GenRefresh refresh);
    // The same field whose chooser lists the numbers of the row's item and colour; the number
    // chosen fills the field.
    static GenControlPtr batchSerialChooserControl(std::string text);
    // Offers only the current colour; the closed field shows its name.
    static GenControlPtr colorIdControl(std::string colorCode);

    // fieldName, or fieldName + "#" + index.
    static std::string getFieldName(const std::string& fieldName, std::optional<int> index = std::nullopt);

    // The item's local id; 0 (logged as an error) when the list has no item control.
    static std::int64_t item_idGet(const GenControls& controls);
    static std::string nameGet(const GenControls& controls);
    static std::string commentGet(const GenControls& controls);
    static std::string batchSerialNumberGet(const GenControls& controls);
    static std::string colorIdGet(const GenControls& controls);
    static std::string vatCodeGet(const GenControls& controls);
    static double qtyGet(const GenControls& controls);
    static double unitPriceGet(const GenControls& controls);
    static double discountGet(const GenControls& controls);
    static double qtysGet(const GenControls& controls, int index);
    static double unitPricesGet(const GenControls& controls, int index);

    // The number setters write the control's own decimals.
    static void qtySet(const GenControls& controls, double qty);
    static void unitPriceSet(const GenControls& controls, double price);
    static void discountSet(const GenControls& controls, double discount);
    static void amountSet(const GenControls& controls, double amount);
    static void qtysSet(const GenControls& controls, int index, double qty);
    static void unitPricesSet(const GenControls& controls, int index, double price);
    static void nameSet(const GenControls& controls, std::string text);
    static void commentSet(const GenControls& controls, std::string text);
    static void vatCodeSet(const GenControls& controls, std::string code);
    static void batchSerialNumberSet(const GenControls& controls, std::string text);
    static void colorIdSet(const GenControls& controls, std::string code);
};

}  // namespace neska
