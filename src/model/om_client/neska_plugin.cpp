/*
 * Builds the field list of NeskaPlugin once and attaches a short text form to it, which shows a
 * plug-in by code, version and author.
 */
#include "model/om_client/neska_plugin.h"

namespace neska {

const RecordSchema& NeskaPlugin::recordSchema() {
    // The lambda is called on the spot because describe has to be set after construction, while
    // the finished schema stays const. It runs on the first call only.
    static const RecordSchema s = [] {
        RecordSchema r("NeskaPlugin", "",
                       {
                           field<&NeskaPlugin::code>("code", ""),
                           field<&NeskaPlugin::description>("description", ""),
                           field<&NeskaPlugin::author>("author", ""),
                           field<&NeskaPlugin::version>("version", ""),
                           field<&NeskaPlugin::resellerId>("resellerId", ""),
                           field<&NeskaPlugin::type>("type", ""),
                           field<&NeskaPlugin::isActive>("isActive", ""),
                           field<&NeskaPlugin::memo>("memo", ""),
                           field<&NeskaPlugin::lookupTableId>("lookupTableId", ""),
                           field<&NeskaPlugin::lookupCodeId>("lookupCodeId", ""),
                       });
        r.describe = [](const BaseOM& rec, bool) {
            // The cast is unchecked: it holds because this function is attached to the NeskaPlugin
            // schema alone, so rec must be a NeskaPlugin.
            const auto& p = static_cast<const NeskaPlugin&>(rec);
            return "Plugin(code: " + p.code + ", version: " + p.version + ", author: " + p.author + ")";
        };
        return r;
    }();
    return s;
}

}  // namespace neska
