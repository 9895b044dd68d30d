#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// The kinds of built list that plug-ins may amend.
enum class UiType { list, form, preview, menu };

// Routes each page operation, by table name, to the screen that answers for it: an analytics name
// to a new analytic-code screen of that name (the single card and the drop-down display of the
// bare "Analytics" to the registered one), a name in upper case (with a
// letter) to the lookup-code screen registered as "LookupCode" with the lookup table's id as parent
// id, any other to the registered (or default) screen. A screen the user may not open
// (MenuRights) is answered as the access-denied form first. Window thread only; keeps nothing between
// waits but the analytics or default screen of a name's latest save or delete, for genLastError.
class UiGen {
public:
    static inline const std::string analytics = "Analytics";

    static Task<std::string> genListGetTitle(std::string tableName, GenRequest r);
    static Task<GenControls> genListFirstControls(std::string tableName, GenRequest r);
    static Task<GenCards> genListGetCards(std::string tableName, GenRequest r);
    static Task<GenCardPtr> genListGetCard(std::string tableName, GenRequest r);
    static Task<std::string> genListNavigateBack(std::string tableName, GenRequest r);
    static Task<std::string> genFormGetTitle(std::string tableName, GenRequest r);
    static Task<GenControls> genFormGetControls(std::string tableName, GenRequest r);
    static Task<std::int64_t> genFormSave(std::string tableName, GenRequest r);
    static Task<std::int64_t> genFormDelete(std::string tableName, GenRequest r);
    static Task<std::string> genFormNavigateBack(std::string tableName, GenRequest r);
    static Task<GenControls> genPreviewGetControls(std::string tableName, GenRequest r);
    static Task<std::string> genGetDropdownDisplay(std::string tableName, GenRequest r);
    static Task<std::string> genGetSearchCode(std::string tableName, GenRequest r);
    static GenProperty genGetProperty(const std::string& tableName);
    // The tables the screen's list shows (its listTables); none for a screen the user may not open.
    static std::vector<std::string> genListTables(const std::string& tableName);
    static std::string genLastError(const std::string& tableName);
    // Sets the last error that genLastError(tableName) answers next (the controller's failure form
    // of a save or delete that threw).
    static void setLastError(const std::string& tableName, const std::string& text);

    // The routing rules' tests. An analytics name is "Analytics" alone, or "Analytics", U+00A8 and
    // a plan (see UiGenAnalytics).
    static bool isAnalyticsName(const std::string& tableName);
    // An analytics name other than the bare "Analytics".
    static bool isAnalyticsPlanName(const std::string& tableName);
    // At least one letter, and equal to its upper-case form.
    static bool isLookupTableName(const std::string& tableName);

    // Makes the analytic-code screen of a name; the default makes a plain screen of that name.
    using AnalyticsFactory = std::function<std::shared_ptr<GenListForm>(const std::string& tableName)>;
    static void setAnalyticsFactory(AnalyticsFactory factory);
    // Lets plug-ins amend a built list; the default hands it back unchanged.
    using AfterBuildHook = std::function<Task<GenControls>(std::string tableName, UiType type, GenControls controls)>;
    static void setAfterBuildHook(AfterBuildHook hook);
};

}  // namespace neska
