#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_controller.h"

namespace neska {

// The controller of the generic pages: hands every operation to UiGen. No exception passes it:
// what a screen or a hook throws is logged once and answered in the operation's failure form (an
// error card, error controls, 0 with the text as last error, the text for a navigate-back, the
// table name for a title).
class GenControllerImpl : public GenController {
public:
    Task<std::string> genListGetTitle(std::string tableName, GenRequest r) override;
    Task<GenControls> genListFirstControls(std::string tableName, GenRequest r) override;
    Task<GenCards> genListGetCards(std::string tableName, GenRequest r) override;
    Task<GenCardPtr> genListGetCard(std::string tableName, GenRequest r) override;
    Task<std::string> genListNavigateBack(std::string tableName, GenRequest r) override;
    Task<std::string> genFormGetTitle(std::string tableName, GenRequest r) override;
    Task<GenControls> genFormGetControls(std::string tableName, GenRequest r) override;
    Task<std::int64_t> genFormSave(std::string tableName, GenRequest r) override;
    Task<std::int64_t> genFormDelete(std::string tableName, GenRequest r) override;
    Task<std::string> genFormNavigateBack(std::string tableName, GenRequest r) override;
    Task<GenControls> genPreviewGetControls(std::string tableName, GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(std::string tableName, GenRequest r) override;
    Task<std::string> genGetSearchCode(std::string tableName, GenRequest r) override;
    GenProperty genGetProperty(const std::string& tableName) override;
    std::vector<std::string> genListTables(const std::string& tableName) override;
    std::string genLastError(const std::string& tableName) override;
};

}  // namespace neska
