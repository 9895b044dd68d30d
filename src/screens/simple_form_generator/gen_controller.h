#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// What the generic pages ask of the screens, by table name. The pages hold one and never reach a
// screen themselves.
class GenController {
public:
    virtual ~GenController() = default;

    virtual Task<std::string> genListGetTitle(std::string tableName, GenRequest r) = 0;
    virtual Task<GenControls> genListFirstControls(std::string tableName, GenRequest r) = 0;
    // The screen is always asked for 20 cards from r.offset, whatever r.count says.
    virtual Task<GenCards> genListGetCards(std::string tableName, GenRequest r) = 0;
    virtual Task<GenCardPtr> genListGetCard(std::string tableName, GenRequest r) = 0;
    virtual Task<std::string> genListNavigateBack(std::string tableName, GenRequest r) = 0;
    virtual Task<std::string> genFormGetTitle(std::string tableName, GenRequest r) = 0;
    virtual Task<GenControls> genFormGetControls(std::string tableName, GenRequest r) = 0;
    virtual Task<std::int64_t> genFormSave(std::string tableName, GenRequest r) = 0;
    virtual Task<std::int64_t> genFormDelete(std::string tableName, GenRequest r) = 0;
    virtual Task<std::string> genFormNavigateBack(std::string tableName, GenRequest r) = 0;
    virtual Task<GenControls> genPreviewGetControls(std::string tableName, GenRequest r) = 0;
    virtual Task<std::string> genGetDropdownDisplay(std::string tableName, GenRequest r) = 0;
    virtual Task<std::string> genGetSearchCode(std::string tableName, GenRequest r) = 0;
    virtual GenProperty genGetProperty(const std::string& tableName) = 0;
    // The store tables whose change announcements refresh the screen's list. Base: the name
    // itself.
    virtual std::vector<std::string> genListTables(const std::string& tableName) { return {tableName}; }
    virtual std::string genLastError(const std::string& tableName) = 0;
};

// The translation service handed to the generic pages; every text goes through TS::l.
class TranslationService {
public:
    virtual ~TranslationService() = default;
};

class TranslationServiceImpl : public TranslationService {};

}  // namespace neska
