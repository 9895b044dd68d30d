/*
 * Builds an editable e-mail page, prefilled from the caller's arguments or else from the stored
 * sender settings, and sends what the user typed. The text fields live in the controls, while the
 * attachment list, the last result and the busy flag live in the page object and are shared by the
 * button handlers. A press goes through a free coroutine that first checks the page still exists,
 * then calls the matching method. Sending turns fields and attachments into a message, checks its
 * addresses, runs the sender in the background and writes the outcome to a label.
 */
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <utility>

#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/email/mailgun.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_email.h"

namespace neska {

namespace {

// A function-local static is built on first use, so a picker can be installed even while other
// static objects are still being initialised.
std::mutex& mailEditorPickerMutex() {
    static std::mutex m;
    return m;
}

// Shared by every page of this kind; read or replace it only while holding
// mailEditorPickerMutex().
UiGenSettingsEmailTest::FilesPicker& mailEditorPicker() {
    static UiGenSettingsEmailTest::FilesPicker picker;
    return picker;
}

// A missing key and a value that is not a string both give "", so callers cannot tell them apart
// from an empty argument.
std::string mailEditorArg(const GenArgs& args, const char* key) {
    const auto it = args.find(key);
    return it != args.end() && it->second.isString() ? it->second.asString() : std::string();
}

// The attachments argument: a JSON list of paths (as the document preview hands it), or one path.
std::vector<std::string> mailEditorPaths(const GenArgs& args) {
    std::vector<std::string> out;
    const std::string text = mailEditorArg(args, "attachments");
    // Blank text means no attachments, and this test also guarantees that front() below has a
    // character to read.
    if (StringTools::trim(text).empty()) return out;
    if (text.front() != '[') return {text};
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an array
    // and so ends as an empty list. For example ["/a/x.pdf", "", 3] yields the single path
    // /a/x.pdf.
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) return out;
    for (const auto& entry : list)
        if (entry.is_string() && !entry.get<std::string>().empty()) out.push_back(entry.get<std::string>());
    return out;
}

// Null when the page is gone or is of another class. The shared pointer returned keeps the page
// alive for as long as the caller holds it.
std::shared_ptr<UiGenSettingsEmailTest> mailEditorOf(const std::weak_ptr<GenListForm>& screen) {
    return std::dynamic_pointer_cast<UiGenSettingsEmailTest>(screen.lock());
}

// The button lambdas call this coroutine instead of being coroutines themselves: its parameters
// are copied into its own frame, whereas a lambda's captures would be lost if the button were
// destroyed during a suspension.
Task<std::string> mailEditorAdd(std::weak_ptr<GenListForm> screen, GenControls controls) {
    auto self = mailEditorOf(screen);
    if (!self) co_return std::string();
    co_return co_await self->addAttachments(std::move(controls));
}

Task<std::string> mailEditorClear(std::weak_ptr<GenListForm> screen, GenControls controls) {
    auto self = mailEditorOf(screen);
    if (!self) co_return std::string();
    co_return co_await self->clearAttachments(std::move(controls));
}

Task<std::string> mailEditorSend(std::weak_ptr<GenListForm> screen, GenControls controls, PageRef context) {
    auto self = mailEditorOf(screen);
    if (!self) co_return std::string();
    co_return co_await self->sendEmail(std::move(controls), std::move(context));
}

// The sender the settings give: the address, and whether it is fixed.
struct MailEditorSender {
    std::string from;
    bool readOnly = false;
};

// Releases the Send of the page whatever becomes of the flow.
class MailEditorSending {
public:
    // The flag belongs to the page and is held by reference, so the page must outlive this object.
    // The destructor clears it on a normal return, on an exception and when a suspended coroutine
    // is destroyed.
    explicit MailEditorSending(bool& flag) : flag_(flag) { flag_ = true; }
    ~MailEditorSending() { flag_ = false; }
    // A copy would clear the flag at its own end, while the first sending is still running.
    MailEditorSending(const MailEditorSending&) = delete;
    MailEditorSending& operator=(const MailEditorSending&) = delete;

private:
    bool& flag_;
};

}  // namespace

void UiGenSettingsEmailTest::setFilesPicker(FilesPicker picker) {
    const std::lock_guard<std::mutex> lock(mailEditorPickerMutex());
    mailEditorPicker() = std::move(picker);
}

UiGenSettingsEmailTest::UiGenSettingsEmailTest() : GenListForm(kFormName) { UiGenSettings::setStandardFlags(*this); }

Task<std::string> UiGenSettingsEmailTest::genFormGetTitle(GenRequest) {
    return ready(TS::l("596^Settings / Email / Test"));
}

// Shows only what follows the last slash: /a/x.pdf and /b/y.png give "2 file(s): x.pdf, y.png". A
// path without a slash is shown whole.
std::string UiGenSettingsEmailTest::attachmentsSummary(const std::vector<std::string>& paths) {
    if (paths.empty()) return kNoAttachments;
    std::vector<std::string> names;
    for (const std::string& path : paths) {
        const std::size_t slash = path.rfind('/');
        names.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
    }
    return std::to_string(paths.size()) + " file(s): " + StringTools::join(names, ", ");
}

std::vector<std::string> UiGenSettingsEmailTest::splitAddresses(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    for (const std::string& part : StringTools::split(text, ",")) {
        std::string trimmed = StringTools::trim(part);
        if (!trimmed.empty()) out.push_back(std::move(trimmed));
    }
    return out;
}

EmailMessage UiGenSettingsEmailTest::messageOf(const GenControls& controls, const std::vector<std::string>& attachments) {
    EmailMessage m;
    m.from = StringTools::trim(Field::stringGet(controls, "emailFrom"));
    m.replyTo = StringTools::trim(Field::stringGet(controls, "emailReplyTo"));
    // The recipient field is taken as one address and is not split at commas. The list therefore
    // has one entry even when the field is blank, which is why checkAddresses also looks at
    // whether the first entry is empty.
    m.to = {StringTools::trim(Field::stringGet(controls, "emailTo"))};
    m.cc = splitAddresses(Field::stringGet(controls, "emailCC"));
    m.bcc = splitAddresses(Field::stringGet(controls, "emailBCC"));
    m.subject = Field::stringGet(controls, "subject");
    m.isHtml = false;
    m.body = Field::stringGet(controls, "body");
    for (const std::string& path : attachments) m.attachments.emplace_back(path);
    return m;
}

// Stops at the first problem, in the order recipient, reply-to, CC, BCC, so the user sees one
// message at a time. An empty reply-to is accepted as not given.
std::string UiGenSettingsEmailTest::checkAddresses(const EmailMessage& m) {
    const auto bad = [](const std::string& what, const std::string& address) {
        return what + ": '" + emailOneLine(address) + "' is not a valid e-mail address";
    };
    if (m.to.empty() || m.to.front().empty()) return "Email To: a recipient is required";
    for (const std::string& a : m.to)
        if (!isEmailAddressValid(a)) return bad("Email To", a);
    if (!m.replyTo.empty() && !isEmailAddressValid(m.replyTo)) return bad("Email Reply To", m.replyTo);
    for (const std::string& a : m.cc)
        if (!isEmailAddressValid(a)) return bad("Email CC", a);
    for (const std::string& a : m.bcc)
        if (!isEmailAddressValid(a)) return bad("Email BCC", a);
    return "";
}

// Each build starts afresh: earlier attachments and the last result are dropped before the
// arguments are read.
Task<GenControls> UiGenSettingsEmailTest::genFormGetControls(GenRequest r) {
    // Holds the page across the background read below, because the code after it still uses
    // members.
    [[maybe_unused]] std::shared_ptr<GenListForm> self = shared_from_this();
    lastError.clear();
    attachments_.clear();
    lastResult_.clear();
    // The presence of emailFrom, even with an empty value, selects the caller's arguments for the
    // whole page; the sender settings are then not read and senderKind_ keeps its value.
    const bool filled = r.args && r.args->count("emailFrom");
    MailEditorSender sender;
    std::string to, replyTo, cc, bcc, subject, body;
    if (filled) {
        const GenArgs& a = *r.args;
        sender.from = mailEditorArg(a, "emailFrom");
        const auto fixed = a.find("isFromReadOnly");
        // Only a real boolean true locks the sender field; a missing key or another type leaves it
        // editable.
        sender.readOnly = fixed != a.end() && fixed->second.isBool() && fixed->second.asBool();
        to = mailEditorArg(a, "emailTo");
        replyTo = mailEditorArg(a, "emailReplyTo");
        cc = mailEditorArg(a, "emailCC");
        bcc = mailEditorArg(a, "emailBCC");
        subject = mailEditorArg(a, "subject");
        body = mailEditorArg(a, "body");
        attachments_ = mailEditorPaths(a);
    } else {
        const DynValue kind = SettingsEmail::getSettingSync("email_setting_sender", DynValue("2"));
        // Kind "1" shows the Google account's address and locks it, and "3" proposes an address
        // that can be edited. For other kinds the field starts empty and editable.
        senderKind_ = kind.isString() ? kind.asString() : std::string("2");
        if (senderKind_ == "1") {
            sender = {SettingsEmail::getGoogleAuth().email, true};
        } else if (senderKind_ == "3") {
            // The domain comes from the server's list of services (read once a login, then kept).
            const std::string domain = co_await r.context.background<std::string>([] { return Mailgun::getDomain(); });
            sender.from = "invoice@" + domain;
        }
    }

    // The controls carry these lambdas, so a strong pointer here would keep the page alive for as
    // long as its controls exist.
    const std::weak_ptr<GenListForm> screen = weak_from_this();
    GenControls c;
    c.push_back(GenControl::textField("emailFrom", "Email From",
                                      {.initialValue = GenValue(sender.from), .isEmail = true, .isNotEmpty = true,
                                       .isReadOnly = sender.readOnly}));
    c.push_back(GenControl::textField("emailTo", "Email To",
                                      {.initialValue = GenValue(to), .isEmail = true, .isNotEmpty = true}));
    c.push_back(GenControl::textField("emailReplyTo", "Email Reply To", {.initialValue = GenValue(replyTo), .isEmail = true}));
    c.push_back(GenControl::textField("emailCC", "Email CC - separate with comma ,", {.initialValue = GenValue(cc)}));
    c.push_back(GenControl::textField("emailBCC", "Email BCC - separate with comma ,", {.initialValue = GenValue(bcc)}));
    c.push_back(GenControl::separator("Subject & Body"));
    c.push_back(GenControl::textField("subject", "Subject", {.initialValue = GenValue(subject), .isNotEmpty = true}));
    c.push_back(GenControl::textField("body", "Body",
                                      {.initialValue = GenValue(body), .isMultiline = true, .maxLines = 10}));
    c.push_back(GenControl::row());
    c.push_back(GenControl::buttonFunction(
        "Add Attachments", [screen](GenControls controls, PageRef) { return mailEditorAdd(screen, std::move(controls)); },
        {.fieldName = "email-attachments", .isSmall = true, .widthPercentage = 40}));
    c.push_back(GenControl::buttonFunction(
        "Clear", [screen](GenControls controls, PageRef) { return mailEditorClear(screen, std::move(controls)); },
        {.fieldName = "clear-attachments", .isSmall = true, .widthPercentage = 30}));
    // The fieldName is the link to the handlers: addAttachments and clearAttachments find this
    // label by "attachmentsText", as sendEmail finds its own by "emailResult". Rename both sides
    // together.
    c.push_back(GenControl::text(attachmentsSummary(attachments_), {.fieldName = "attachmentsText"}));
    c.push_back(GenControl::row());
    c.push_back(GenControl::row());
    c.push_back(GenControl::buttonFunction(
        "Send Email",
        [screen](GenControls controls, PageRef context) {
            return mailEditorSend(screen, std::move(controls), std::move(context));
        },
        {.fieldName = "send-email", .showLoadingForValidate = true, .widthPercentage = 60}));
    c.push_back(GenControl::text(lastResult_, {.fieldName = "emailResult"}));
    c.push_back(GenControl::row());
    co_return c;
}

// There is nothing to store on this page, so saving just clears the error and answers 1.
Task<std::int64_t> UiGenSettingsEmailTest::genFormSave(GenRequest) {
    lastError.clear();
    return ready(std::int64_t{1});
}

Task<std::string> UiGenSettingsEmailTest::addAttachments(GenControls controls) {
    [[maybe_unused]] std::shared_ptr<GenListForm> self = shared_from_this();
    FilesPicker picker;
    {
        // The picker is copied out and the lock released before the co_await; otherwise the mutex
        // would stay locked while the user chooses files, blocking other pages and setFilesPicker.
        const std::lock_guard<std::mutex> lock(mailEditorPickerMutex());
        picker = mailEditorPicker();
    }
    std::optional<std::vector<std::string>> picked;
    if (picker) picked = co_await picker();
    // A cancelled or empty pick keeps the current list; a pick with files takes its place.
    if (picked && !picked->empty()) attachments_ = std::move(*picked);
    Field::setLabel(controls, attachmentsSummary(attachments_), "attachmentsText");
    co_return std::string(kUpdateControls);
}

Task<std::string> UiGenSettingsEmailTest::clearAttachments(GenControls controls) {
    attachments_.clear();
    Field::setLabel(controls, kNoAttachments, "attachmentsText");
    return ready(std::string(kUpdateControls));
}

Task<std::string> UiGenSettingsEmailTest::sendEmail(GenControls controls, PageRef context) {
    [[maybe_unused]] std::shared_ptr<GenListForm> self = shared_from_this();
    // No suspension lies between this test and the guard below, so a second press on the same
    // thread cannot slip in between them.
    if (sending_) co_return std::string();
    // Declared after self, so it is destroyed first and clears the flag while the page still
    // exists.
    const MailEditorSending busy(sending_);
    context.toast(TS::l("2999^Sending email..."));
    // Built from the fields as they stand at the press. Shared ownership lets the background task
    // keep the message for itself, whatever happens to this coroutine.
    auto message = std::make_shared<EmailMessage>(messageOf(controls, attachments_));
    std::string answer = checkAddresses(*message);
    // The sender runs only when the addresses pass. Both steps use "" for success, so one string
    // carries either the refusal or the sender's error to the label.
    if (answer.empty())
        answer = co_await context.background<std::string>([message] { return EmailSender().sendEmail(*message); });
    lastResult_ = answer.empty() ? TS::l("2308^Email sent") : answer;
    Field::setLabel(controls, lastResult_, "emailResult");
    // The page may have been closed during the sending, so the toast needs this test; the result
    // is stored either way.
    if (context.mounted()) context.toast(lastResult_);
    co_return std::string(kUpdateControls);
}

}  // namespace neska
