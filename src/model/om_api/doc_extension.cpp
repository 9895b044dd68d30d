/*
 * Derives a document's reference, attachment key and file paths from its journal, number and ids.
 * File names pass through one helper that returns empty text when no path can be made, and the
 * existence checks rely on that.
 */
#include "model/om_api/doc_extension.h"

#include <exception>

#include "base/services/file_tools.h"
#include "base/tools/string_tools.h"
#include "model/om_api/doc.h"

namespace neska {

namespace {

std::string unnumbered(const Doc& doc) { return doc.journalId + "-(" + std::to_string(doc.id) + ")"; }

// The folder comes as a function so that it is called inside the try, and only after the name has
// been accepted.
std::string inFolder(std::string (*folder)(), const std::string& fileName) {
    if (!FileTools::isPlainName(fileName)) return "";
    try {
        return folder() + fileName;
    } catch (const std::exception&) {
        return "";  // no root folder yet, or a company folder name that is not plain
    }
}

bool exists(const std::string& path) { return !path.empty() && FileTools::fileExists(path); }

}  // namespace

std::string DocExtension::ref(const Doc& doc) {
    if (doc.number < 1) return unnumbered(doc);
    return doc.journalId + "-" + std::to_string(doc.number);
}

std::string DocExtension::keyAttachment(const Doc& doc) {
    if (doc.number < 1) return ref(doc);
    std::string number = std::to_string(doc.number);
    // "VF" needs 6 spaces and 123 needs 5. Longer values give a negative pad, which must be cut to
    // 0: as an unsigned string length it would be huge.
    int64_t journalPad = 8 - StringTools::length(doc.journalId);
    int64_t numberPad = 8 - static_cast<int64_t>(number.size());
    return doc.journalId + std::string(journalPad > 0 ? journalPad : 0, ' ') +
           std::string(numberPad > 0 ? numberPad : 0, ' ') + number;
}

std::string DocExtension::pdfFileName(const Doc& doc) {
    std::string name = doc.number < 1 ? unnumbered(doc) : doc.journalId + "-" + std::to_string(doc.number);
    return inFolder(&Dir::pdf, name + ".pdf");
}

bool DocExtension::pdfExists(const Doc& doc) { return exists(pdfFileName(doc)); }

std::string DocExtension::xmlFileName(const Doc& doc) {
    // Type "S..." is named by sysUId instead of journal and number, with "in-" in front.
    std::string name = StringTools::startsWith(doc.journalType, "S")
                           ? "in-" + doc.sysUId
                           : doc.journalId + "-" + std::to_string(doc.number);
    return inFolder(&Dir::ubl, name + ".xml");
}

bool DocExtension::xmlExists(const Doc& doc) { return exists(xmlFileName(doc)); }

}  // namespace neska
