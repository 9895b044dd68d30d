#pragma once

#include <QImage>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace neska {

// The pictures of one rendering, made by the renderer and handed to every image it draws, so
// that an address is downloaded once per document; also the limits of the downloads.
class PdfImageCache {
public:
    static constexpr int64_t kDefaultTimeoutMs = 10'000;
    static constexpr int64_t kDefaultMaxBytes = 5 * 1024 * 1024;
    static constexpr int64_t kDefaultMaxPixels = 40'000'000;

    int64_t timeoutMs = kDefaultTimeoutMs;  // the whole download
    int64_t maxBytes = kDefaultMaxBytes;    // the body of a download
    int64_t maxPixels = kDefaultMaxPixels;  // width times height of any picture, read before decoding

    const QImage* find(const std::string& url) const;
    void put(const std::string& url, const QImage& image);
    int downloads() const { return downloads_; }

private:
    friend class ImageStyle;
    std::map<std::string, QImage> images_;
    int downloads_ = 0;
};

// The picture of an image element.
class ImageStyle {
public:
    // With the logo flag and a logo setting, the logo file; else the "url" of the source
    // object; else the program's placeholder picture. Throws PdfStyleError with a text that
    // starts with "Failed to load image" when a picture cannot be had.
    static QImage fetchImage(bool logo, const nlohmann::ordered_json& source, PdfImageCache& cache);
    // One GET of an http or https address (redirects followed, to http or https only), within
    // the cache's limits; a second call for the same address takes the cached picture.
    static QImage downloadImage(const std::string& url, PdfImageCache& cache);

    // The picture in the bytes, refused when larger than maxPixels or not decodable.
    static QImage decode(const QByteArray& bytes, int64_t maxPixels);
    // "images/your_logo.jpg" of the program's assets, read once per process.
    static QImage placeholder();
};

}  // namespace neska
