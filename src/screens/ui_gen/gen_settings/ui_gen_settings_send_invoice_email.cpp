#include "screens/ui_gen/gen_settings/ui_gen_settings_send_invoice_email.h"

#include <exception>
#include <memory>
#include <utility>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/email/mailgun.h"
#include "logic/services/settings/settings.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_label.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout.h"

namespace neska {

namespace {

constexpr ArgbColor kInvoiceMailRed = 0xFFD32F2F;
constexpr const char* kEditKey = "SEND_INVOICE_EMAIL_EDIT_BEFORE_SENDING";

struct InvoiceMailLanguage {
    const char* code;
    const char* name;
    const char* subjectLabel;
    const char* bodyLabel;
};

constexpr InvoiceMailLanguage kInvoiceMailLanguages[] = {
    {"E", "2965^English", "2966^Email subject (English)", "2967^Email body (English)"},
    {"F", "2968^French", "2969^Email subject (French)", "2970^Email body (French)"},
    {"N", "2971^Dutch", "2972^Email subject (Dutch)", "2973^Email body (Dutch)"},
};

const InvoiceMailLanguage& invoiceMailLanguage(const std::string& code) {
    for (const InvoiceMailLanguage& l : kInvoiceMailLanguages)
        if (code == l.code) return l;
    return kInvoiceMailLanguages[0];
}

std::shared_ptr<UiGenSettingsSendInvoiceEmail> invoiceMailOf(const std::weak_ptr<GenListForm>& screen) {
    return std::dynamic_pointer_cast<UiGenSettingsSendInvoiceEmail>(screen.lock());
}

Task<std::string> invoiceMailPicked(std::weak_ptr<GenListForm> screen, GenControls controls) {
    auto self = invoiceMailOf(screen);
    if (!self) co_return std::string();
    co_return co_await self->onFieldPicked(std::move(controls));
}

Task<std::string> invoiceMailSave(std::weak_ptr<GenListForm> screen, GenControls controls, PageRef context) {
    auto self = invoiceMailOf(screen);
    if (!self) co_return std::string();
    co_return co_await self->saveButton(std::move(controls), std::move(context));
}

// The Mailgun domain, or why it is not known, read on a worker.
struct InvoiceMailDomain {
    std::string domain;
    std::string error;
};

InvoiceMailDomain invoiceMailDomain() {
    InvoiceMailDomain d;
    Result<MailgunCredentials> account = Mailgun::loadCredentials();
    if (!account.ok()) {
        d.error = account.error();
        return d;
    }
    const std::string& url = account.value().url;
    const std::size_t slash = url.rfind('/');
    if (slash != std::string::npos) d.domain = url.substr(slash + 1);
    return d;
}

}  // namespace

UiGenSettingsSendInvoiceEmail::UiGenSettingsSendInvoiceEmail() : GenListForm(kFormName) {
    UiGenSettings::setStandardFlags(*this);
}

Task<std::string> UiGenSettingsSendInvoiceEmail::genFormGetTitle(GenRequest) {
    return ready(TS::l("2955^Settings / Send invoice by email"));
}

const std::vector<std::string>& UiGenSettingsSendInvoiceEmail::textKeys() {
    static const std::vector<std::string> keys = {
        "SEND_INVOICE_EMAIL_REPLY_TO", "SEND_INVOICE_EMAIL_MAILGUN_PREFIX", "SEND_INVOICE_EMAIL_CC",
        "SEND_INVOICE_EMAIL_BCC",      "SEND_INVOICE_EMAIL_SUBJECT_E",      "SEND_INVOICE_EMAIL_SUBJECT_F",
        "SEND_INVOICE_EMAIL_SUBJECT_N", "SEND_INVOICE_EMAIL_BODY_E",        "SEND_INVOICE_EMAIL_BODY_F",
        "SEND_INVOICE_EMAIL_BODY_N"};
    return keys;
}

std::string UiGenSettingsSendInvoiceEmail::_getSettingsString(const std::string& key) {
    try {
        const DynValue v = Settings::get(key);
        return v.isString() ? v.asString() : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<std::string> UiGenSettingsSendInvoiceEmail::languageOrder(const std::string& language) {
    if (!language.empty() && language[0] == 'F') return {"F", "N", "E"};
    if (!language.empty() && language[0] == 'N') return {"N", "F", "E"};
    return {"E", "N", "F"};
}

void UiGenSettingsSendInvoiceEmail::_addLanguageFields(GenControls& c) {
    for (const std::string& code : languageOrder(SessionService::language())) {
        const InvoiceMailLanguage& l = invoiceMailLanguage(code);
        c.push_back(Field::textTitle(TS::l(l.name), {.fieldName = std::string("language_") + l.code}));
        const std::string subjectKey = std::string("SEND_INVOICE_EMAIL_SUBJECT_") + l.code;
        const std::string bodyKey = std::string("SEND_INVOICE_EMAIL_BODY_") + l.code;
        c.push_back(Field::stringControl(subjectKey, TS::l(l.subjectLabel), 4000, _getSettingsString(subjectKey)));
        GenControlPtr body = Field::stringControl(bodyKey, TS::l(l.bodyLabel), 4000, _getSettingsString(bodyKey));
        body->isMultiline = true;
        body->maxLines = 8;
        c.push_back(body);
    }
}

Task<GenControls> UiGenSettingsSendInvoiceEmail::genFormGetControls(GenRequest r) {
    [[maybe_unused]] std::shared_ptr<GenListForm> self = shared_from_this();
    lastError.clear();
    // The list of services is read from the server once a login, on a worker, then kept.
    const InvoiceMailDomain mailgun = co_await r.context.background<InvoiceMailDomain>(invoiceMailDomain);
    co_return buildControls(mailgun.domain, mailgun.error);
}

GenControls UiGenSettingsSendInvoiceEmail::buildControls(const std::string& domain, const std::string& mailgunError) {
    const std::weak_ptr<GenListForm> screen = weak_from_this();
    GenControls c;
    if (!mailgunError.empty())
        c.push_back(GenControl::text(TS::lArgs("3170^Error retrieving Mailgun credentials: {0}", {DynValue(mailgunError)}),
                                     {.fieldName = "mailgun_error",
                                      .textStyle = TextStyle{.color = kInvoiceMailRed, .fontSize = 14}}));
    c.push_back(GenControl::stick());
    GenControlPtr replyTo = Field::stringControl("SEND_INVOICE_EMAIL_REPLY_TO", TS::l("2958^Reply-to email address"), 120,
                                                 _getSettingsString("SEND_INVOICE_EMAIL_REPLY_TO"), 60);
    replyTo->isEmail = true;
    c.push_back(replyTo);
    c.push_back(Field::stringControl("SEND_INVOICE_EMAIL_CC", TS::l("2959^CC"), 4000,
                                     _getSettingsString("SEND_INVOICE_EMAIL_CC"), 60));
    c.push_back(Field::stringControl("SEND_INVOICE_EMAIL_BCC", TS::l("2960^BCC"), 4000,
                                     _getSettingsString("SEND_INVOICE_EMAIL_BCC"), 60));
    c.push_back(GenControl::stick());
    c.push_back(Field::stringControl("SEND_INVOICE_EMAIL_MAILGUN_PREFIX",
                                     TS::lArgs("2961^Sender prefix (_____)@{0}", {DynValue(domain)}), 64,
                                     _getSettingsString("SEND_INVOICE_EMAIL_MAILGUN_PREFIX"), 60));
    c.push_back(Field::booleanControl(_getSettingsString(kEditKey) == "true", kEditKey,
                                      TS::l("2962^Edit email before sending"), 60));
    c.push_back(GenControl::separator(TS::l("2963^Text")));
    GenControlPtr pick = Field::lookupControl("lookupField", 0, TS::l("680^Pickup a field"),
                                              GenListForms::settingsLabelFields, 60);
    pick->validate = [screen](GenControls controls, PageRef) { return invoiceMailPicked(screen, std::move(controls)); };
    c.push_back(pick);
    c.push_back(GenControl::text("", {.fieldName = "textPaste",
                                      .textStyle = TextStyle{.color = kInvoiceMailRed, .fontSize = 14}}));
    _addLanguageFields(c);
    c.push_back(GenControl::buttonFunction(
        TS::l("3^Save"),
        [screen](GenControls controls, PageRef context) {
            return invoiceMailSave(screen, std::move(controls), std::move(context));
        },
        {.fieldName = "save_settings", .icon = GenIcon{"save", std::nullopt}, .widthPercentage = 40}));
    return c;
}

std::string UiGenSettingsSendInvoiceEmail::saveAll(const GenControls& controls) {
    lastError.clear();
    // Subjects and bodies after the four addresses, the switch between, as other devices do.
    std::string error = UiGenSettings::store(GenControls{}, [&controls]() -> std::string {
        const std::vector<std::string>& keys = textKeys();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i == 4) {
                const bool edit = Field::booleanGet(controls, kEditKey);
                if (std::string e = Settings::save(kEditKey, DynValue(edit ? "true" : "false")); !e.empty()) return e;
            }
            const std::string value = StringTools::trim(Field::stringGet(controls, keys[i]));
            if (std::string e = Settings::save(keys[i], DynValue(value)); !e.empty()) return e;
        }
        return std::string();
    });
    if (error.empty()) error = UiGenSettings::startExport();
    return error;
}

Task<std::int64_t> UiGenSettingsSendInvoiceEmail::genFormSave(GenRequest r) {
    co_return UiGenSettings::answer(*this, saveAll(r.controls));
}

Task<std::string> UiGenSettingsSendInvoiceEmail::saveButton(GenControls controls, PageRef context) {
    [[maybe_unused]] std::shared_ptr<GenListForm> self = shared_from_this();
    const std::string error = saveAll(controls);
    lastError = error;
    if (!error.empty()) co_return error;
    if (context.mounted()) context.close(PageResult{});
    co_return std::string();
}

Task<std::string> UiGenSettingsSendInvoiceEmail::onFieldPicked(GenControls controls) {
    [[maybe_unused]] std::shared_ptr<GenListForm> self = shared_from_this();
    const std::int64_t id = Field::lookupGet(controls, "lookupField");
    std::string code;
    if (id != 0) {
        GenRequest r;
        r.objectId = id;
        code = co_await UiGenSettingsLabelFields().genGetDropdownDisplay(r);
    }
    const std::string text = "{{" + code + "}}";
    UiGenSettingsLayout::writeClipboard(text);
    Field::setLabel(controls,
                    id == 0 ? std::string()
                            : TS::lArgs("2964^You can paste the text '{0}' in the Body of the email", {DynValue(text)}),
                    "textPaste");
    co_return std::string(kUpdateControls);
}

}  // namespace neska
