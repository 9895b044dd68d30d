#include "base/services/http_form.h"

#include <cstddef>
#include <random>

namespace neska {

namespace {

constexpr char kFormHex[] = "0123456789ABCDEF";

bool formUnreserved(unsigned char c, std::string_view keep) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           keep.find(static_cast<char>(c)) != std::string_view::npos;
}

std::string formEncode(std::string_view text, std::string_view keep, bool blankAsPlus) {
    std::string out;
    out.reserve(text.size() * 3 / 2);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (formUnreserved(c, keep)) {
            out += static_cast<char>(c);
        } else if (c == ' ' && blankAsPlus) {
            out += '+';
        } else {
            out += '%';
            out += kFormHex[c >> 4];
            out += kFormHex[c & 15];
        }
    }
    return out;
}

// A name in a Content-Disposition header: quotes and line breaks encoded as browsers do, so that
// no name ends the header or adds one.
std::string formHeaderName(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

std::string formBoundary() {
    std::random_device rd;
    std::string out = "----neska-form-";
    for (int i = 0; i < 24; ++i) out += kFormHex[rd() & 15];
    return out;
}

}  // namespace

std::string HttpForm::encodeComponent(std::string_view text) { return formEncode(text, "-_.!~*'()", false); }

std::string HttpForm::urlEncoded(const Fields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += formEncode(name, "-_.*", true);
        out += '=';
        out += formEncode(value, "-_.*", true);
    }
    return out;
}

void MultipartBody::addField(std::string name, std::string value) {
    Part p;
    p.name = std::move(name);
    p.text = std::move(value);
    parts_.push_back(std::move(p));
}

void MultipartBody::addFile(std::string name, std::string fileName, std::string contentType, std::string_view bytes) {
    Part p;
    p.name = std::move(name);
    p.fileName = std::move(fileName);
    p.contentType = std::move(contentType);
    p.bytes = bytes;
    p.isFile = true;
    parts_.push_back(std::move(p));
}

std::string MultipartBody::body() {
    // A boundary that a part holds would cut it: another is drawn (the odds are nil, the cost one
    // scan).
    for (bool clash = true; clash;) {
        boundary_ = formBoundary();
        clash = false;
        for (const Part& p : parts_) {
            const std::string_view data = p.isFile ? p.bytes : std::string_view(p.text);
            if (data.find(boundary_) != std::string_view::npos) clash = true;
        }
    }
    std::vector<std::string> heads;
    size_t total = boundary_.size() + 8;
    for (const Part& p : parts_) {
        std::string head = "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + formHeaderName(p.name) + "\"";
        if (p.isFile)
            head += "; filename=\"" + formHeaderName(p.fileName) + "\"\r\nContent-Type: " + p.contentType;
        head += "\r\n\r\n";
        total += head.size() + (p.isFile ? p.bytes.size() : p.text.size()) + 2;
        heads.push_back(std::move(head));
    }
    std::string out;
    out.reserve(total);
    for (size_t i = 0; i < parts_.size(); ++i) {
        out += heads[i];
        if (parts_[i].isFile)
            out.append(parts_[i].bytes.data(), parts_[i].bytes.size());
        else
            out += parts_[i].text;
        out += "\r\n";
    }
    out += "--" + boundary_ + "--\r\n";
    return out;
}

}  // namespace neska
