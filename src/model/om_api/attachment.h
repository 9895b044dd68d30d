#pragma once

#include <optional>
#include <string>

#include "model/om_api/base_om.h"

namespace neska {

// A file tied to a record of another table (server table "attach"). The file lies in the
// attachment folder of the company folder and, for a cloud folder, on the cloud file share.
struct Attachment : BaseOM {
    std::string attachmentId;
    std::string table;  // owning table in capitals ("ART", "CUST", "DOCHEAD") or "@picture-art"
    std::string key;    // key of the owning record
    // Relative to the attachment folder. It comes from outside: whoever opens the file must
    // keep the result under that folder.
    std::optional<std::string> path;
    std::string type;
    std::string name;  // label; for an item picture, the picture's file name
    bool jointToDocument = false;
    bool printWithDocument = false;
    // Kept on the device only: the file still has to go to, or come from, the cloud file share.
    bool isToUpload = false;
    bool isToDownload = false;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
