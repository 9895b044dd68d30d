#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "logic/services/settings/setting.h"
#include "model/om_client/code_name.h"

namespace neska {

// The state of one drop-down of the point-of-sale item search.
struct DropdownSearch {
    int64_t source = -1;       // 0 none, 1 item families, 2 and up analytic level source - 1
    std::string name;          // shown for the drop-down
    std::string propertyName;  // the item property the chosen value filters
    bool isChildOfPrevious = false;
};

// The point of sale: counter-sale customer, ticket printing, loyalty cards and the two
// drop-downs of its item search.
class SettingsPos {
public:
    const std::string keyDefaultCustomerId = "POS_DEFAULTCUSTID";
    const std::string keyPrintTicket = "pos_print_ticket";
    const std::string keyFidelityItemId = "POS_FIDELITY_ARTID";
    const std::string keyFidelityAcceptDiscount = "POS_FIDELITY_ACCEPT_DISCOUNT";
    const std::string keyFidelityAcceptNoDiscountFrom = "POS_FIDELITY_ACCEPT_NODISCOUNT_FROM";
    const std::string keyFidelityAcceptNoDiscountUntil = "POS_FIDELITY_ACCEPT_NODISCOUNT_UNTIL";
    const std::string keyFidelityCanUseItAnytime = "POS_FIDELITY_CANUSEITANYTIME";
    const std::string keyFidelityDeleteIfDocDeleted = "POS_FIDELITY_DELFIDELIFDELDOC";
    const std::string keyFidelityDiscountMode = "POS_FIDELITYDISCOUNT_MODE";
    const std::string keyFidelityCount = "POS_FIDELITY_COUNT";
    const std::string keyFidelityDiscount = "POS_FIDELITY_DISCOUNT";
    const std::string prefixKeySearchSource = "POS_SEARCH_SOURCE_";
    const std::string prefixKeySearchName = "POS_SEARCH_NAME_";

    std::optional<Setting> getSetting(const std::string& key) const;

    // Display names of the search sources by number: none, the families, then one per analytic
    // level of items.
    static std::vector<std::string> getSearchNames();
    // The same, keyed by the number as text.
    static Maps::CodeLabels getSearchSources();
    // The level's own name out of an analytic source name ("Analytics#1 - Brand" gives "Brand").
    static std::string cleanSearchName(const std::string& name);

    static void initialize(bool reInitialize = false);
    // Forgets this thread's drop-downs (a change of folder).
    static void clearCache();
    // These throw std::out_of_range for an index other than 1 or 2.
    static std::string getSearchName(int64_t index);
    static std::string getSearchProperty(int64_t index);
    // The number of the drop-down's source (0 none, 1 the families, then the analytic levels).
    static int64_t getSearchSource(int64_t index);
    static bool isChildOfPreviousDropdown(int64_t index);
    static void saveSearchSource(int64_t index, int64_t source);
    static void saveSearchName(int64_t index, const std::string& name);
    // The codes the drop-down offers, code to display text, the empty code first: the item
    // families, or the codes of its analytic level (under the parent code when it is the child
    // of the previous drop-down).
    static Maps::CodeLabels getSearchMap(int64_t index, const std::string& parentCode);
    static std::vector<CodeName> getSearchList(int64_t index, const std::string& parentAnalyticsId = "");

private:
    static void _checkIndex(const char* operation, int64_t index);
};

}  // namespace neska
