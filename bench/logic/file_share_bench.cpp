// The cloud file share client against a share of its own on 127.0.0.1: 20 MB up and down, 1,000
// marked attachments synchronised, 1,000 pictures imported, and the file tree of 10,000 names.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "logic/business_logic/menu_tools/picture_item_to_attachment.h"
#include "logic/business_logic/menu_tools/sync_attachment.h"
#include "logic/file_sync/azure_sync.h"
#include "logic/file_sync/file_tree.h"
#include "model/om_api/item.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "support/bench_folder.h"

namespace neska {
namespace {

namespace fs = std::filesystem;

constexpr const char* kToken = "sig=BENCH";

// A share that keeps its files in memory and hands out its own credentials.
struct BenchShare {
    httplib::Server server;
    std::thread thread;
    // Stays 0 until the constructor binds the server. The credentials handler reads it only when a
    // request arrives, by which time it holds the real port.
    int port = 0;
    // The server answers requests on worker threads of its own, so the handlers of /share/ take
    // this lock before they touch the files.
    std::mutex mutex;
    std::map<std::string, std::string> files;

    BenchShare() {
        server.Get("/cloudstorageprovider", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"token\":\"" + std::string(kToken) + "\",\"shareUrl\":\"http://127.0.0.1:" +
                                std::to_string(port) + "/share\"}",
                            "application/json");
        });
        server.Put("/share/.*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            // Directories are not recorded. Creating one answers 201 however often it is asked,
            // and files can be stored under any path without it.
            if (req.get_param_value("restype") == "directory") {
                res.status = 201;
                return;
            }
            // Writes one piece of a file that an earlier request created at its full size. The
            // header reads like bytes=4194304-8388607: the 6 characters of "bytes=" are skipped
            // and the digits up to the dash give the offset 4194304. The offset must not lie past
            // the end of the stored string, or replace throws, so the creating request has to come
            // first.
            if (req.get_param_value("comp") == "range") {
                const std::string range = req.get_header_value("x-ms-range");
                size_t from = 0;
                std::from_chars(range.data() + 6, range.data() + range.find('-'), from);
                files[req.path].replace(from, req.body.size(), req.body);
                res.status = 201;
                return;
            }
            // A request with neither parameter creates the file: the header gives its final size
            // and the content starts as that many zero bytes, which the range requests then
            // overwrite in place. A file already stored under the path is replaced, and without a
            // size header n stays 0 and the file is empty.
            size_t n = 0;
            const std::string size = req.get_header_value("x-ms-content-length");
            std::from_chars(size.data(), size.data() + size.size(), n);
            files[req.path] = std::string(n, '\0');
            res.status = 201;
        });
        server.Get("/share/.*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            auto found = files.find(req.path);
            if (found == files.end()) {
                res.status = 404;
                res.set_content("<Error><Code>ResourceNotFound</Code></Error>", "application/xml");
                return;
            }
            res.set_content(found->second, "application/octet-stream");
        });
        // The port is bound before the thread starts, so it is known and no longer changes once
        // requests can come in. The wait below keeps the constructor from returning before the
        // server runs; a client calling earlier could fail.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
};

BenchShare& share() {
    // Never deleted: the listening thread is not joined, and destroying a joinable std::thread
    // would terminate the program.
    static BenchShare* s = new BenchShare();
    return *s;
}

void openCloud() {
    // Shared by the benchmarks that need the share, whichever runs first; later calls return at
    // once and keep the same folder and session.
    static bool opened = false;
    if (opened) return;
    opened = true;
    bench::openFolder("share");
    // Works on a copy, so the other fields of the access that the opened folder set are kept and
    // only the dbType changes.
    CloudDbAccess access = *SessionService::apiParam().cloudDbAccess;
    access.dbType = "logistics";
    SessionService::setCloudDbAccess(access);
    // Must come before the credentials are loaded, since this is the address of the bench share.
    // The first call of share() here also starts the server.
    SessionService::setBaseUrl("http://127.0.0.1:" + std::to_string(share().port) + "/");
    bench::check(AzureSync::loadCredentials() ? "" : AzureSync::errorMessage(), "the credentials");
}

std::string bigFile() {
    const std::string path = (FileTools::getTempDir() / "share-bench-20mb.bin").string();
    if (!FileTools::fileExists(path)) {
        std::string bytes(bench::sized<size_t>(20'000'000, 100'000), '\0');
        // A pattern that repeats every 251 bytes: byte 250 is 250, byte 251 is 0 again. The file
        // is written on the first call and found again by the later ones.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
        bench::check(FileTools::stringToFile(bytes, path), "the 20 MB file");
    }
    return path;
}

void BM_Upload20MB(benchmark::State& state) {
    openCloud();
    // Made before the loop, so that writing the source file is not part of the measured time.
    const std::string source = bigFile();
    for (auto _ : state) bench::check(AzureSync::uploadFile("NESKA_01", "big.bin", source, "SHARE"), "the upload");
}
BENCHMARK(BM_Upload20MB)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);

void BM_Download20MB(benchmark::State& state) {
    openCloud();
    // Uploads the file itself, so that this benchmark also works when it is run alone.
    bench::check(AzureSync::uploadFile("NESKA_01", "big.bin", bigFile(), "SHARE"), "the upload");
    const std::string target = (FileTools::getTempDir() / "share-bench-back.bin").string();
    for (auto _ : state) bench::check(AzureSync::downloadFile("NESKA_01", "big.bin", target, "SHARE"), "the download");
}
BENCHMARK(BM_Download20MB)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);

// 1,000 attachments marked to upload, each with a small file.
void BM_Sync1000Files(benchmark::State& state) {
    openCloud();
    const int n = bench::sized(1000, 20);
    for (auto _ : state) {
        // Every pass starts from the same state, prepared while the clock is stopped: the
        // attachments of the pass before are deleted and n new ones are marked to upload.
        state.PauseTiming();
        AttachmentLDAO::deleteAllSync();
        for (int i = 0; i < n; ++i) {
            Attachment a = AttachmentLDAO::create().value();
            a.table = "DOCHEAD";
            a.key = "K";
            a.name = bench::code("F", i);
            a.path = a.name + ".pdf";
            a.isToUpload = true;
            bench::check(AttachmentLDAO::justSaveSync(a), "an attachment");
            // The file goes to the attachment folder under the path stored in the record, so that
            // the record and the file on disk match.
            bench::check(FileTools::stringToFile("small file " + a.name, AttachmentLDAO::_getDirAttachSlash() + *a.path),
                         "its file");
        }
        state.ResumeTiming();
        const ProcessBL p = SyncAttachment::definition().run({}, false);
        // Status 2 is the only one taken as a successful run; any other marks the benchmark as
        // failed, with the summary of the process as the reason.
        if (p.status != 2) state.SkipWithError(p.resultSummary.c_str());
    }
}
BENCHMARK(BM_Sync1000Files)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<3>);

// 1,000 pictures of 1,000 items imported into a folder that has none.
void BM_Import1000Pictures(benchmark::State& state) {
    openCloud();
    const int n = bench::sized(1000, 20);
    const fs::path source = FileTools::getTempDir() / "share-bench-pictures";
    // The library may call this function more than once, while the items and pictures stay in
    // place; the flag keeps them from being made twice.
    static bool made = false;
    if (!made) {
        made = true;
        fs::create_directories(source);
        for (int i = 0; i < n; ++i) {
            Item item = ItemLDAO::create().value();
            item.itemId = bench::code("P", i);
            item.names = {item.itemId};
            bench::check(ItemLDAO::justSaveSync(item), "an item");
            // The file name is the item's id with .JPG in capitals, which is what ties a picture
            // to its item. The content is a short text, not a real image.
            bench::check(FileTools::stringToFile("jpeg bytes " + item.itemId, (source / (item.itemId + ".JPG")).string()),
                         "a picture");
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Without this the second pass would find the attachments imported by the first one.
        AttachmentLDAO::deleteAllSync();
        state.ResumeTiming();
        const ProcessBL p = PictureItemToAttachment::definition().run({{"sourcePath", source.string()}}, false);
        if (p.status != 2) state.SkipWithError(p.resultSummary.c_str());
    }
}
BENCHMARK(BM_Import1000Pictures)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<3>);

std::vector<CombinedFileInfo> treeInfos(int n) {
    std::vector<CombinedFileInfo> infos;
    for (int i = 0; i < n; ++i) {
        CombinedFileInfo info;
        // Spreads the files over 100 folders by i % 100: with 10,000 names each folder gets 100
        // files, with 100 names each gets one.
        info.name = "NESKA_01/DB/" + bench::code("D", i % 100, 3) + "/" + bench::code("F", i) + ".pdf";
        info.inCloud = true;
        info.cloudModified = DateTime::local(2024, 3, 5);
        infos.push_back(std::move(info));
    }
    // The loop above moves to another folder with every name, so the sort is what brings the files
    // of one folder next to each other.
    std::sort(infos.begin(), infos.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return infos;
}

void BM_BuildTree10000(benchmark::State& state) {
    const std::vector<CombinedFileInfo> infos = treeInfos(bench::sized(10000, 100));
    for (auto _ : state) benchmark::DoNotOptimize(buildFileTree(infos));
}
BENCHMARK(BM_BuildTree10000)->Unit(benchmark::kMillisecond);

void BM_UpdateOneNode(benchmark::State& state) {
    const std::vector<CombinedFileInfo> infos = treeInfos(bench::sized(10000, 100));
    std::vector<FileNode> tree = buildFileTree(infos);
    // Takes the entry in the middle of the sorted list, index 5,000 of 10,000, rather than one at
    // either end.
    CombinedFileInfo changed = infos[infos.size() / 2];
    for (auto _ : state) {
        // Flipped on every pass, so that each update differs from the one before it.
        changed.isLocal = !changed.isLocal;
        benchmark::DoNotOptimize(updateFileNode(tree, changed.name, changed));
    }
}
BENCHMARK(BM_UpdateOneNode)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace neska

int main(int argc, char** argv) { return neska::bench::runBenchmarks(argc, argv); }
