#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace neska {

// The bodies of HTML-form requests, for the HttpClient: URL-encoded fields and multipart uploads.
class HttpForm {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    // URI-component percent-encoding: letters, digits and "-_.!~*'()" stay, every other byte of
    // the UTF-8 text becomes "%" and two upper-case hexadecimal digits (a blank is "%20").
    static std::string encodeComponent(std::string_view text);
    // "application/x-www-form-urlencoded" in UTF-8: name=value pairs in the given order joined by
    // "&", a blank as "+".
    static std::string urlEncoded(const Fields& fields);
    static constexpr const char* kUrlEncodedType = "application/x-www-form-urlencoded";
};

// A "multipart/form-data" body. Text parts are copied; a file part's bytes are only referred to
// until body() has written them, so a large file is copied once, or written by the part's own
// writer straight into the body (a file read from disk into it).
class MultipartBody {
public:
    // Appends the part's bytes to the body; may throw, body() then throws.
    using Writer = std::function<void(std::string& body)>;

    void addField(std::string name, std::string value);
    void addFile(std::string name, std::string fileName, std::string contentType, std::string_view bytes);
    // sizeHint: the bytes the writer is expected to add, reserved up front.
    void addFile(std::string name, std::string fileName, std::string contentType, size_t sizeHint, Writer write);

    // Writes the body with a boundary found in none of the parts; contentType() names it after.
    std::string body();
    // "multipart/form-data; boundary=..."
    std::string contentType() const { return "multipart/form-data; boundary=" + boundary_; }

private:
    struct Part {
        std::string name;
        std::string fileName;  // empty for a text part
        std::string contentType;
        std::string text;
        std::string_view bytes;
        Writer write;
        size_t sizeHint = 0;
        bool isFile = false;
    };
    std::vector<Part> parts_;
    std::string boundary_;
};

}  // namespace neska
