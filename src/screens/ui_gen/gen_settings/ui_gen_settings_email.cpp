/*
 * Builds the e-mail settings page, whose lower part depends on the sender kind chosen in its
 * second drop-down. Choosing another kind stores nothing: onSenderChanged remembers the choice and
 * asks for a rebuild, and buildControls uses it once. Every way of saving ends in saveAll, which
 * reads the controls and writes the location, the kind and that kind's own settings. A Google
 * sign-in is held in pendingGoogle_ until such a save succeeds or the page is built again. The
 * button handlers reach the page through weak pointers, so a click on a page that is gone does
 * nothing.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_email.h"

#include <memory>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "logic/email/email_provider.h"
#include "logic/email/google_sign_in.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings_service.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"

namespace neska {

namespace {

// Each name serves both as the key of the stored setting and as the field name of its drop-down.
constexpr const char* kEmailType = "email_setting_type";
constexpr const char* kEmailSender = "email_setting_sender";

// A stored value of another type than string gives the fallback, so the drop-downs start from a
// string in any case.
std::string emailPageText(const DynValue& v, const char* fallback) { return v.isString() ? v.asString() : fallback; }

std::string emailStoredLocation() {
    return emailPageText(SettingsService::getSettingIsolateSync(kEmailType, DynValue("shared")), "shared");
}

// With nothing usable stored the page opens on "2", the SMTP panel.
std::string emailStoredKind() {
    return emailPageText(SettingsEmail::getSettingSync(kEmailSender, DynValue("2")), "2");
}

// HTML is the default for a value that is not a bool and for a failed read alike. Catching here
// keeps the rest of the page: an exception would reach genFormGetControls and replace the whole
// form by error controls.
bool emailStoredHtml() {
    try {
        const DynValue v = Settings::get("email_is_html");
        return v.isBool() ? v.asBool() : true;
    } catch (const std::exception&) {
        return true;
    }
}

// Null when the page is gone or is of another class; the four functions below then answer an empty
// text and do nothing.
std::shared_ptr<UiGenSettingsEmail> emailPageOf(const std::weak_ptr<GenListForm>& screen) {
    return std::dynamic_pointer_cast<UiGenSettingsEmail>(screen.lock());
}

// A free coroutine and not a coroutine lambda: its parameters are kept in its own frame, while a
// lambda's captures live in the lambda object, which may be gone when the coroutine resumes. The
// local self keeps the page alive until the method has ended.
Task<std::string> emailSenderChanged(std::weak_ptr<GenListForm> screen, GenControls controls) {
    auto self = emailPageOf(screen);
    if (!self) co_return std::string();
    co_return co_await self->onSenderChanged(std::move(controls));
}

Task<std::string> emailConnect(std::weak_ptr<GenListForm> screen, GenControls controls, PageRef context) {
    auto self = emailPageOf(screen);
    if (!self) co_return std::string();
    co_return co_await self->connectGoogle(std::move(controls), std::move(context));
}

Task<std::string> emailTest(std::weak_ptr<GenListForm> screen, GenControls controls, PageRef context) {
    auto self = emailPageOf(screen);
    if (!self) co_return std::string();
    co_return co_await self->testEmail(std::move(controls), std::move(context));
}

Task<std::string> emailSave(std::weak_ptr<GenListForm> screen, GenControls controls) {
    auto self = emailPageOf(screen);
    if (!self) co_return std::string();
    co_return co_await self->saveButton(std::move(controls));
}

// With whole set, the field takes whole numbers, as for the port, though its value is still passed
// as a string. The SMTP password is not built here because it may be left empty.
GenControlPtr emailRequiredField(const char* fieldName, const char* label, const std::string& value,
                                 bool whole = false) {
    GenControlPtr c = GenControl::textField(fieldName, TS::l(label),
                                            {.initialValue = GenValue(value), .isInt = whole, .isNotEmpty = true,
                                             .isNumeric = whole});
    return c;
}

// What a forced sign-in came to, read on the worker.
struct EmailConnectAnswer {
    // When false, error holds the reason and auth stays empty; storedToken is filled in both
    // cases.
    bool ok = false;
    GoogleAuth auth;
    std::string error;
    std::string storedToken;
};

}  // namespace

UiGenSettingsEmail::UiGenSettingsEmail() : GenListForm(kFormName) { UiGenSettings::setStandardFlags(*this); }

Task<std::string> UiGenSettingsEmail::genFormGetTitle(GenRequest) { return ready(TS::l("563^Settings / Email")); }

// An exception while building is logged and shown as error controls, so the caller gets a form to
// display either way.
Task<GenControls> UiGenSettingsEmail::genFormGetControls(GenRequest) {
    try {
        return ready(buildControls());
    } catch (const std::exception& e) {
        LogService::error(std::string("SettingsEmail.genFormGetControls : ") + e.what());
        return ready(getErrorControls(e.what()));
    }
}

// Kinds "3" and "4" give the provider's name for the panel title; another kind comes back
// unchanged.
std::string UiGenSettingsEmail::providerName(const std::string& kind) {
    if (kind == "3") return EmailProvider::kMailgun;
    if (kind == "4") return EmailProvider::kMailerSend;
    return kind;
}

GenControls UiGenSettingsEmail::buildControls() {
    lastError.clear();
    // A page built anew holds no sign-in that was not saved.
    pendingGoogle_.reset();
    // A choice just made wins over the stored kind. With "2" stored and "3" picked, this build
    // shows panel 3 although "2" is still stored. senderKind_ records what is shown, for
    // onSenderChanged to compare with.
    senderKind_ = pickedKind_ ? *pickedKind_ : emailStoredKind();
    const std::string location = pickedLocation_ ? *pickedLocation_ : emailStoredLocation();
    // Used up by this build: a later one starts from the stored values again unless the user picks
    // anew.
    pickedKind_.reset();
    pickedLocation_.reset();

    const std::weak_ptr<GenListForm> screen = weak_from_this();
    GenControls c;
    c.push_back(GenControl::separator(TS::l("564^Email Settings")));
    c.push_back(Field::dropdownNameControl(location, kEmailType,
                                           {{"shared", TS::l("566^Shared settings by all devices of the company (on server)")},
                                            {"device", TS::l("567^Private settings for this device ")}},
                                           TS::l("565^Type of settings used for sending emails")));
    // The password and the Google tokens never follow the location: they stay on this device.
    c.push_back(Field::explanations(
        TS::l("3708^The location applies to the other e-mail settings: the SMTP password and the Google tokens are always "
              "kept on this device only, encrypted."),
        "email_setting_type_note"));
    GenControlPtr sender = Field::dropdownNameControl(senderKind_, kEmailSender,
                                                      {{"0", TS::l("569^Use the local email application")},
                                                       {"1", TS::l("570^Use a google account")},
                                                       {"2", TS::l("571^Use a SMTP server")},
                                                       {"3", TS::l("3171^Use a Mailgun account")},
                                                       {"4", TS::l("3709^Use a MailerSend account")}},
                                                      TS::l("568^How to send emails"));
    // Runs when the drop-down is validated, so it may be called without a change; onSenderChanged
    // filters that case out.
    sender->validate = [screen](GenControls controls, PageRef) { return emailSenderChanged(screen, std::move(controls)); };
    c.push_back(sender);
    addEmailControls(c, senderKind_);
    return c;
}

// Adds the panel of one kind; a kind outside "0" to "4" adds nothing, leaving just the two
// drop-downs. The helper lambdas copy the weak pointer into each button, since they themselves end
// with this method.
void UiGenSettingsEmail::addEmailControls(GenControls& c, const std::string& kind) {
    const std::weak_ptr<GenListForm> screen = weak_from_this();
    const auto saveButtonOf = [screen](const char* fieldName, double width) {
        return GenControl::buttonFunction(
            TS::l("3^Save"), [screen](GenControls controls, PageRef) { return emailSave(screen, std::move(controls)); },
            {.fieldName = fieldName, .widthPercentage = width});
    };
    const auto testButton = [screen](double width) {
        return GenControl::buttonFunction(
            TS::l("575^Test Email"),
            [screen](GenControls controls, PageRef context) {
                return emailTest(screen, std::move(controls), std::move(context));
            },
            {.fieldName = "email_settings_test_button", .showLoadingForValidate = true, .widthPercentage = width});
    };
    // The checkbox has a field name of its own, while its value is stored under "email_is_html",
    // as read by emailStoredHtml.
    if (kind == "0") {
        const std::string note = " " + TS::lArgs("576^(not possible on {0})", {DynValue("windows")});
        c.push_back(Field::booleanControl(emailStoredHtml(), "email_settings_email_is_html",
                                          TS::lArgs("577^Email body in HTML{0}", {DynValue(note)})));
        c.push_back(saveButtonOf("email_settings_email_save", 50));
    } else if (kind == "1") {
        // This panel has no save button of its own; its test button saves before it opens the test
        // form.
        const std::string email = SettingsEmail::getGoogleAuth().email;
        c.push_back(GenControl::text(TS::lArgs("572^Your Google account {0} is connected", {DynValue(email)}),
                                     {.fieldName = "email_settings_gmail_email"}));
        // The label holds the address within a sentence. The bare address is set as the control's
        // value, because saveAll reads it back from there when no new sign-in is pending.
        Field::stringSet(c, email, "email_settings_gmail_email");
        c.push_back(GenControl::buttonFunction(
            TS::lArgs("573^Connect Google Account {0}", {DynValue("")}),
            [screen](GenControls controls, PageRef context) {
                return emailConnect(screen, std::move(controls), std::move(context));
            },
            {.fieldName = "email_settings_gmail_button", .showLoadingForValidate = true, .widthPercentage = 60}));
        c.push_back(testButton(60));
    } else if (kind == "2") {
        const SmtpCredentials smtp = SettingsEmail::getSmtp();
        c.push_back(GenControl::separator(TS::l("578^SMTP Settings"), "email_settings_email_title"));
        c.push_back(emailRequiredField("email_settings_email_smtp_driver", "579^SMTP Driver", smtp.driver));
        c.push_back(emailRequiredField("email_settings_email_smtp_host", "580^SMTP Host", smtp.host));
        c.push_back(emailRequiredField("email_settings_email_smtp_port", "581^SMTP Port", smtp.port, true));
        c.push_back(emailRequiredField("email_settings_email_smtp_encryption", "582^Encryption", smtp.encryption));
        c.push_back(emailRequiredField("email_settings_email_smtp_user", "583^User/Email", smtp.user));
        c.push_back(GenControl::textField("email_settings_email_smtp_password", TS::l("169^Password"),
                                          {.initialValue = GenValue(smtp.password), .obscureText = true}));
        c.push_back(saveButtonOf("email_settings_email_save", 50));
    } else if (kind == "3" || kind == "4") {
        // Both providers share this panel and its field names; the title alone differs. It has no
        // fields of its own, so a save stores the location and the kind.
        c.push_back(GenControl::separator(TS::lArgs("2992^{0} Settings", {DynValue(providerName(kind))}),
                                          "email_settings_mailgun_title"));
        c.push_back(saveButtonOf("email_settings_mailgun_save", 50));
        c.push_back(testButton(30));
    }
}

Task<std::string> UiGenSettingsEmail::onSenderChanged(GenControls controls) {
    const std::string kind = Field::dropdownGet(controls, kEmailSender);
    // Without this test a mere validation would ask for a rebuild, which throws away what was
    // typed and a sign-in not yet saved.
    if (kind == senderKind_) co_return std::string();
    // The next build shows the new kind's panel and keeps what the two drop-downs show; nothing
    // is stored until a save.
    pickedKind_ = kind;
    // The location is carried over too, or the rebuild would put that drop-down back to the stored
    // value.
    pickedLocation_ = Field::dropdownGet(controls, kEmailType);
    co_return std::string(kRebuild);
}

// Returns an empty text on success, else the first error. Called by the form's own save, the save
// buttons and the test button, so a new setting added here is covered by all three.
std::string UiGenSettingsEmail::saveAll(const GenControls& controls) {
    // Whatever is not "device" is saved as "shared", the same default as in emailStoredLocation.
    const std::string location = Field::dropdownGet(controls, kEmailType) == "device" ? "device" : "shared";
    const std::string kind = Field::dropdownGet(controls, kEmailSender);
    // Read before the location changes: the account the page shows.
    const GoogleAuth stored = SettingsEmail::getGoogleAuth();
    const std::optional<GoogleAuth> pending = pendingGoogle_;
    // The location is written first because the other settings follow it. Each step runs only if
    // the one before gave no error, so a failed location never leads to a changed kind.
    std::string error = UiGenSettings::store(GenControls{}, [&]() -> std::string {
        if (std::string e = SettingsService::saveSettingIsolateSync(kEmailType, DynValue(location)); !e.empty()) return e;
        if (std::string e = SettingsEmail::saveSetting(kEmailSender, DynValue(kind)); !e.empty()) return e;
        // A pending sign-in brings its own tokens and address. Without one, the stored tokens are
        // written again with the address the page shows.
        if (kind == "1") {
            const GoogleAuth& account = pending ? *pending : stored;
            const std::string email = pending ? pending->email : Field::stringGet(controls, "email_settings_gmail_email");
            return SettingsEmail::saveGoogleAuth(account.accessToken, email, account.refreshToken);
        }
        if (kind == "2") {
            return SettingsEmail::saveSmtp(Field::stringGet(controls, "email_settings_email_smtp_driver"),
                                           Field::stringGet(controls, "email_settings_email_smtp_host"),
                                           Field::stringGet(controls, "email_settings_email_smtp_port"),
                                           Field::stringGet(controls, "email_settings_email_smtp_encryption"),
                                           Field::stringGet(controls, "email_settings_email_smtp_user"),
                                           Field::stringGet(controls, "email_settings_email_smtp_password"));
        }
        if (kind == "0")
            return Settings::save("email_is_html", DynValue(Field::booleanGet(controls, "email_settings_email_is_html")));
        // Kinds "3" and "4" end here, with the location and the kind stored.
        return std::string();
    });
    // The export starts only after a clean save, and its error counts as the save's error.
    if (error.empty()) error = UiGenSettings::startExport();
    // Kept after any error, so the user can save again without repeating the Google sign-in.
    if (error.empty()) pendingGoogle_.reset();
    return error;
}

Task<std::int64_t> UiGenSettingsEmail::genFormSave(GenRequest r) {
    co_return UiGenSettings::answer(*this, saveAll(r.controls));
}

Task<std::string> UiGenSettingsEmail::saveButton(GenControls controls) {
    [[maybe_unused]] std::shared_ptr<GenListForm> self = shared_from_this();
    const std::string error = saveAll(controls);
    // Set on success as well, where the empty text clears an earlier error.
    lastError = error;
    co_return error;
}

// Signs in on a worker and shows the result on the page without storing it; the account is written
// by the next saveAll.
Task<std::string> UiGenSettingsEmail::connectGoogle(GenControls controls, PageRef context) {
    // Members are used after the wait, so the page must stay alive until then.
    [[maybe_unused]] std::shared_ptr<GenListForm> self = shared_from_this();
    const EmailConnectAnswer answer = co_await context.background<EmailConnectAnswer>([] {
        EmailConnectAnswer a;
        // Read before the sign-in, to have the earlier token for the comparison that decides
        // whether an account is new.
        a.storedToken = SettingsEmail::getGoogleAuth().accessToken;
        Result<GoogleAuth> signedIn = GoogleSignIn::getGoogleToken(true, true);
        a.ok = signedIn.ok();
        if (a.ok) a.auth = signedIn.value();
        else a.error = signedIn.error();
        return a;
    });
    // The user may have closed the page during the sign-in; the result is then dropped and no
    // control is touched.
    if (!context.mounted()) co_return std::string();
    const std::string& token = answer.auth.accessToken;
    // A refused sign-in answers the stored account: nothing new to take.
    const bool taken = answer.ok && !token.empty() && token != GoogleSignIn::kUnauthorized && token != answer.storedToken;
    // With "A" stored, an answer of "A" is not taken and an answer of "B" is. An empty token or
    // kUnauthorized is refused even when the call itself reports success.
    if (taken) {
        pendingGoogle_ = answer.auth;
        Field::setLabel(controls, TS::lArgs("572^Your Google account {0} is connected", {DynValue(answer.auth.email)}),
                        "email_settings_gmail_email");
        Field::stringSet(controls, answer.auth.email, "email_settings_gmail_email");
        Field::setLabel(controls, TS::lArgs("573^Connect Google Account {0}", {DynValue("")}),
                        "email_settings_gmail_button");
    } else {
        // The page shows the same "Not Authorized" label for each refusal; the reason of a failed
        // call goes to the log alone.
        if (!answer.ok) LogService::info("SettingsEmail: the Google sign-in failed: " + answer.error);
        Field::setLabel(controls,
                        TS::lArgs("573^Connect Google Account {0}", {DynValue(TS::l("574^ - Not Authorized Google Account"))}),
                        "email_settings_gmail_button");
    }
    // Asks for a refresh of the existing controls and not for a rebuild: buildControls would reset
    // pendingGoogle_ and lose the sign-in just made.
    co_return std::string(kUpdateControls);
}

Task<std::string> UiGenSettingsEmail::testEmail(GenControls controls, PageRef context) {
    [[maybe_unused]] std::shared_ptr<GenListForm> self = shared_from_this();
    // Everything on the page is saved first, so the test form opens on stored settings that match
    // what the user sees. A failed save shows its error and the form stays closed.
    if (std::string error = saveAll(controls); !error.empty()) {
        lastError = error;
        co_return error;
    }
    if (!context.mounted()) co_return std::string("context not mounted");
    GenListForm::OpenFormArgs open;
    open.title = TS::l("596^Settings / Email / Test");
    co_await GenListForm::openForm(context, GenListForms::settingsEmailTest, std::move(open));
    co_return std::string();
}

}  // namespace neska
