#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logic/email/email_sender.h"
#include "model/om_api/zavivi_supplier.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"

namespace neska {

// Registers the main company or one booking company as a sender at the Peppol access point,
// once the user typed back a code mailed to the signed-in account's address.
//
// The checks, the mail, the registration and the unregistration ask the server or the access
// point from background jobs; one button of the page runs at a time. A code is mailed once per
// opening of the page (a rebuild of the same page keeps its codes), holds 15 minutes, and five
// wrong codes, counted across resends, drop every code sent. Codes are never logged.
class UiGenSettingsCompanyRegisterPeppol : public UiGenSettingsPage {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr const char* kCode = "code";
    static constexpr const char* kConfirm = "btnConfirm";
    static constexpr const char* kResend = "btnResend";
    static constexpr const char* kSwitchToProduction = "switchToProduction";
    static constexpr const char* kWrongCode = "The confirmation code is not correct.";
    static constexpr const char* kTooManyWrong =
        "Too many wrong codes: the codes sent are no longer valid. Press \"Resend code\" for a new one.";
    static constexpr const char* kRunning = "Another action of this page is still running.";
    static constexpr const char* kCloseForm = "{CMD:CLOSE_FORM}";
    static constexpr int kMaxWrongCodes = 5;
    static constexpr std::chrono::minutes kCodeValidity{15};

    UiGenSettingsCompanyRegisterPeppol();

    // The booking company to register ("" = the main company).
    std::string parentTableName;
    // The time the codes are measured by; tests move it.
    std::function<Clock::time_point()> now = [] { return Clock::now(); };

    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;

    // A whole number from 100000 to 999999, from the system's cryptographic source.
    static std::int64_t getRandomSixDigits();
    // Mails one code through the mail service; "" or the sending's error text.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string _sendConfirmationCode(const std::string& email, std::int64_t code);
    // The mail of one code, from an address at the sending domain.
    static EmailMessage confirmationMail(const std::string& domain, const std::string& email, std::int64_t code);

    // Whether the code is one of this opening's codes still valid.
    bool isCodeValid(std::int64_t code) const;
    // Whether the number has the form of a code (six digits); says nothing of the codes sent.
    static bool isCodeForm(std::int64_t code);

    // What one opening of the page holds until it is closed or opened again.
    struct SentCode {
        std::int64_t code = 0;
        Clock::time_point sentAt;
    };
    struct Opening {
        PageRef page;
        std::string prefix;
        std::string subForm;
        ZaviviSupplier supplier;
        std::string email;
        std::string currentEnvironment;
        std::string targetEnvironment;
        std::string explanation;
        std::string failure;  // a failed check: shown instead of the form
        std::vector<SentCode> sentCodes;
        int wrongCodes = 0;
        // One button at a time. The page's own guard is the window's: its click holds it while
        // the button's handler runs.
        ActionGate actions;
    };

    static Task<std::string> _resend(std::shared_ptr<UiGenSettingsCompanyRegisterPeppol> self, GenControls controls,
                                     PageRef context);
    static Task<std::string> _confirm(std::shared_ptr<UiGenSettingsCompanyRegisterPeppol> self, GenControls controls,
                                      PageRef context);
    // Unregisters in the current environment first when the target differs and the supplier has
    // an id there; "" or the text to show.
    static Task<std::string> _registerToPeppol(ZaviviSupplier supplier, std::string currentEnvironment,
                                               std::string targetEnvironment, std::string prefix, PageRef context);
    static Task<std::string> _unregisterFromPeppol(ZaviviSupplier supplier, std::string environment,
                                                   std::string prefix, PageRef context);

protected:
    GenControls buildControls(const GenRequest& r) override;

private:
    static Task<GenControls> open(std::shared_ptr<UiGenSettingsCompanyRegisterPeppol> self, GenRequest r);
    // Draws a code, keeps it and mails it; "" or the sending's error text.
    static Task<std::string> sendNewCode(std::shared_ptr<UiGenSettingsCompanyRegisterPeppol> self,
                                         std::shared_ptr<Opening> opening, PageRef context);
    GenControls controlsOf(const Opening& opening);

    std::shared_ptr<Opening> opening_;
};

}  // namespace neska
