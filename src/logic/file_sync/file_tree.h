#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "logic/file_sync/file_sync.h"

namespace neska {

// One file known on either side: its name ("/"-separated, led by the folder pair) and the
// dates of the share's and of the local copy (none where there is none).
struct CombinedFileInfo {
    std::string name;
    std::optional<DateTime> cloudModified;
    std::optional<DateTime> localModified;
    bool inCloud = false;
    bool isLocal = false;
};

// One node of the tree: a directory with its children, or a file with its information.
struct FileNode {
    std::string name;  // one path component
    bool isDirectory = false;
    std::vector<FileNode> children;
    std::optional<CombinedFileInfo> fileInfo;
};

// The union of both listings by name, sorted by name.
std::vector<CombinedFileInfo> combineListings(const std::vector<FileSyncEntry>& cloud,
                                              const std::vector<FileSyncEntry>& local);
// The top level of the tree; each level holds directories first, then files, by name in plain
// character order.
std::vector<FileNode> buildFileTree(const std::vector<CombinedFileInfo>& infos);
// The file node of that name takes the new information, or goes when there is none; directories
// that become empty stay. False when no node has that name.
bool updateFileNode(std::vector<FileNode>& nodes, const std::string& name, const std::optional<CombinedFileInfo>& info);
// The file node of that name, or null.
const FileNode* findFileNode(const std::vector<FileNode>& nodes, const std::string& name);
// Every file of the tree known to the share, at any depth, in tree order.
std::vector<CombinedFileInfo> cloudFiles(const std::vector<FileNode>& nodes);
// The text of a date as the view shows it ("2024-03-05 14:30:00.000").
std::string fileDateText(const DateTime& date);
// The second line of a file entry: "AZURE: <date>", "LOCAL: <date>" or both joined by " | ".
std::string fileDatesLine(const CombinedFileInfo& info);

}  // namespace neska
