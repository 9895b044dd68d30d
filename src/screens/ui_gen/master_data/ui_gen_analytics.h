#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/master_data/master_data_flow.h"

namespace neska {

struct Analytics;

// The analytic codes of one plan, named by the table name: "Analytics", "¨", the entity, "¨" and
// the level ("Analytics¨A¨1"), or by the parent code a child level is opened under. The bare
// "Analytics" names no plan: it serves the card and drop-down display of a code by id, and its
// lists and forms say that no plan is named.
//
// The router makes one per operation; what the forms showed (for the delete buttons) is shared
// by every instance of the folder, so that only the Undelete button undeletes.
class UiGenAnalytics : public GenListForm {
public:
    explicit UiGenAnalytics(std::string tableName = "Analytics",
                            std::shared_ptr<MasterDataShown> shown = std::make_shared<MasterDataShown>());

    std::string recordClassName() const override { return "Analytics"; }

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    // "Analytics¨<entity>¨<level>".
    static std::string getTableName(const std::string& entity, const std::string& level);
    // (entity, level) of a plan's name: the pieces between the U+00A8 characters; both empty
    // unless the name is "Analytics" and exactly two non-empty pieces.
    static std::pair<std::string, std::string> planOfName(const std::string& tableName);
    // The plan of an operation: the parent code's entity and next level, else the name's. Both
    // empty without a plan; lastError (logged) when the parent is missing.
    std::pair<std::string, std::string> _getEntityLevel(const std::string& tableName, std::int64_t parentId);
    static GenCardPtr _getGenCard(const Analytics& code);

    // The text of a list or form that names no plan.
    std::string noPlanText() const;

    static constexpr const char* kSearch = "search";
    const std::shared_ptr<MasterDataShown>& shown() const { return shown_; }

private:
    std::shared_ptr<MasterDataShown> shown_;
};

}  // namespace neska
