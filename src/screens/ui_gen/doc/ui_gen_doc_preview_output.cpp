/*
 * Turns a document into something that leaves the application: a PDF that is opened, an e-mail
 * with that PDF attached, or a sheet of labels. The public methods are coroutines that move the
 * document into shared ownership, run the slow work on a worker through the free functions above
 * them, and then open files, forms or toasts. The worker functions report through small structs
 * holding an error text beside the result, and the error must be looked at first. An error text
 * becomes the coroutine's answer, while an empty answer means there is nothing to report.
 */
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/toast.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/email/email_sender.h"
#include "logic/email/mailgun.h"
#include "logic/layout/invoice_text.h"
#include "logic/layout/label.h"
#include "logic/layout/pdf_labels.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_email.h"
#include "logic/services/use.h"
#include "model/dictionary/expression_solver.h"
#include "model/om_api/doc.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {

namespace {

using OutputFileTime = std::optional<std::filesystem::file_time_type>;

// Uses the error_code overloads, so a missing or unreadable file gives nullopt instead of an
// exception. An empty path and a directory give nullopt as well.
OutputFileTime outputFileTime(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const auto t = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return t;
}

// The document's PDF made anew: the path of the file written by this call ("" when the layout
// printed on a network printer and wrote no file), or the message of the failure.
struct OutputPdf {
    std::string error;
    std::string path;
};

OutputPdf outputMakePdf(const Doc& doc) {
    OutputPdf out;
    Result<std::string> path = DocLDAO::getFileNamePdf(doc);
    if (!path.ok()) {
        out.error = path.error();
        return out;
    }
    // The time has to be taken before createPdf runs, because it is the only way to tell a new
    // file from one left by an earlier call.
    const OutputFileTime before = outputFileTime(path.value());
    out.error = DocLDAO::createPdf(doc);
    if (!out.error.empty()) return out;
    // An earlier file left in place is not this document's PDF of now.
    const OutputFileTime after = outputFileTime(path.value());
    // A path is returned when the file is new or its time changed. If it was written at 10:00 and
    // still says 10:00 after the call, path stays empty although error is empty too, so callers
    // must test both.
    if (after && (!before || *after != *before)) out.path = path.value();
    return out;
}

// A setting that is absent or not a string reads as an empty text, which lets callers apply their
// own default with a plain empty test.
std::string outputSetting(const std::string& key) {
    const DynValue v = Settings::get(key, true);
    return v.isString() ? v.asString() : std::string();
}

// "_F", "_N" or "_E" by the logged-in user's language.
std::string outputLanguageSuffix() {
    const std::string& language = SessionService::language();
    if (!language.empty() && language[0] == 'F') return "_F";
    if (!language.empty() && language[0] == 'N') return "_N";
    return "_E";
}

// Blank parts are dropped and the others trimmed: "a, , b" gives "a" and "b". An empty setting
// gives an empty list.
std::vector<std::string> outputSplitAddresses(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    for (const std::string& part : StringTools::split(text, ",")) {
        std::string trimmed = StringTools::trim(part);
        if (!trimmed.empty()) out.push_back(std::move(trimmed));
    }
    return out;
}

// The template filled from the document with a fresh solver.
Result<std::string> outputFill(const Doc& doc, const std::string& text) {
    InvoiceText filler(ExpressionSolver(true));
    return filler.replaceDocString(doc, text);
}

// What the invoice e-mail needs, read and made on a worker: an error, or the message.
struct OutputMail {
    std::string error;
    EmailMessage message;
    bool editBeforeSending = false;
};

// The address depends on the configured sender: "1" takes the Google account, "2" the SMTP user
// and "3" Mailgun. The light version goes straight to Mailgun without reading the setting. Another
// value returns an empty address with error untouched, which outputComposeMail reports as a
// missing configuration, whereas a credentials failure fills error.
std::string outputSenderAddress(std::string& error) {
    std::string choice = "3";
    if (!Use::isLightVersion()) {
        const DynValue v = SettingsEmail::getSettingSync("email_setting_sender", DynValue("2"));
        choice = v.isString() ? v.asString() : std::string();
        if (choice == "1") return SettingsEmail::getGoogleAuth().email;
        if (choice == "2") return SettingsEmail::getSmtp().user;
        if (choice != "3") return {};
    }
    Result<MailgunCredentials> mailgun = Mailgun::loadCredentials();
    if (!mailgun.ok()) {
        error = mailgun.error();
        return {};
    }
    std::string prefix = outputSetting("SEND_INVOICE_EMAIL_MAILGUN_PREFIX");
    if (prefix.empty()) prefix = "invoice";
    const std::string& url = mailgun.value().url;
    // The domain is what follows the last slash of the Mailgun url. Without a slash, rfind gives
    // npos and adding 1 wraps to 0, so the whole text is taken.
    return prefix + "@" + url.substr(url.rfind('/') + 1);
}

// Stops at the first failure, in the order PDF, recipient, sender, subject, body. The PDF is
// therefore made even when the address later proves invalid. On success the message has one
// recipient and one attachment, which sendInvoiceByEmail relies on when it calls front().
OutputMail outputComposeMail(const Doc& doc) {
    OutputMail out;
    OutputPdf pdf = outputMakePdf(doc);
    if (!pdf.error.empty()) {
        out.error = std::move(pdf.error);
        return out;
    }
    // A layout that went to a network printer is no error for createPdf, but here there would be
    // nothing to attach, so it becomes one.
    if (pdf.path.empty()) {
        out.error = TS::l(UiGenDocPreview::kNoPdfMade);
        return out;
    }
    Result<std::string> to = ThirdPartyLDAO::getEmailToSendDocument(doc);
    if (!to.ok()) {
        out.error = to.error();
        return out;
    }
    if (!ThirdPartyLDAO::isValidEmail(to.value())) {
        out.error = TS::l("3027^No valid customer email address found");
        return out;
    }
    std::string senderError;
    const std::string from = outputSenderAddress(senderError);
    if (!senderError.empty()) {
        out.error = std::move(senderError);
        return out;
    }
    if (from.empty()) {
        out.error = TS::l("3028^No email sender configured. Please configure email settings.");
        return out;
    }

    const std::string suffix = outputLanguageSuffix();
    std::string subject;
    const std::string subjectTemplate = outputSetting("SEND_INVOICE_EMAIL_SUBJECT" + suffix);
    // A template of blanks counts as not set. The default subject is then built from the journal
    // number of the document and needs no filling.
    if (!StringTools::trim(subjectTemplate).empty()) {
        Result<std::string> filled = outputFill(doc, subjectTemplate);
        if (!filled.ok()) {
            out.error = filled.error();
            return out;
        }
        subject = std::move(filled).value();
    } else {
        subject = TS::lArgs("3029^Invoice {0}", {DynValue(DocLDAO::getJnlNumber(doc))});
    }
    Result<std::string> body = outputFill(doc, outputSetting("SEND_INVOICE_EMAIL_BODY" + suffix));
    if (!body.ok()) {
        out.error = body.error();
        return out;
    }

    EmailMessage& m = out.message;
    m.from = from;
    m.replyTo = outputSetting("SEND_INVOICE_EMAIL_REPLY_TO");
    m.to = {to.value()};
    m.cc = outputSplitAddresses(outputSetting("SEND_INVOICE_EMAIL_CC"));
    m.bcc = outputSplitAddresses(outputSetting("SEND_INVOICE_EMAIL_BCC"));
    // A filled subject is one line (the filling may end it with a line break).
    m.subject = StringTools::trim(subject);
    m.isHtml = false;
    // Trimming serves the emptiness test alone. A body with text is sent as filled, its leading
    // and trailing line breaks included.
    m.body = StringTools::trim(body.value()).empty() ? TS::l("3030^Please find attached your invoice.") : body.value();
    m.attachments = {pdf.path};
    // The form is opened for the exact text "true"; an unset setting means the mail goes out
    // directly.
    out.editBeforeSending = outputSetting("SEND_INVOICE_EMAIL_EDIT_BEFORE_SENDING") == "true";
    return out;
}

// Puts the addresses back into the comma form that outputSplitAddresses reads, for the single text
// field of the e-mail form.
std::string outputJoin(const std::vector<std::string>& list) {
    std::string out;
    for (const std::string& s : list) out += (out.empty() ? "" : ", ") + s;
    return out;
}

void outputToast(const std::string& text) {
    Toast::show(text, ToastOptions{.backgroundColor = Toast::kGreen, .duration = std::chrono::milliseconds(2000)});
}

// The labels of the document drawn on a sheet: the path of the PDF, or the message.
struct OutputLabels {
    std::string error;
    std::string path;
};

// Runs on a worker and turns exceptions into the error text. The failures of getLabels and
// printLabel are thrown on purpose so that they get the same wrapping message as real exceptions,
// while a document without barcodes returns early with its own message.
OutputLabels outputMakeLabels(const Doc& doc, const std::string& layout, const PdfParameters& parameters) {
    OutputLabels out;
    try {
        const std::vector<Barcode> barcodes = BarcodeLDAO::createBarcodesDoc(doc);
        if (barcodes.empty()) {
            out.error = TS::l("890^No labels to print for this document");
            return out;
        }
        // The braces matter: with parentheses this line would declare a function named report
        // instead of an object.
        ReportLabel report{ExpressionSolver()};
        Result<std::vector<std::string>> texts = report.getLabels(barcodes, layout);
        if (!texts.ok()) throw std::runtime_error(texts.error());
        Result<std::string> path = PdfLabels::printLabel(texts.value(), parameters);
        if (!path.ok()) throw std::runtime_error(path.error());
        out.path = std::move(path).value();
    } catch (const std::exception& e) {
        out.error = TS::lArgs("891^Error while creating the labels:\n{0}", {DynValue(std::string(e.what()))});
    }
    return out;
}

}  // namespace

// Makes the PDF anew and opens it. When no file was written the answer is empty, since the layout
// has already printed. When the file does not open, showWrittenFile gets its path and supplies the
// answer.
Task<std::string> UiGenDocPreview::createPdf(Doc doc, PageRef context) {
    // The lambda holds its own share of the document, so the data lives as long as the worker uses
    // it.
    auto shared = std::make_shared<Doc>(std::move(doc));
    const OutputPdf pdf = co_await background<OutputPdf>([shared] { return outputMakePdf(*shared); });
    if (!pdf.error.empty()) co_return pdf.error;
    if (!pdf.path.empty() && !openFile(pdf.path)) {
        LogService::warning("UiGenDocPreview.createPdf: the PDF of document " + std::to_string(shared->id) +
                            " did not open");
        co_return co_await showWrittenFile(std::move(context), pdf.path);
    }
    co_return std::string();
}

// Composes the mail on a worker, then either hands it to the e-mail form or sends it on a second
// worker. A composition error is returned before the mounted check, so it is answered even if the
// page has gone.
Task<std::string> UiGenDocPreview::sendInvoiceByEmail(Doc doc, PageRef context) {
    auto shared = std::make_shared<Doc>(std::move(doc));
    OutputMail mail = co_await context.background<OutputMail>([shared] { return outputComposeMail(*shared); });
    if (!mail.error.empty()) co_return mail.error;
    // A page that went meanwhile sends nothing and opens no form.
    if (!context.mounted()) co_return std::string();

    const EmailMessage& m = mail.message;
    if (mail.editBeforeSending) {
        // The form sends, or not; nothing more goes from here.
        GenArgs args;
        args["emailFrom"] = DynValue(m.from);
        args["emailTo"] = DynValue(m.to.front());
        args["emailReplyTo"] = DynValue(m.replyTo);
        args["emailCC"] = DynValue(outputJoin(m.cc));
        args["emailBCC"] = DynValue(outputJoin(m.bcc));
        args["subject"] = DynValue(m.subject);
        args["body"] = DynValue(m.body);
        // A list of paths, as JSON: the form's arguments hold plain values.
        args["attachments"] = DynValue(nlohmann::json::array({std::get<std::string>(m.attachments.front())}).dump());
        args["isFromReadOnly"] = DynValue(true);
        GenListForm::OpenFormArgs open;
        open.args = std::move(args);
        co_await GenListForm::openForm(context, GenListForms::settingsEmailTest, std::move(open));
        co_return std::string();
    }

    auto message = std::make_shared<EmailMessage>(mail.message);
    const std::string answer =
        co_await context.background<std::string>([message] { return EmailSender().sendEmail(*message); });
    // Only the empty answer is success: a failure text that happens to hold "sent" ("Message not
    // sent") is still an error.
    if (!answer.empty()) co_return answer;
    outputToast(TS::l("2308^Email sent"));
    co_return std::string();
}

// Reads the first entry of LABEL_LAYOUT and of LABEL_SETTINGS on a worker; later entries are not
// looked at. The layout text and the page settings, which are JSON, both come from valueComment.
// An empty list and a blank comment give the same message asking to define the layout. The
// document is not needed until the second step, so it stays out of this lambda and is moved on
// afterwards.
Task<std::string> UiGenDocPreview::createLabels(Doc doc) {
    struct Found {
        std::string error;
        std::string layout;
        PdfParameters parameters;
    };
    const Found found = co_await background<Found>([] {
        Found f;
        Result<std::vector<LookupCode>> layouts = LookupCodeLDAO("LABEL_LAYOUT").getList();
        Result<std::vector<LookupCode>> settings = LookupCodeLDAO("LABEL_SETTINGS").getList();
        if (!layouts.ok()) f.error = layouts.error();
        else if (!settings.ok()) f.error = settings.error();
        if (!f.error.empty()) return f;
        const std::string layout = layouts.value().empty() ? "" : layouts.value().front().valueComment.value_or("");
        const std::string page = settings.value().empty() ? "" : settings.value().front().valueComment.value_or("");
        if (StringTools::trim(layout).empty() || StringTools::trim(page).empty()) {
            f.error = TS::l("888^Please first define the label layout via the menu Settings / Labels");
            return f;
        }
        Result<PdfParameters> parameters = PdfParameters::fromJsonText(page);
        if (!parameters.ok()) {
            f.error = TS::lArgs("889^Error in the label page settings:\n{0}", {DynValue(parameters.error())});
            return f;
        }
        f.layout = layout;
        f.parameters = parameters.value();
        return f;
    });
    if (!found.error.empty()) co_return found.error;
    co_return co_await createLabelsLayoutSettings(std::move(doc), found.layout, found.parameters);
}

// Draws the labels with a layout and page settings given by the caller, without reading the lookup
// lists. The three arguments are moved or copied into shared pointers because the worker lambda
// must own what it uses.
Task<std::string> UiGenDocPreview::createLabelsLayoutSettings(Doc doc, std::string labelTemplate,
                                                              PdfParameters parameters) {
    auto shared = std::make_shared<Doc>(std::move(doc));
    auto layout = std::make_shared<std::string>(std::move(labelTemplate));
    auto sheet = std::make_shared<PdfParameters>(parameters);
    const OutputLabels labels =
        co_await background<OutputLabels>([shared, layout, sheet] { return outputMakeLabels(*shared, *layout, *sheet); });
    if (!labels.error.empty()) co_return labels.error;
    // The labels exist at this point, so a file that does not open is logged and the answer stays
    // empty.
    if (!openFile(labels.path))
        LogService::warning("UiGenDocPreview.createLabels: the labels of document " + std::to_string(shared->id) +
                            " did not open");
    co_return std::string();
}

}  // namespace neska
