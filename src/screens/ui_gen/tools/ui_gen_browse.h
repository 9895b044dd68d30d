#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/result.h"
#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

struct DicField;
class NeskaSheet;
class SqlFilterMap;

// The table browser: the stored records of one of the browsable tables as a sheet, one page at a
// time, read through the tables' local data access; it changes nothing. Count and page are read
// as one background job; a check answered after a later one started is dropped, so the sheet
// always shows the latest choice. Secrets (passwords, secret settings) never reach a cell.
class UiGenBrowse : public GenListForm {
public:
    UiGenBrowse();

    // What the form remembers until the next login.
    struct State {
        std::string profile = "api";
        bool emptyColumns = false;
        bool deleted = false;
        std::int64_t pageSize = 100;
        std::string selectedTable;
        // The number of the latest check; an answer of an earlier one is dropped.
        std::uint64_t generation = 0;
    };

    // The most rows one page holds, whatever page size is typed (0 included): never a whole table.
    static constexpr std::int64_t kMaxPageSize = 1000;

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // The browsable tables in the dictionary's order, each with its server code.
    static std::vector<std::pair<std::string, std::string>> tables();
    // The matching records of a table (0 for a table that is not browsable).
    static Result<std::int64_t> countFilter(const SqlFilterMap& filters, const std::string& table);
    // One page as a sheet; an empty sheet for a table that is not browsable. The page size is
    // taken between 1 and kMaxPageSize.
    static Result<std::shared_ptr<NeskaSheet>> getData(std::int64_t pageSize, const SqlFilterMap& filters,
                                                       bool emptyColumns, std::int64_t offset,
                                                       const std::string& profile, const std::string& table);
    static std::vector<std::string> titles(const std::vector<const DicField*>& fields, const std::string& profile);
    // The rows the sheet shows at once for a window of that height.
    static int computeMaxLines(double windowHeight, double rowHeight);
    // The page size actually read.
    static std::int64_t boundedPageSize(std::int64_t pageSize);

    // The main window's height, given by the window side; 900 without it.
    static void setWindowHeightHook(std::function<double()> hook);

    // The check of the form: count, page, sheet; "{CMD:UPDATE_CONTROLS}" (the form shows them again), "" when dropped, or the error.
    static Task<std::string> check(std::shared_ptr<State> state, GenControls controls, PageRef context);
    // The next button.
    static Task<std::string> next(std::shared_ptr<State> state, GenControls controls, PageRef context);

    State& state() { return *state_; }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace neska
