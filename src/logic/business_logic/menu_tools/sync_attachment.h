#pragma once

#include <string>

#include "logic/business_logic/base_bl.h"
#include "logic/services/isolate_tools.h"
#include "model/om_api/attachment.h"
#include "model/om_client/process_bl.h"

namespace neska {

// Brings the attachment files of the open cloud folder in line with the cloud file share: every
// attachment marked to upload goes up, then every one marked to download comes down. The fifth
// failure ends the run.
class SyncAttachment {
public:
    static constexpr const char* kTaskCode = "tool.SyncAttachment";
    static constexpr int kMaxErrors = 4;

    static BaseBL definition();
    static void _isolate(IsolateArgs& args);

    // The text of the cloud operation ("" for success).
    static std::string _upload(ProcessBL& process, const Attachment& attachment);
    static std::string _download(ProcessBL& process, const Attachment& attachment);
    // True when the run was ended for too many errors.
    static bool _stopProcess(ProcessBL& process, const std::string& failure, const std::string& label);
    static std::string _summary();
};

}  // namespace neska
