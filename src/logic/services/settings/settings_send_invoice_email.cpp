/*
 * Looks up one setting of the invoice e-mail by its key and returns its default text, translated
 * label and length. The data sits in a constant table inside getSetting, which is scanned from the
 * top. Bodies and subjects come in three languages, told apart by the last letter of the key: E, F
 * or N. The placeholders leave here unfilled, as plain text.
 */
#include "logic/services/settings/settings_send_invoice_email.h"

#include "base/services/translation_service.h"

namespace neska {

namespace {

// Between "{{" and "}}": J. a field of the journal, D. of the document, SET. a setting; "#0"
// picks element 0 of a list.
constexpr const char* kBodyE =
    "Dear client,\n\nYou will find attached the {{J.names#0}} {{D.number}} of an amount of {{D.amountToPay}} €.\n"
    "Could you please make a bank transfer on the account {{SET.COMPANY_BANK}} {{SET.COMPANY_IBAN}}\n"
    "before the {{D.dueDate}} with the refence {{D.number}}.\n\nThank you,\nThe accounting.";
// Carries the same placeholders as the English body, in the same order, with the document number
// twice. The adjacent literals join into one string, so each piece needs its own trailing space or
// line break.
constexpr const char* kBodyF =
    "Bonjour,\n\nVeuillez trouver en pièce jointe le document {{J.names#0}} {{D.number}} d'un montant de "
    "{{D.amountToPay}} €.\nPourriez-vous effectuer un virement bancaire sur le compte {{SET.COMPANY_BANK}} "
    "{{SET.COMPANY_IBAN}} \navant le {{D.dueDate}} avec la référence {{D.number}} ?\n\nMerci,\nLa comptabilité.";
constexpr const char* kBodyN =
    "Beste klant,\n\nIn de bijlage vindt u de {{J.names#0}} {{D.number}} voor een bedrag van {{D.amountToPay}} €.\n"
    "Wilt u het bedrag overschrijven op rekening {{SET.COMPANY_BANK}} {{SET.COMPANY_IBAN}} \nvóór {{D.dueDate}} met "
    "als referentie {{D.number}}?\n\nDank u,\nDe boekhouding.";

}  // namespace

// A key outside the table gives no setting, which a caller can tell apart from a setting whose
// default is the empty text.
std::optional<Setting> SettingsSendInvoiceEmail::getSetting(const std::string& key) const {
    struct Row {
        const char* key;
        const char* value;
        int64_t length;
        const char* label;
    };
    // Built at compile time and shared by all calls. Labels stay in their raw "number^text" form
    // here and go through TS::l at each lookup.
    static constexpr Row kRows[] = {
        {"SEND_INVOICE_EMAIL_REPLY_TO", "", 120, "2958^Reply-to email address"},
        {"SEND_INVOICE_EMAIL_MAILGUN_PREFIX", "invoice", 64, "3083^Mailgun sender prefix"},
        {"SEND_INVOICE_EMAIL_BODY_E", kBodyE, 4000, "3084^Send invoice email body (English)"},
        {"SEND_INVOICE_EMAIL_BODY_F", kBodyF, 4000, "3085^Send invoice email body (French)"},
        {"SEND_INVOICE_EMAIL_BODY_N", kBodyN, 4000, "3086^Send invoice email body (Dutch)"},
        // A text holding "true" or "false", as other devices store it.
        {"SEND_INVOICE_EMAIL_EDIT_BEFORE_SENDING", "false", 0, "2962^Edit email before sending"},
        {"SEND_INVOICE_EMAIL_SUBJECT_E", "{{J.names#0}} {{D.number}} from {{SET.COMPANY_NAME}}", 4000,
         "3088^Send invoice email subject (English)"},
        {"SEND_INVOICE_EMAIL_SUBJECT_F", "{{J.names#0}} {{D.number}} de {{SET.COMPANY_NAME}}", 4000,
         "3089^Send invoice email subject (French)"},
        {"SEND_INVOICE_EMAIL_SUBJECT_N", "{{J.names#0}} {{D.number}} van {{SET.COMPANY_NAME}}", 4000,
         "3090^Send invoice email subject (Dutch)"},
        {"SEND_INVOICE_EMAIL_CC", "", 4000, "3091^Send invoice email CC"},
        {"SEND_INVOICE_EMAIL_BCC", "", 4000, "3092^Send invoice email BCC"},
    };
    // Compares the whole key, case included: "SEND_INVOICE_EMAIL_CC" matches its row,
    // "SEND_INVOICE_EMAIL_CC2" matches none.
    for (const Row& r : kRows)
        if (key == r.key) return Setting::of(r.value, TS::l(r.label), r.length);
    return std::nullopt;
}

}  // namespace neska
