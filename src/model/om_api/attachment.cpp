#include "model/om_api/attachment.h"

namespace neska {

const RecordSchema& Attachment::recordSchema() {
    static const RecordSchema s = [] {
        using A = Attachment;
        RecordSchema r("Attachment", "attach",
                       {
                           field<&A::attachmentId>("attachmentId", "attachid"),
                           field<&A::table>("table", "table"),
                           field<&A::key>("key", "key"),
                           field<&A::path>("path", "path"),
                           field<&A::type>("type", "type"),
                           field<&A::name>("name", "lib"),
                           field<&A::jointToDocument>("jointToDocument", "join"),
                           field<&A::printWithDocument>("printWithDocument", "print"),
                           field<&A::isToUpload>("isToUpload", ""),
                           field<&A::isToDownload>("isToDownload", ""),
                       });
        r.rowColumns = {{"attachid", 10, nullptr, "attachmentId"},
                        {"table", 20, nullptr, "table"},
                        {"key", 20, nullptr, "key"}};
        r.toStringLabels = {"attachmentId", "table", "key"};
        return r;
    }();
    return s;
}

}  // namespace neska
