// The operations of the application on texts. Widths, cuts and lengths count UTF-16
// code units through the helpers of string_tools_utf16.cpp.
#include <QByteArray>
#include <QStringDecoder>

#include <cstdio>
#include <exception>
#include <regex>
#include <stdexcept>

#include "base/tools/log_sink.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"

#include <cstdint>

namespace neska {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetterOrDigit(char c) { return isAsciiLetter(c) || isAsciiDigit(c); }

// The accent group of an upper-case code unit, or the unit itself.
char16_t accentGroup(char16_t c) {
    switch (c) {
        case u'\u00C9': case u'\u00C8': case u'\u00CA': case u'\u00CB': return u'E';  // É È Ê Ë
        case u'\u00C0': case u'\u00C2': case u'\u00C4': return u'A';                   // À Â Ä
        case u'\u00CE': case u'\u00CF': return u'I';                                   // Î Ï
        case u'\u00D4': case u'\u00D6': return u'O';                                   // Ô Ö
        case u'\u00D9': case u'\u00DB': case u'\u00DC': return u'U';                   // Ù Û Ü
        default: return c;
    }
}

QByteArray toBytes(std::string_view s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
std::string fromBytes(const QByteArray& b) { return std::string(b.constData(), static_cast<size_t>(b.size())); }

}  // namespace

std::string StringTools::dynamicToString(const DynValue& value, std::optional<int> width, bool leftAlign) {
    auto cell = [&](std::string text) { return width ? _left(text, *width) : text; };
    auto number = [&](std::string text) { return width && leftAlign ? _left(text, *width) : text; };
    if (value.isNull()) return cell("null");
    if (value.isString()) return cell(value.asString());
    if (value.isInt()) return number(std::to_string(value.asInt()));
    if (value.isDouble()) return number(NumericTools::formatFixed(value.asDouble(), 2));
    // The pattern of DateTools::ddMMyyHHmm.
    if (value.isDateTime()) return cell(value.asDateTime().format("dd/MM/yy HH:mm"));
    if (value.isBool()) return cell(value.asBool() ? "X" : "");
    return {};
}

std::string StringTools::_left(std::string_view text, int n) {
    if (n <= 0) return {};
    const int64_t len = length(text);
    if (len > n) return left(text, n);
    std::string out(text);
    out.append(static_cast<size_t>(n - len), ' ');
    return out;
}

std::string StringTools::concatenate(const std::vector<std::optional<std::string>>& texts, std::string_view separator) {
    std::string out;
    bool first = true;
    for (const auto& t : texts) {
        if (!t || t->empty()) continue;
        if (!first) out.append(separator);
        out.append(*t);
        first = false;
    }
    return out;
}

std::string StringTools::toProper(std::string_view text) {
    const std::u16string u = toUtf16(trim(text));
    if (u.empty()) return {};
    std::string out = toUpper(fromUtf16(u.substr(0, 1)));
    for (size_t i = 1; i < u.size(); ++i) {
        const char16_t c = u[i];
        // Lower-case one code unit; ASCII letters and digits are kept, anything else is a blank
        // (accented letters, punctuation, symbols; a unit whose lower case is several units).
        char16_t lower = c;
        if (c >= u'A' && c <= u'Z') {
            lower = static_cast<char16_t>(c - u'A' + u'a');
        } else if (c >= 0x80 && (c < 0xD800 || c > 0xDFFF)) {
            const std::u16string l = toUtf16(toLower(fromUtf16(std::u16string_view(&c, 1))));
            lower = l.size() == 1 ? l[0] : u' ';
        }
        const bool keep = (lower >= u'a' && lower <= u'z') || (lower >= u'0' && lower <= u'9');
        out += keep ? static_cast<char>(lower) : ' ';
    }
    return trim(out);
}

bool StringTools::containsAny(std::string_view text) {
    return text.find_first_of("',\n\r") != std::string_view::npos;
}

bool StringTools::containsIgnoreCase(std::string_view text, std::string_view search) {
    if (length(search) < 2) return true;
    const std::u16string t = toUtf16(toUpper(text));
    const std::u16string s = toUtf16(toUpper(search));
    if (s.size() > t.size()) return false;
    for (size_t start = 0; start + s.size() <= t.size(); ++start) {
        size_t i = 0;
        while (i < s.size() && (t[start + i] == s[i] || accentGroup(t[start + i]) == accentGroup(s[i]))) ++i;
        if (i == s.size()) return true;
    }
    return false;
}

bool StringTools::isOnlyDigits(std::string_view text) {
    for (char c : text)
        if (!isAsciiDigit(c)) return false;
    return true;
}

bool StringTools::isValidEmail(std::string_view text) {
    const std::vector<std::string> parts = split(text, "@");
    if (parts.size() != 2 || parts[0].empty() || parts[1].empty()) return false;
    const std::string& local = parts[0];
    const std::string& domain = parts[1];
    if (!contains(domain, ".") || domain.front() == '.' || domain.back() == '.') return false;
    const std::vector<std::string> labels = split(domain, ".");
    for (const auto& label : labels)
        if (label.empty()) return false;
    for (char c : local)
        if (!isAsciiLetterOrDigit(c) && c != '.' && c != '_' && c != '%' && c != '+' && c != '-') return false;
    for (char c : domain)
        if (!isAsciiLetterOrDigit(c) && c != '.' && c != '-') return false;
    if (contains(local, "..") || contains(domain, "..")) return false;
    if (local.front() == '.' || local.back() == '.') return false;
    const std::string& last = labels.back();
    if (last.size() < 2) return false;
    for (char c : last)
        if (!isAsciiLetter(c)) return false;
    return true;
}

bool StringTools::isValidIBAN(std::string_view text) {
    const std::string iban = toUpper(removeSeparators(text));
    const int64_t len = length(iban);
    if (len < 15 || len > 34) return false;
    for (char c : iban)
        if (!isAsciiDigit(c) && !(c >= 'A' && c <= 'Z')) return false;
    const std::string moved = iban.substr(4) + iban.substr(0, 4);
    // The remainder by 97 of the digit string, taken digit by digit, so any length works.
    int remainder = 0;
    auto feed = [&](int digit) { remainder = (remainder * 10 + digit) % 97; };
    for (char c : moved) {
        if (isAsciiDigit(c)) {
            feed(c - '0');
        } else {
            const int n = c - 'A' + 10;
            feed(n / 10);
            feed(n % 10);
        }
    }
    return remainder == 1;
}

std::string StringTools::encodeBase64(std::string_view text) {
    // Written straight into the answer: files of megabytes are embedded this way, and a round
    // through QByteArray copies them twice more.
    std::string out;
    out.resize((text.size() + 2) / 3 * 4);
    encodeBase64To(out.data(), text);
    return out;
}

char* StringTools::encodeBase64To(char* o, std::string_view text) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    for (; i + 3 <= text.size(); i += 3) {
        const uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    if (const size_t rest = text.size() - i; rest > 0) {
        const uint32_t v = (uint32_t{in[i]} << 16) | (rest == 2 ? uint32_t{in[i + 1]} << 8 : 0u);
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return o;
}

std::string StringTools::decodeBase64(std::string_view base64) {
    if (base64.empty()) return {};
    try {
        // Strict: only the standard alphabet, padded to a multiple of four characters.
        if (base64.size() % 4 != 0) throw std::runtime_error("Invalid length, must be multiple of four");
        auto decoded = QByteArray::fromBase64Encoding(toBytes(base64), QByteArray::Base64Encoding |
                                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) throw std::runtime_error("Invalid character in Base64 text");
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString checked = utf8.decode(*decoded);
        if (utf8.hasError()) throw std::runtime_error("Invalid UTF-8 byte sequence");
        return fromBytes(*decoded);
    } catch (const std::exception& e) {
        LogSink::write(LogSink::Level::Exception, std::string("Error decoding base64 :\n") + e.what());
        return {};
    }
}

std::string StringTools::encodeBytesBase64(const std::vector<uint8_t>& bytes) {
    try {
        if (bytes.empty()) return {};
        QByteArray b(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        return fromBytes(b.toBase64());
    } catch (const std::exception& e) {
        LogSink::write(LogSink::Level::Debug, std::string("Error encoding bytes base64: ") + e.what());
        return {};
    }
}

std::string StringTools::asciiToHex(std::string_view text) {
    std::string out;
    char buf[8];
    for (char16_t unit : toUtf16(text)) {
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(unit));
        out += buf;
    }
    return out;
}

std::string StringTools::unQuote(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return std::string(text.substr(1, text.size() - 2));
    return std::string(text);
}

std::string StringTools::firstNotEmpty(const std::vector<std::string>& texts) {
    for (const auto& t : texts)
        if (!t.empty()) return t;
    return {};
}

std::string StringTools::removeSeparators(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '/' && c != '.' && c != '-' && c != ',' && c != ' ') out += c;
    return out;
}

std::string StringTools::separatorToCrlf(const std::optional<std::string>& text) {
    if (!text || text->empty()) return {};
    return replaceAll(*text, ", ", "\r\n");
}

std::string StringTools::crlfToSeparator(const std::optional<std::string>& text) {
    if (!text || text->empty()) return {};
    return replaceAll(*text, "\r\n", ", ");
}

std::string StringTools::extractBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker) {
    const size_t start = text.find(startMarker);
    if (start == std::string_view::npos) return {};
    const size_t from = start + startMarker.size();
    const size_t end = text.find(endMarker, from);
    if (end == std::string_view::npos) return {};
    return trim(text.substr(from, end - from));
}

std::string StringTools::hideValue(std::string_view text) {
    if (text.empty()) return {};
    static const std::regex member(R"re("dbToken"\s*:\s*"([^"]*)")re");
    std::string out;
    const char* pos = text.data();
    const char* stop = text.data() + text.size();
    for (std::cregex_iterator it(pos, stop, member), end; it != end; ++it) {
        const auto& m = *it;
        out.append(pos, m[0].first);
        const std::string value = m[1].str();
        if (length(value) < 11) out += "\"dbToken\":\"****\"";
        else out += "\"dbToken\":\"" + left(value, 3) + "****" + right(value, 3) + "\"";
        pos = m[0].second;
    }
    out.append(pos, stop);
    return out;
}

}  // namespace neska
