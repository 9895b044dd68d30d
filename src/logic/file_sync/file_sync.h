#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"

namespace neska {

// One file of a listing. `name` is the path below the share and below the documents folder,
// "/"-separated and led by the folder pair ("NESKA_01/ACME/sub/a.pdf").
struct FileSyncEntry {
    std::string name;
    std::optional<DateTime> lastModified;  // the share's or the file's; none when the share gave none
    std::string fullPath;                  // local files only
    int64_t size = 0;
};

// The file share as the file tree view sees it: one folder pair (folder1, folder2) on the share
// mirrored in the same folders of the user's documents folder. It works on AzureSync's share,
// with its address and token (loaded when missing), and through its transfers. Every name it takes must lie below the folder pair: an absolute path, a drive or ".." is refused
// and never read, written or deleted.
class FileSync {
public:
    // The share's address, no trailing "/"; empty when none is known.
    static std::string topUrl();
    static std::string getToken();
    // The user's documents folder.
    static std::string appDir();

    // The files below folder1/folder2 on the share, every directory walked and every page of
    // its listing read. A folder pair the share does not have is made and lists nothing.
    // Network: may call the server; run it as a background job.
    static Result<std::vector<FileSyncEntry>> listFilesCloud(const std::string& folder1, const std::string& folder2);
    // The files below folder1/folder2 of the documents folder (made when missing); links are
    // not followed.
    static Result<std::vector<FileSyncEntry>> listFilesLocal(const std::string& folder1, const std::string& folder2);
    // Brings the share's file of that name into the documents folder; its local path.
    // Network: may call the server; run it as a background job.
    static Result<std::string> downloadFile(const std::string& folder1, const std::string& name,
                                            const std::string& folder2);
    // Sends the local file of that name to the share, its directories made first.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string uploadFile(const std::string& folder1, const std::string& folder2,
                                                const std::string& name);
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string deleteFileCloud(const std::string& folder1, const std::string& folder2,
                                                     const std::string& name);
    // No error when the file is already gone.
    [[nodiscard]] static std::string deleteFileLocal(const std::string& folder1, const std::string& folder2,
                                                     const std::string& name);
    // Every local file of the folder pair, in order; the first failure ends it.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string uploadAll(const std::string& folder1, const std::string& folder2);

    // The part of the name below folder1/folder2, or none when the name does not lie there or
    // holds an absolute, drive or ".." part.
    static std::optional<std::string> relativeName(const std::string& folder1, const std::string& folder2,
                                                   const std::string& name);
    // "Tue, 05 Mar 2024 13:30:00 GMT" as a local date-time; none when it is not that form.
    static std::optional<DateTime> parseHttpDate(const std::string& text);
};

}  // namespace neska
