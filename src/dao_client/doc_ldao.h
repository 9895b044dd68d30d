#pragma once

#include <string>

#include "om_api/doc.h"

namespace neska {

// The document heads. Only the short label is here so far; saving and the rest come with the
// document screens.
class DocLDAO {
public:
    // "VF 12"; "VF #345" (the local id) while the document has no number.
    static std::string getJnlNumber(const Doc& doc);
};

}  // namespace neska
