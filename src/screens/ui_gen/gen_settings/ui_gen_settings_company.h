#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/tools/date_time.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"

namespace neska {

struct AdminCompany;

// The company's own data: languages, name, address, contact, bank, VAT, the booking company shown
// and its registration as a sender on the Peppol network. One instance per open folder, so that
// the booking company chosen stays from one opening to the next.
//
// Whatever asks the server or the access point runs as a background job of the page, and only one
// of the page's buttons runs at a time.
class UiGenSettingsCompany : public UiGenSettingsPage {
public:
    static constexpr const char* kBookingCompany = "bookingCompany";
    static constexpr const char* kManageMulti = "manageMultiCompany";
    static constexpr const char* kSwitchToProduction = "switchToProduction";
    static constexpr const char* kRegisterUpdate = "registerUpdate";
    static constexpr const char* kCheckStatus = "checkStatus";
    static constexpr const char* kUnregister = "unregister";
    static constexpr const char* kAdvanced = "advanced";
    static constexpr const char* kRunning = "Another action of this page is still running.";
    static constexpr const char* kRefreshAll = "{CMD:REFRESH_ALL}";

    UiGenSettingsCompany();

    std::string bookingCompanyCode;
    std::optional<DateTime> oldPeppolStartDate;

    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;

    // Fills the main company's settings from the account's company record on the server, only
    // while the company name is empty; the server is asked by a background job of the page.
    Task<void> fillCompanySettingsIfEmpty(PageRef context);
    // The settings written from the account's company record, in their order; "" or the failure.
    [[nodiscard]] static std::string applyCompanyRecord(const AdminCompany& company);

    // Recomputes the Peppol status of the documents between the two start dates, then writes the
    // company settings into the DBF files of a bridged folder. Runs after the save's commit; a
    // failure is logged and shown as a red notice.
    static Task<void> updateAfterSaveSettings(PageRef context, std::optional<DateTime> oldDate,
                                              std::optional<DateTime> newDate);

    static std::string zaviviUuid(const std::string& prefix);
    static std::string multiCompanyExplanation();
    static std::string _labelRegisterUpdate(const std::string& prefix);
    // The main company's Peppol start date as stored (none when it is not a date).
    static std::optional<DateTime> peppolStartDate();

    static std::string _street(const std::string& address);
    static std::string _number(const std::string& address);
    static std::string _zip(const std::string& address);
    static std::string _city(const std::string& address);

    // The company (its booking-company code, or the main company's name) that shares this
    // company's supplier id, "" when none does.
    static std::string sharingCompany(const std::string& prefix);

    // The button handlers; each answers a message or a command text.
    static Task<std::string> _registerUpdate(std::shared_ptr<UiGenSettingsCompany> self, GenControls controls,
                                             PageRef context);
    static Task<std::string> _getStatus(std::shared_ptr<UiGenSettingsCompany> self, GenControls controls,
                                        PageRef context);
    static Task<std::string> _unregister(std::shared_ptr<UiGenSettingsCompany> self, GenControls controls,
                                         PageRef context);
    static Task<std::string> _switchToProduction(std::shared_ptr<UiGenSettingsCompany> self, GenControls controls,
                                                 PageRef context);
    static Task<std::string> _advanced(std::shared_ptr<UiGenSettingsCompany> self, GenControls controls,
                                       PageRef context);
    static Task<std::string> _manageMulti(std::shared_ptr<UiGenSettingsCompany> self, PageRef context);

protected:
    GenControls buildControls(const GenRequest& r) override;

private:
    // Held while a button's handler runs; none while another one does.
    std::optional<std::shared_ptr<void>> beginAction();
    // Saves the controls as the handlers do first; "" or the text to answer (kept in lastError).
    // When the settings were committed but the export did not start, the after-save step is
    // started here, since the handler stops.
    std::string saveControls(const GenControls& controls, const PageRef& context);
    struct SaveOutcome {
        bool stored = false;  // the settings' transaction committed
        std::string error;    // "" or the failure (of the store, or of the export's start)
    };
    // The save without its after-save step.
    SaveOutcome saveOnly(const GenControls& controls);
    void startAfterSave(PageRef context);
    GenControlPtr button(const std::string& label, const std::string& fieldName,
                         Task<std::string> (*handler)(std::shared_ptr<UiGenSettingsCompany>, GenControls, PageRef));

    std::shared_ptr<bool> running_ = std::make_shared<bool>(false);
};

}  // namespace neska
