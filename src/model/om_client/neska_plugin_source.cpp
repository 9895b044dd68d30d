/*
 * Splits the code text of a plug-in source into its plug-in code and source name, and builds the
 * record's field list.
 */
#include "model/om_client/neska_plugin_source.h"

namespace neska {

void NeskaPluginSource::setFromCodeText(std::string_view codeText) {
    size_t slash = codeText.find('/');
    // Without a slash, find() gives npos and substr() takes the whole text: "ABC" gives the code
    // "ABC".
    code = std::string(codeText.substr(0, slash));
    if (slash == std::string_view::npos) {
        // Clears the name a reused record may still hold from an earlier code text.
        name.clear();
        return;
    }
    std::string_view rest = codeText.substr(slash + 1);
    // A third part is dropped: "ABC/main/x" gives "main". With "ABC/" the rest is empty, and so is
    // the name.
    name = std::string(rest.substr(0, rest.find('/')));
}

const RecordSchema& NeskaPluginSource::recordSchema() {
    static const RecordSchema s("NeskaPluginSource", "",
                                {
                                    field<&NeskaPluginSource::code>("code", ""),
                                    field<&NeskaPluginSource::name>("name", ""),
                                    field<&NeskaPluginSource::isActive>("isActive", ""),
                                    field<&NeskaPluginSource::memo>("memo", ""),
                                    field<&NeskaPluginSource::lookupTableId>("lookupTableId", ""),
                                    field<&NeskaPluginSource::lookupCodeId>("lookupCodeId", ""),
                                });
    return s;
}

}  // namespace neska
