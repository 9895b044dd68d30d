#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/doc.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "store/dao_client/doc_list_ldao.h"

namespace neska {

class DocCardPage;

// The documents one batch action concerns, each with a tick, and the button that runs the
// action on the ticked ones. The tick lives on the document (local only), so it outlasts the
// screen and is shared by every action that lists the document. The action, the filter and the
// select-all flag stay with the registered instance from one opening to the next.
class UiGenDocSelect : public GenListForm {
public:
    explicit UiGenDocSelect(std::string tableName = "DocSelect",
                            std::optional<DocSelectAction> selectAction = std::nullopt);

    std::optional<DocSelectAction> selectAction;
    bool selectAll = false;
    DocSelectFilter filter;

    static constexpr const char* kSelectAll = "selectAll";
    static constexpr const char* kShowSelectedOnly = "showSelectedOnly";
    static constexpr const char* kBtnAction = "btnAction";
    // The tick icon of a card: this followed by the document's local id.
    static constexpr const char* kSelectPrefix = "select";
    static constexpr const char* kSendCheckPeppol = "process.SendCheckPeppol";
    static constexpr ArgbColor kTickedGreen = 0xFF388E3C;
    static constexpr ArgbColor kUntickedBlack = 0xFF000000;
    static constexpr int kSelectColumnWidth = 35;

    // What the dashboard does before it opens the list for that action.
    void prepareFromDashboard(DocSelectAction action);

    static std::string actionTitle(std::optional<DocSelectAction> action);
    static std::string actionLabel(std::optional<DocSelectAction> action);
    // The action's documents under the filter, newest first for the Peppol lists; a page of
    // count (0: all the rest) from offset, paged in the store where the list allows it.
    static Result<std::vector<Doc>> readDocs(std::optional<DocSelectAction> action, const DocSelectFilter& filter,
                                             std::int64_t count = 0, std::int64_t offset = 0);
    static GenIcon tickIcon(bool selected);

    std::vector<std::string> listTables() const override;
    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenControls> genListFirstControls(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<GenControls> genPreviewGetControls(GenRequest r) override;

    // The handlers; each answers a command text or a message. While one of the action button
    // and select all runs, the other (or a second press) is ignored and answers "".
    static Task<std::string> showSelectedOnlyChanged(std::shared_ptr<UiGenDocSelect> self, GenControls controls);
    static Task<std::string> selectAllChanged(std::shared_ptr<UiGenDocSelect> self, GenControls controls,
                                              PageRef context);
    static Task<std::string> actionPressed(std::shared_ptr<UiGenDocSelect> self, PageRef context);
    static Task<std::string> actionPeppol(std::shared_ptr<UiGenDocSelect> self, PageRef context);
    // The tick of one card: the shown state turned over and written alone.
    static Task<std::string> tickPressed(std::shared_ptr<GenControl> icon, std::int64_t docId);

private:
    GenCardPtr card(const Doc& doc, DocCardPage& page) const;
    // Marks a handler running; false when one already is.
    class Busy;
    std::shared_ptr<bool> busy_ = std::make_shared<bool>(false);
};

}  // namespace neska
