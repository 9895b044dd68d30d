/*
 * Merges the share's and the local listing into one record per name and turns the records into a
 * sorted tree of directories and files. The usual path is combineListings, then buildFileTree;
 * after a transfer or delete, updateFileNode changes a single node without a rebuild. Names are
 * split at "/" and followed one component per level. Each level keeps directories before files,
 * each group by name, and updateFileNode depends on that order for its binary search, so code that
 * adds or renames nodes must keep it.
 */
#include "logic/file_sync/file_tree.h"

#include <algorithm>
#include <map>

#include "base/tools/string_tools.h"

namespace neska {

namespace {

bool nodeBefore(const FileNode& a, const FileNode& b) {
    // The kind decides first, so a directory and a file of the same name are two different
    // siblings. Names compare by character code: "B" comes before "a".
    if (a.isDirectory != b.isDirectory) return a.isDirectory;
    return a.name < b.name;
}

// Where the component sits (or would sit) among sorted siblings.
std::vector<FileNode>::iterator findChild(std::vector<FileNode>& level, const std::string& name, bool directory) {
    // lower_bound compares whole nodes, so the wanted name and kind are put into one. The level
    // must be sorted by nodeBefore.
    FileNode probe;
    probe.name = name;
    probe.isDirectory = directory;
    auto it = std::lower_bound(level.begin(), level.end(), probe, nodeBefore);
    // lower_bound answers the first node not before the probe, which may be a different one; only
    // an exact match counts, anything else gives end().
    if (it != level.end() && it->name == name && it->isDirectory == directory) return it;
    return level.end();
}

}  // namespace

std::vector<CombinedFileInfo> combineListings(const std::vector<FileSyncEntry>& cloud,
                                              const std::vector<FileSyncEntry>& local) {
    // The map both joins and sorts. The first use of a name creates its record, and the local loop
    // then fills in the same one, so a file on both sides has both flags set. If a listing repeats
    // a name, its last entry wins.
    std::map<std::string, CombinedFileInfo> byName;
    for (const FileSyncEntry& e : cloud) {
        CombinedFileInfo& i = byName[e.name];
        i.name = e.name;
        // Kept apart from the date, because a file can be on the share without a known date.
        i.inCloud = true;
        i.cloudModified = e.lastModified;
    }
    for (const FileSyncEntry& e : local) {
        CombinedFileInfo& i = byName[e.name];
        i.name = e.name;
        i.isLocal = true;
        i.localModified = e.lastModified;
    }
    std::vector<CombinedFileInfo> out;
    out.reserve(byName.size());
    for (auto& [name, info] : byName) out.push_back(std::move(info));
    return out;
}

std::vector<FileNode> buildFileTree(const std::vector<CombinedFileInfo>& infos) {
    // Built through maps keyed by component, then turned into sorted vectors.
    struct Level {
        std::map<std::string, Level> dirs;
        // Points into `infos`, which outlives this function's maps; the record is copied only when
        // its node is made.
        std::map<std::string, const CombinedFileInfo*> files;
    };
    Level top;
    for (const CombinedFileInfo& info : infos) {
        const std::vector<std::string> parts = StringTools::split(info.name, "/");
        Level* level = &top;
        // "P/Q/sub/a.pdf" goes down through P, Q and sub, each made on first use, and a.pdf lands
        // in the files of the last. Writing i + 1 < size avoids the wrap-around that size() - 1
        // would have with no parts.
        for (size_t i = 0; i + 1 < parts.size(); ++i) level = &level->dirs[parts[i]];
        level->files[parts.back()] = &info;
    }
    struct Convert {
        // A static member of a local struct can call itself by name, which a plain lambda cannot.
        static std::vector<FileNode> run(const Level& level) {
            std::vector<FileNode> nodes;
            nodes.reserve(level.dirs.size() + level.files.size());
            for (const auto& [name, sub] : level.dirs) {
                FileNode d;
                d.name = name;
                d.isDirectory = true;
                d.children = run(sub);
                nodes.push_back(std::move(d));
            }
            for (const auto& [name, info] : level.files) {
                FileNode f;
                f.name = name;
                f.fileInfo = *info;
                nodes.push_back(std::move(f));
            }
            return nodes;  // maps are ordered: directories, then files, each by name
        }
    };
    return Convert::run(top);
}

bool updateFileNode(std::vector<FileNode>& nodes, const std::string& name, const std::optional<CombinedFileInfo>& info) {
    const std::vector<std::string> parts = StringTools::split(name, "/");
    std::vector<FileNode>* level = &nodes;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        // Directories are only looked up, never made: a name under an unknown directory answers
        // false and changes nothing.
        auto dir = findChild(*level, parts[i], true);
        if (dir == level->end()) return false;
        level = &dir->children;
    }
    auto file = findChild(*level, parts.back(), false);
    if (file == level->end()) return false;
    if (info) {
        // The whole record is replaced, not merged, so the caller must pass the state of both
        // sides.
        file->fileInfo = *info;
    } else {
        // Erasing keeps the order of the rest but moves later siblings, so pointers from
        // findFileNode into this level no longer hold.
        level->erase(file);
    }
    return true;
}

const FileNode* findFileNode(const std::vector<FileNode>& nodes, const std::string& name) {
    const std::vector<std::string> parts = StringTools::split(name, "/");
    const std::vector<FileNode>* level = &nodes;
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        // Every component but the last must be a directory and the last must be a file, so the
        // name of a directory alone gives null. This search does not need the sorted order.
        auto it = std::find_if(level->begin(), level->end(),
                               [&](const FileNode& n) { return n.name == parts[i] && n.isDirectory != last; });
        if (it == level->end()) return nullptr;
        // Points into the tree and holds only until the vector around it changes.
        if (last) return &*it;
        level = &it->children;
    }
    return nullptr;
}

std::vector<CombinedFileInfo> cloudFiles(const std::vector<FileNode>& nodes) {
    std::vector<CombinedFileInfo> out;
    struct Walk {
        static void run(const std::vector<FileNode>& level, std::vector<CombinedFileInfo>& out) {
            for (const FileNode& n : level) {
                if (n.isDirectory) {
                    run(n.children, out);
                } else if (n.fileInfo && n.fileInfo->inCloud) {
                    // Copies are collected, so the caller may change the tree while working
                    // through the list.
                    out.push_back(*n.fileInfo);
                }
            }
        }
    };
    Walk::run(nodes, out);
    return out;
}

std::string fileDateText(const DateTime& date) { return date.format("yyyy-MM-dd HH:mm:ss.SSS"); }

std::string fileDatesLine(const CombinedFileInfo& info) {
    std::vector<std::string> parts;
    // A side that has the file but no date shows "-", as in "AZURE: - | LOCAL: 2024-03-05
    // 14:30:00.000". A side without the file is left out.
    if (info.inCloud) parts.push_back("AZURE: " + (info.cloudModified ? fileDateText(*info.cloudModified) : std::string("-")));
    if (info.isLocal) parts.push_back("LOCAL: " + (info.localModified ? fileDateText(*info.localModified) : std::string("-")));
    return StringTools::join(parts, " | ");
}

}  // namespace neska
