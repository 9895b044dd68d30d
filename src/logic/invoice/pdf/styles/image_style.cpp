/*
 * Turns an image element into a decoded QImage by trying a configured logo file, then an address,
 * then a bundled placeholder. fetchImage makes that choice, and whichever source wins, its raw
 * bytes end in decode, which applies the pixel limit. The PdfImageCache handed in carries both the
 * limits and the pictures already downloaded; the logo file is read again on each call, while the
 * placeholder stays for the whole process. Failures found here leave as PdfStyleError through one
 * shared message prefix.
 */
#include "logic/invoice/pdf/styles/image_style.h"

#include "logic/invoice/pdf/styles/generic_style.h"
#include "base/services/file_tools.h"
#include "base/services/http_client.h"
#include "base/services/session_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings.h"

#include <nlohmann/json.hpp>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <filesystem>
#include <mutex>
#include <optional>

namespace neska {

using json = nlohmann::ordered_json;

namespace {

constexpr const char* kImageFailed = "Failed to load image";

[[noreturn]] void failImage(const std::string& why) { throw PdfStyleError(std::string(kImageFailed) + ": " + why); }

// Whether path, with links and ".." resolved, lies inside dir.
bool isInsideDir(const std::filesystem::path& path, const std::filesystem::path& dir) {
    // weakly_canonical also resolves a path whose last parts do not exist yet. An error while
    // resolving either path counts as "not inside".
    std::error_code ec;
    const auto p = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    const auto d = std::filesystem::weakly_canonical(dir, ec);
    if (ec) return false;
    auto pi = p.begin();
    // Compared part by part, not as text: for dir "/a/b" the path "/a/bc/x" fails at "bc" against
    // "b", although it starts with the same characters.
    for (auto di = d.begin(); di != d.end(); ++di, ++pi) {
        if (di->empty()) continue;  // a trailing separator
        if (pi == p.end() || *pi != *di) return false;
    }
    return pi != p.end();
}

// The logo file named by the setting: a plain name under the folder's attachment folder, or a
// full path inside the user's documents folder.
std::filesystem::path logoPath(const std::string& setting) {
    // The text "/Documents/" alone decides how the setting is read: with it as a full path,
    // without it as a name in the attachment folder.
    if (setting.find("/Documents/") != std::string::npos) {
        const std::filesystem::path docs = FileTools::getDocumentsDir();
        if (!isInsideDir(setting, docs))
            failImage("the logo '" + setting + "' is not inside the documents folder " + docs.string());
        return setting;
    }
    if (!FileTools::isPlainName(setting))
        failImage("the logo '" + setting + "' is not a plain file name of the attachment folder");
    const std::filesystem::path dir = FileTools::getDbDataAttachDir(SessionService::dbName());
    std::filesystem::path path = dir / setting;
    // A plain name can still be a link that leads out of the folder, so the resolved path is
    // checked as well.
    if (!isInsideDir(path, dir)) failImage("the logo '" + setting + "' is not inside the attachment folder");
    return path;
}

// An empty result means only that no logo is set (no text, or an empty one). A logo that is set
// but cannot be used throws, so it is never silently replaced by another picture.
std::optional<QImage> logoImage(int64_t maxPixels) {
    const DynValue value = Settings::get("STANDARD_LAYOUT_LOGO_FILE_PATH");
    const std::string setting = value.isString() ? value.asString() : std::string();
    if (setting.empty()) return std::nullopt;
    const std::filesystem::path path = logoPath(setting);
    auto [bytes, error] = FileTools::fileToBytes(path.string());
    if (!error.empty()) failImage(error);
    return ImageStyle::decode(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
                              maxPixels);
}

// Whole seconds are shown as such: 10000 gives "10 s", 1500 gives "1500 ms".
std::string timeoutText(int64_t ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

// The pointer goes into the map. Adding other addresses leaves it valid, but a put for the same
// address overwrites the picture it points to.
const QImage* PdfImageCache::find(const std::string& url) const {
    auto it = images_.find(url);
    return it == images_.end() ? nullptr : &it->second;
}

void PdfImageCache::put(const std::string& url, const QImage& image) { images_[url] = image; }

QImage ImageStyle::decode(const QByteArray& bytes, int64_t maxPixels) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is asked for before the pixels are read, so an oversized picture is refused without
    // being decoded. A format that cannot tell its size beforehand is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) failImage("the picture cannot be read (" + reader.errorString().toStdString() + ")");
    // Multiplied in 64 bits: 50000 x 50000 is 2,500,000,000, which does not fit a 32-bit int.
    if (static_cast<int64_t>(size.width()) * size.height() > maxPixels)
        failImage("the picture has " + std::to_string(size.width()) + " x " + std::to_string(size.height()) +
             " pixels, more than " + std::to_string(maxPixels));
    QImage image = reader.read();
    if (image.isNull()) failImage("the picture cannot be decoded (" + reader.errorString().toStdString() + ")");
    return image;
}

QImage ImageStyle::placeholder() {
    static std::mutex mutex;
    static QImage image;
    // The lock covers both the test and the loading, so two renderings at once load the file one
    // after the other at most. If loading throws, image stays null and the next call tries again.
    std::lock_guard lock(mutex);
    if (!image.isNull()) return image;
    const auto path = std::filesystem::path(Assets::assetsDir()) / "images" / "your_logo.jpg";
    auto [bytes, error] = FileTools::fileToBytes(path.string());
    if (!error.empty()) failImage("the placeholder picture is missing: " + error);
    // This picture outlives the rendering that first asks for it, so the default limit applies and
    // not that of one cache.
    image = decode(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
                   PdfImageCache::kDefaultMaxPixels);
    return image;
}

QImage ImageStyle::downloadImage(const std::string& url, PdfImageCache& cache) {
    if (const QImage* known = cache.find(url)) return *known;
    const std::string scheme = StringTools::toLower(url.substr(0, 8));
    if (!StringTools::startsWith(scheme, "http://") && !StringTools::startsWith(scheme, "https://"))
        failImage("only http and https addresses are read, not '" + HttpClient::urlForLog(url) + "'");
    HttpRequest request;
    request.url = url;
    request.timeoutMs = cache.timeoutMs;
    request.followRedirects = true;
    request.maxBodyBytes = cache.maxBytes;
    HttpResponse response;
    // Counted before sending, so failed attempts are included and cache hits are not.
    ++cache.downloads_;
    try {
        response = HttpClient::send(request);
    } catch (const HttpBodyTooLargeException&) {
        failImage("the picture is larger than " + std::to_string(cache.maxBytes) + " bytes");
    } catch (const HttpTimeoutException&) {
        failImage("no answer within " + timeoutText(cache.timeoutMs) + " from " + HttpClient::urlForLog(url));
    } catch (const HttpException& e) {
        failImage(e.what());
    }
    if (response.statusCode != 200) throw PdfStyleError(kImageFailed);
    QImage image = decode(QByteArray(response.body.data(), static_cast<qsizetype>(response.body.size())), cache.maxPixels);
    // Stored only once decoded: an address that failed is requested again at its next use.
    cache.put(url, image);
    return image;
}

QImage ImageStyle::fetchImage(bool logo, const json& source, PdfImageCache& cache) {
    if (logo) {
        // The logo flag without a logo setting is no error; the source object is then used as for
        // any other image.
        if (std::optional<QImage> image = logoImage(cache.maxPixels)) return *image;
    }
    if (source.is_object()) {
        auto url = source.find("url");
        if (url != source.end()) {
            // A "url" that is present must be usable: a wrong type fails here and an empty text
            // fails in downloadImage. Only a missing key or a source that is no object leads to
            // the placeholder.
            if (!url->is_string()) failImage("\"url\" is not a text");
            return downloadImage(url->get<std::string>(), cache);
        }
    }
    return placeholder();
}

}  // namespace neska
