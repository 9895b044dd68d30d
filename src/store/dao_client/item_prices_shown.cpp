#include "store/dao_client/item_ldao.h"

#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "store/dao_client/journal_ldao.h"

// Whether the prices shown are final, from the VAT mode of the sale journals.

namespace neska {

// --- Prices shown ---

Result<std::pair<bool, bool>> ItemLDAO::isSalePriceFinalPrice() {
    const bool sale = FolderHooks::use("ART_SALE_PRICE");
    const bool final = FolderHooks::use("ART_FINAL_PRICE");
    if (sale || final) return std::pair{sale, final};
    // Whether a sale journal neither deleted nor hidden has its prices without (then with) VAT.
    Result<bool> withoutVat = JournalLDAO::isSaleJournalWithoutVatSync();
    if (!withoutVat.ok()) return failure(withoutVat.error());
    if (withoutVat.value()) return std::pair{true, false};
    Result<bool> withVat = JournalLDAO::isSaleJournalWithVatSync();
    if (!withVat.ok()) return failure(withVat.error());
    if (withVat.value()) return std::pair{false, true};
    return std::pair{true, false};
}

Result<bool> ItemLDAO::isFinalPriceDisplayed() {
    Result<std::pair<bool, bool>> shown = isSalePriceFinalPrice();
    if (!shown.ok()) return failure(shown.error());
    if (!shown.value().first && shown.value().second) return true;
    return SessionService::isPos();
}

}  // namespace neska
