#pragma once

#include <map>
#include <string>
#include <vector>

#include "om_api/attachment.h"

namespace neska {

struct BaseOM;
struct Doc;

// The legacy DBF package beside the program: its detection, its data path and the headless
// Peppol sending.
class DbfTools {
public:
    // "Zuzuridur" when the parent of the current folder holds logistics.ini and logistics.exe,
    // "Tarn" when it holds tarn.ini and tarn.exe, else "".
    static std::string getDbfPackageName();
    // The package name found at start-up (SessionService::dbfPackage) is not empty.
    static bool isDbfPackage();
    // Key "DataPath" of section "default" of the package's ini file; "" when absent.
    static std::string getDbfPackageDataPath();
    // The ini file's base name of a package name ("logistics" for "Zuzuridur"); "" when unknown.
    static std::string iniBaseName(const std::string& packageName);

    // In a DBF-bridged folder, appends one CSV line per record (the keys of its server JSON, only
    // those of `fields`, comma-separated, when given) to "<table>_<key>.csv" in the package's data
    // folder, with a header line when the file is new; elsewhere nothing. "" or the write error.
    [[nodiscard]] static std::string addToWriteInDbf(const std::vector<const BaseOM*>& records,
                                                     const std::string& tableName,
                                       const std::string& keyName, const std::string& fields = "");
    // In a DBF-bridged folder, hands the pending files to the DBF server program: "" or "DBF: " and
    // its error; elsewhere "" at once.
    [[nodiscard]] static std::string writeAllInDbf();

    // The headless sending of pending Peppol documents of one journal's range (named arguments
    // of the command line), in the open folder: the due ones (never sent, or last rejected) are
    // sent, 10 seconds are given to the access point, their statuses are asked and the DBF files
    // written. "" when every due document was sent; else why not (also logged): a refused
    // argument ("sendDocsToPeppolWithoutUI: missing parameters."; unknown ones are ignored), a
    // number without document (nothing sent), or the documents that could not be sent (the
    // others were sent and checked). Status checks and the DBF write are only logged.
    // Network: calls the access point.
    [[nodiscard]] static std::string sendDocsToPeppolWithoutUI(const std::map<std::string, std::string>& args);

    // One line for each argument of the headless sending that is missing, empty or wrong, or that
    // the sending does not know, naming it and what is expected; empty when all are right.
    static std::vector<std::string> headlessArgumentErrors(const std::map<std::string, std::string>& args);
    // The command line of the headless sending, with what each argument holds.
    static std::string headlessUsage();

    // The PDF that the DBF package made for the document; "" when there is none (the package's
    // PDFs are not read yet).
    static std::string getPdfFromDbf(const Doc& doc);
    // The package's files to send with the document, in order; none yet.
    static std::vector<Attachment> getDocAttachmentsToSend(const Doc& doc);
};

}  // namespace neska
