#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "logic/email/email_sender.h"
#include "logic/services/settings/settings_email.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// How the program sends e-mail: where the e-mail settings live (shared by the company's devices
// or this device only) and the sender kind with the account it needs. The SMTP password and the
// Google tokens stay encrypted on this device whatever the location; the tokens of a new Google
// sign-in stay in this object until Save, never in a control.
class UiGenSettingsEmail : public GenListForm {
public:
    static constexpr const char* kFormName = "SettingsEmail";
    static constexpr const char* kUpdateControls = "{CMD:UPDATE_CONTROLS}";
    // The panel is built anew for the kind picked.
    static constexpr const char* kRebuild = "{CMD:REFRESH_GEN_CARDS}";

    UiGenSettingsEmail();

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;

    // The controls of the page for the stored settings (or for the kind just picked).
    GenControls buildControls();
    // "" once every setting of the page is stored (one transaction), else the store's text.
    [[nodiscard]] std::string saveAll(const GenControls& controls);

    // The panel of a kind: "0" local mail program, "1" Google, "2" SMTP, "3" and "4" the services;
    // nothing for another kind.
    void addEmailControls(GenControls& controls, const std::string& kind);

    // The control handlers: the command text or the text shown.
    Task<std::string> onSenderChanged(GenControls controls);
    Task<std::string> connectGoogle(GenControls controls, PageRef context);
    Task<std::string> testEmail(GenControls controls, PageRef context);
    Task<std::string> saveButton(GenControls controls);

    // The provider's name for a kind ("3" Mailgun, "4" MailerSend), the code itself otherwise.
    static std::string providerName(const std::string& kind);

    const std::string& senderKind() const { return senderKind_; }
    // A new sign-in waiting for Save.
    bool hasPendingGoogleAccount() const { return pendingGoogle_.has_value(); }

private:
    std::string senderKind_ = "2";
    // Set by a change of the sender drop-down for the next build only: what the drop-downs show.
    std::optional<std::string> pickedKind_;
    std::optional<std::string> pickedLocation_;
    std::optional<GoogleAuth> pendingGoogle_;
};

// One e-mail composed and sent through the configured sender: a test mail from the e-mail
// settings, or an invoice mail to edit before it goes. Its labels are plain texts.
class UiGenSettingsEmailTest : public GenListForm {
public:
    static constexpr const char* kFormName = "SettingsEmailTest";
    static constexpr const char* kUpdateControls = "{CMD:UPDATE_CONTROLS}";
    static constexpr const char* kNoAttachments = "No attachments";

    // The files the user picks (several allowed): their paths, or none when cancelled. Installed
    // by the window; without one, every pick counts as cancelled.
    using FilesPicker = std::function<Task<std::optional<std::vector<std::string>>>()>;
    static void setFilesPicker(FilesPicker picker);

    UiGenSettingsEmailTest();

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;

    // The summary of the attachments: "No attachments", or the count, " file(s): " and the names.
    static std::string attachmentsSummary(const std::vector<std::string>& paths);
    // A copy text split at ",", each part trimmed, the empty ones dropped.
    static std::vector<std::string> splitAddresses(const std::string& text);
    // The message of the fields as typed, with the attachments.
    static EmailMessage messageOf(const GenControls& controls, const std::vector<std::string>& attachments);
    // Why the message cannot go (a recipient, reply-to or copy that is no address); "" when it can.
    static std::string checkAddresses(const EmailMessage& message);

    Task<std::string> addAttachments(GenControls controls);
    Task<std::string> clearAttachments(GenControls controls);
    // One sending at a time: a second Send while one runs does nothing.
    Task<std::string> sendEmail(GenControls controls, PageRef context);

    const std::vector<std::string>& attachments() const { return attachments_; }
    const std::string& lastResult() const { return lastResult_; }
    const std::string& senderKind() const { return senderKind_; }

private:
    std::string senderKind_ = "2";
    std::vector<std::string> attachments_;
    std::string lastResult_;
    bool sending_ = false;
};

}  // namespace neska
