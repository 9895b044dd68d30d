/*
 * Builds on first use, and then shares, the one-field table that describes LanguageContext
 * records.
 */
#include "model/om_api/language_context.h"

namespace neska {

const RecordSchema& LanguageContext::recordSchema() {
    static const RecordSchema s("LanguageContext", "", {field<&LanguageContext::language>("language", "")});
    return s;
}

}  // namespace neska
