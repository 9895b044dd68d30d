// The local side of the third-party and follow-up server tables, and the file side of the
// attachments, filled in when the library loads (before any worker starts).

#include <optional>
#include <string>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "store/dao/action_dao.h"
#include "store/dao/action_folder_dao.h"
#include "store/dao/attachment_dao.h"
#include "store/dao/contact_dao.h"
#include "store/dao/server_table_engine.h"
#include "store/dao/third_party_dao.h"
#include "store/dao_client/action_folder_ldao.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/contact_ldao.h"
#include "store/dao_client/server_table_locals.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {
namespace {

// A text from outside as one log line: control characters shown as '?'.
std::string printable(std::string text) {
    for (char& c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) c = '?';
    }
    return text;
}

// Inside the page's transaction nothing goes over the network: the record only says whether
// its file is to download, and the import fetches the files once its pages are stored.
void beforeAttachmentImportSave(Attachment& imported, const std::optional<Attachment>& local, const ApiParam&) {
    if (!imported.deleted) {
        const std::string path = imported.path.value_or("");
        if (!path.empty() && !AttachmentLDAO::isPlainPath(path)) {
            // Stored so that nothing is lost, but its file is never fetched here.
            LogService::error("attachment " + imported.toString(true) + ": path '" + printable(path) +
                              "' refused, it is not a plain path under the attachment folder");
            imported.isToDownload = false;
            return;
        }
        if (!local && !path.empty()) {
            // A full import has no local record to compare with: a file already on disk stays.
            const std::optional<std::string> file = AttachmentLDAO::localFileOf(path);
            if (file && FileTools::fileExists(*file)) {
                imported.isToDownload = false;
                return;
            }
        }
    }
    AttachmentLDAO::markImported(imported, local);
}

[[maybe_unused]] const bool installedParties = [] {
    ThirdPartyDAO::descriptor().local = localOpsOf<ThirdParty, ThirdPartyLDAO>();
    ContactDAO::descriptor().local = localOpsOf<Contact, ContactLDAO>();
    ActionDAO::descriptor().local = localOpsOf<Action, ActionLDAO>();
    ActionFolderDAO::descriptor().local = localOpsOf<ActionFolder, ActionFolderLDAO>();
    AttachmentDAO::descriptor().local = localOpsOf<Attachment, AttachmentLDAO>();
    AttachmentDAO::Files& files = AttachmentDAO::files();
    files.beforeImportSave = &beforeAttachmentImportSave;
    // Also the files that earlier runs could not bring.
    AttachmentDAO::descriptor().afterImport = [](ImportArgs& args) {
        AttachmentLDAO::downloadPending(*args.apiParam, args.cancelled);
    };
    files.upload = [](Attachment& a, const ApiParam& apiParam) { return AttachmentLDAO::uploadFile(a, apiParam); };
    files.resetCounts = [] { AttachmentLDAO::resetTransferCounts(); };
    return true;
}();

}  // namespace
}  // namespace neska
