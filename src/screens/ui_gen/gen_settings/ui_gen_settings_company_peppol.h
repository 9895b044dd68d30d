#pragma once

#include <cstdint>
#include <string>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"

namespace neska {

// The ids the access point gave the company at its registration, editable on request, the
// options of the status check of sent documents, and a backup file of the ids. One instance per
// open folder: the advanced options keep their editable state from one opening to the next,
// while the ids are shown read-only again at each opening from the company page.
class UiGenSettingsCompanyPeppol : public UiGenSettingsPage {
public:
    static constexpr const char* kEditUuid = "editUuid";
    static constexpr const char* kEditAdvanced = "editAdvanced";
    static constexpr const char* kBackup = "btnBackupUuid";
    // Opens the screen of the suppliers registered at the access point.
    static constexpr const char* kSuppliers = "btnPeppolSuppliers";
    static constexpr const char* kRefreshAll = "{CMD:REFRESH_ALL}";

    UiGenSettingsCompanyPeppol();

    bool uuidsReadOnly = true;
    bool advancedReadOnly = true;
    std::string bookingCompanyCode;

    Task<GenControls> genFormGetControls(GenRequest r) override;

    static std::string checkDurationDaysExplanation();
    static std::string checkStatusesExplanation();
    static std::string availableStatusesToCheck();
    static std::string _zaviviUuid(const std::string& prefix);
    // The backup text of the company's saved ids, and its proposed file name.
    static std::string backupText(const std::string& prefix);
    static std::string backupFileName(const std::string& prefix);

    static Task<std::string> _backup(std::string prefix);

protected:
    GenControls buildControls(const GenRequest& r) override;
    std::int64_t save(const GenControls& controls) override;

private:
    // The page shown by the last opening: a rebuild of it keeps the ticks.
    PageRef shown_;
};

}  // namespace neska
