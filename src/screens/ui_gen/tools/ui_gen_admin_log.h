#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/om_api/admin_log.h"
#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// The administration log of this installation: its notable lines, newest first, with the log
// levels of the session in its header, a "Seen" marker and a "Delete all" that asks first.
class UiGenAdminLog : public GenListForm {
public:
    UiGenAdminLog();

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenControls> genListFirstControls(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // The form of one line, for both log screens.
    static GenControls getFormControls(const AdminLog& log);
    static GenCardPtr _getGenCard(const AdminLog& log);
    // The level's icon in its colour.
    static GenIcon levelIcon(std::int64_t level);
    // The source's label in lower case between parentheses after three blanks; "" for none.
    static std::string sourcePart(const std::string& source);

    // The header's "Delete all": asks, then deletes every local line.
    static Task<std::string> deleteAll(GenControls controls, PageRef context);

    // The highest id when the header was built, for "Seen".
    std::shared_ptr<std::int64_t> lastIdAtHeader = std::make_shared<std::int64_t>(0);
};

// The server's log for this company, fetched for a period on request (a background job) and
// kept until the next login.
class UiGenAdminLogApi : public GenListForm {
public:
    UiGenAdminLogApi();

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenControls> genListFirstControls(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<GenControls> genPreviewGetControls(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;

    static GenCardPtr getCard(const AdminLog& log);
    // The first ten lines of a longer message.
    static std::string _getFirstLine(const std::string& message);
    // "Fetch from server".
    static Task<std::string> fetch(std::shared_ptr<std::vector<AdminLog>> fetched, GenControls controls,
                                   PageRef context);

    std::shared_ptr<std::vector<AdminLog>> fetchedLogs = std::make_shared<std::vector<AdminLog>>();

private:
    const AdminLog* find(std::int64_t sqlId) const;
};

}  // namespace neska
