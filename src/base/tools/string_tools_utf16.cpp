// The UTF-16 view of texts and the basic text operations that every other helper uses.
#include <QString>

#include "base/tools/string_tools.h"

namespace neska {

namespace {

QString toQ(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string fromQ(const QString& q) {
    QByteArray b = q.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

}  // namespace

std::u16string StringTools::toUtf16(std::string_view utf8) {
    QString q = toQ(utf8);
    return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size()));
}

std::string StringTools::fromUtf16(std::u16string_view utf16) {
    return fromQ(QString(reinterpret_cast<const QChar*>(utf16.data()), static_cast<qsizetype>(utf16.size())));
}

int64_t StringTools::length(std::string_view utf8) {
    // Fast path: pure ASCII has one code unit per byte.
    bool ascii = true;
    for (unsigned char c : utf8) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return static_cast<int64_t>(utf8.size());
    return static_cast<int64_t>(toQ(utf8).size());
}

std::string StringTools::substring(std::string_view utf8, int64_t start, int64_t count) {
    std::u16string u = toUtf16(utf8);
    int64_t len = static_cast<int64_t>(u.size());
    if (start < 0) start = 0;
    if (start >= len) return {};
    int64_t end = (count < 0 || count > len - start) ? len : start + count;  // no overflow for huge counts
    return fromUtf16(std::u16string_view(u).substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

std::string StringTools::right(std::string_view utf8, int64_t count) {
    int64_t len = length(utf8);
    if (count >= len) return std::string(utf8);
    if (count <= 0) return {};
    return substring(utf8, len - count);
}

std::string StringTools::padRight(std::string_view utf8, int64_t width) {
    std::string text(utf8);
    const int64_t len = length(utf8);
    if (len < width) text.append(static_cast<size_t>(width - len), ' ');
    return text;
}

std::string StringTools::padLeft(std::string_view utf8, int64_t width) {
    const int64_t len = length(utf8);
    if (len >= width) return std::string(utf8);
    return std::string(static_cast<size_t>(width - len), ' ') + std::string(utf8);
}

std::string StringTools::toUpper(std::string_view utf8) { return fromQ(toQ(utf8).toUpper()); }
std::string StringTools::toLower(std::string_view utf8) { return fromQ(toQ(utf8).toLower()); }
std::string StringTools::trim(std::string_view utf8) { return fromQ(toQ(utf8).trimmed()); }

std::string StringTools::trimRight(std::string_view utf8) {
    QString q = toQ(utf8);
    qsizetype n = q.size();
    while (n > 0 && q.at(n - 1).isSpace()) --n;
    return fromQ(q.left(n));
}

std::string StringTools::replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(text);
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::vector<std::string> StringTools::split(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    if (separator.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    size_t pos = 0;
    while (true) {
        size_t hit = text.find(separator, pos);
        if (hit == std::string_view::npos) break;
        parts.emplace_back(text.substr(pos, hit - pos));
        pos = hit + separator.size();
    }
    parts.emplace_back(text.substr(pos));
    return parts;
}

std::string StringTools::join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out.append(separator);
        out.append(parts[i]);
    }
    return out;
}

}  // namespace neska
