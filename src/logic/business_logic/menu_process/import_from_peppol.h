#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "base/tools/xml_tools.h"
#include "logic/business_logic/base_bl.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "model/om_api/zavivi_inbound_document.h"

namespace neska {

// What reading one received document gave: imported and skipped (0 or 1 each) and the text to
// report ("" when there is nothing to say).
struct PeppolDocResult {
    int64_t imported = 0;
    int64_t skipped = 0;
    std::string error;
};

// The import of documents received over Peppol: the run that lists the received documents and
// reads each one into a purchase document with its supplier, rows and attachments. What one
// document gives, a Result error as well as the text of its answer, is counted and reported by
// the run, which goes on with the next one: no received document is dropped.
class ProcessImportFromPeppol {
public:
    // The access point's download of one received document.
    using Download = std::function<Result<std::string>(const std::string& id)>;

    // A run stops after this many new documents or this many documents with errors; the rest
    // is left for a later run (documents found already imported are not counted).
    static constexpr int64_t kMaxImportedPerRun = 20;
    static constexpr int64_t kMaxErrorsPerRun = 10;

    // The background process "process.ImportPeppol". Its parameter "peppolReceiveLastDate" (a
    // DateTime, an optional one or a DynValue; missing or null: the company's Peppol start date)
    // is the moment from which received documents are listed, its wall clock in UTC.
    static BaseBL definition();

    // The worker entry: returns when the run has ended, with its final status stored.
    void _isolate(IsolateArgs& args);
    // The three journal ids of the received documents; "" or the first error text.
    std::string _getJournalsId();
    // (journal id, "") or ("", error) for one kind of received document.
    std::pair<std::string, std::string> _getJournalId(const std::string& defaultJournalId, int64_t displayOrder,
                                                      const std::string& journalType, const std::string& settingKey);
    // "{0} documents imported from Peppol\n{1} documents updated", for a failed run.
    std::string _procSummary() const;
    // The receive date once the run is over (stored[i]: listed[i] is in the folder now): the
    // creation of the last of the leading stored documents, never past a listed one that is not
    // stored; none when it cannot advance. A later run lists again from there.
    static std::optional<DateTime> _nextReceiveDate(const std::vector<ZaviviInboundDocument>& listed,
                                                    const std::vector<bool>& stored);

    // --- Run state, reset at the start of every run ---
    int64_t listedCount = 0;
    int64_t importedCount = 0;
    int64_t skippedCount = 0;
    int64_t errorCount = 0;
    bool aborted = false;

    // Larger texts are refused before they are parsed or kept.
    static constexpr size_t kMaxUblBytes = 50u * 1024u * 1024u;
    // An embedded file that would decode to more is not written.
    static constexpr size_t kMaxAttachmentBytes = 20u * 1024u * 1024u;
    // Deeper elements are refused: an invoice nests about 6 levels, with an enveloping header and
    // a signature in its extensions under 20.
    static constexpr size_t kMaxUblDepth = 64;

    // --- Run state, filled by the run (and by tests) ---
    // Notes of the document being read; it becomes the document's import note.
    std::string errorText;
    std::filesystem::path ublDir;
    std::string journalIdInvoice;     // "SI"
    std::string journalIdCreditNote;  // "SC"
    std::string journalIdUnknown;     // "SP"
    // The prefixes the sender gave the basic and aggregate elements (for the log; reading goes
    // by local names).
    std::string cbcPrefix;
    std::string cacPrefix;

    // Reads the received document of that access-point id.
    Result<PeppolDocResult> _processDocument(const std::string& id, const Download& download);

    // The head, saved; none when its save was refused (the reason is in errorText).
    Result<std::optional<Doc>> _extractDoc(XmlTools& xml, const std::string& id);
    // "" or the invalid-document text; notes the prefixes.
    std::string _setTypeXml(const XmlTools& xml);
    Result<std::optional<Journal>> _getJournal(const XmlTools& xml);
    // (the supplier or none, the payment id).
    Result<std::pair<std::optional<ThirdParty>, std::string>> _extractSupplier(XmlTools& xml);
    Result<std::optional<ThirdParty>> _getSupplier(const std::string& additionalStreetName,
                                                   const std::string& cityName, const std::string& countryCode,
                                                   const std::string& endpointId,
                                                   const std::string& registrationName,
                                                   const std::string& accountId, const std::string& postalZone,
                                                   const std::string& schemeId, const std::string& streetName);
    static std::string _vatCountryCodeFromSchemeId(const std::string& schemeId);
    static std::optional<DateTime> _parseDate(const std::optional<std::string>& text);
    // "" or the text that ended the lines.
    std::string _invoiceLines(XmlTools& xml, const Doc& doc);
    // "" or the text of the first attachment that failed.
    std::string _additionalDocumentReferences(XmlTools& xml, const Doc& doc);
    static std::string _cleanFilename(const std::string& fileName);

private:
    // The run between the start and the end of its record; throws what ends it as failed.
    void run(ProcessBL& process, const IsolateArgs& args);
    // Writes the receive date reached by the documents stored; "" or the error.
    std::string saveReceiveDate();
    // Keeps a stop request stored by the launcher in the record held by the run.
    static void keepStopRequest(ProcessBL& process);
    void markDocumentsChanged();

    std::vector<ZaviviInboundDocument> listed_;
    std::vector<bool> stored_;
    bool listedDone_ = false;

    // The lines' reading inside the unit of work of _invoiceLines.
    std::string _invoiceLinesInUnit(XmlTools& xml, const Doc& doc, const std::string& lineName,
                                    const std::string& qtyName);
    std::string journalIdOf(const XmlTools& xml) const;
    // "" or why a received document is refused before anything of it is kept: an element nested
    // beyond kMaxUblDepth, or a number of its lines or totals that is no decimal or out of range
    // (the element named).
    std::string checkReceived(XmlTools& xml);
    void addError(const std::string& text);
};

}  // namespace neska
