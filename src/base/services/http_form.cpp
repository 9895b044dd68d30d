/*
 * Turns form data into request bodies of two kinds, both as one string. The URL-encoded kind runs
 * names and values through one percent-encoder, steered by the punctuation it may keep. The
 * multipart kind queues parts in parts_, and body() then writes them in order between boundary
 * lines. The drawn boundary stays in boundary_, where contentType() reads it, so the header value
 * has to be taken after body() has run.
 */
#include "base/services/http_form.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace neska {

namespace {

constexpr char kFormHex[] = "0123456789ABCDEF";

// Takes an unsigned byte, so bytes from 0x80 up fall outside each range and get encoded, whatever
// the locale.
bool formUnreserved(unsigned char c, std::string_view keep) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           keep.find(static_cast<char>(c)) != std::string_view::npos;
}

// Works byte by byte: "é" in UTF-8 (C3 A9) becomes "%C3%A9". With blankAsPlus a real "+" must stay
// out of keep; it then becomes "%2B" and cannot be read back as a blank.
std::string formEncode(std::string_view text, std::string_view keep, bool blankAsPlus) {
    std::string out;
    out.reserve(text.size() * 3 / 2);
    for (char ch : text) {
        // A signed char could be negative, and c >> 4 would then index before the digit table.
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

// The length is the same at each call, 15 fixed characters and 24 random digits; body() relies on
// that when it swaps one boundary for another.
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
        // Testing out works even for an empty first pair, as that has already written "=": two
        // pairs ("", "") and ("a", "b") give "=&a=b".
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
    // Only the view is kept, so the caller's buffer must stay alive and unchanged until body() has
    // returned.
    p.bytes = bytes;
    p.isFile = true;
    parts_.push_back(std::move(p));
}

void MultipartBody::addFile(std::string name, std::string fileName, std::string contentType, size_t sizeHint,
                            Writer write) {
    Part p;
    p.name = std::move(name);
    p.fileName = std::move(fileName);
    p.contentType = std::move(contentType);
    p.write = std::move(write);
    p.sizeHint = sizeHint;
    p.isFile = true;
    parts_.push_back(std::move(p));
}

// The parts stay queued, so a second call writes them again under a new boundary, and
// contentType() then fits only the newer body.
std::string MultipartBody::body() {
    boundary_ = formBoundary();
    // An upper estimate apart from the writers' hints: an encoded character in a name grows from
    // one byte to three, and the fixed text of a file part takes 78 of the 96 bytes.
    size_t total = boundary_.size() + 8;
    for (const Part& p : parts_)
        total += boundary_.size() + 3 * (p.name.size() + p.fileName.size()) + p.contentType.size() + 96 +
                 (p.write ? p.sizeHint : p.isFile ? p.bytes.size() : p.text.size());
    std::string out;
    out.reserve(total);
    std::vector<size_t> marks;                       // where each boundary stands
    std::vector<std::pair<size_t, size_t>> content;  // each part's bytes
    for (const Part& p : parts_) {
        out += "--";
        marks.push_back(out.size());
        out += boundary_;
        out += "\r\nContent-Disposition: form-data; name=\"" + formHeaderName(p.name) + "\"";
        if (p.isFile) out += "; filename=\"" + formHeaderName(p.fileName) + "\"\r\nContent-Type: " + p.contentType;
        out += "\r\n\r\n";
        // Positions are kept as offsets, since a growing string may move and leave pointers or
        // iterators dangling.
        const size_t start = out.size();
        if (p.write)
            p.write(out);
        else if (p.isFile)
            out.append(p.bytes.data(), p.bytes.size());
        else
            out += p.text;
        // The end is measured after the write, so a writer that adds more or less than its
        // sizeHint is still scanned in full.
        content.emplace_back(start, out.size());
        out += "\r\n";
    }
    out += "--";
    marks.push_back(out.size());
    out += boundary_;
    out += "--\r\n";
    // A boundary that a part holds would cut it: another is drawn (the odds are nil, the cost one
    // scan). All are as long, so the written body is mended in place.
    const auto clashes = [&] {
        // The searcher refers to boundary_ itself, so it is built anew for each scan after a
        // redraw.
        const std::boyer_moore_horspool_searcher find(boundary_.begin(), boundary_.end());
        for (const auto& [start, end] : content) {
            const auto from = out.begin() + static_cast<std::ptrdiff_t>(start);
            const auto to = out.begin() + static_cast<std::ptrdiff_t>(end);
            if (std::search(from, to, find) != to) return true;
        }
        return false;
    };
    while (clashes()) {
        boundary_ = formBoundary();
        for (size_t at : marks) out.replace(at, boundary_.size(), boundary_);
    }
    return out;
}

}  // namespace neska
