/*
 * Encrypts and decrypts texts with one stored key, which the first call of either kind creates
 * when the storage holds none. Encryption pads the text, runs it through the cipher under a fresh
 * random iv and writes iv and result as Base64 into a JSON object. Decryption goes the same way
 * back and checks the form of every part before it asks for the key. A key that cannot be read,
 * saved or decoded throws, so no text is written under a key that was not kept.
 */
#include "base/services/crypto_tools.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "base/services/secure_storage.h"
#include "base/tools/json_depth.h"

namespace neska {

namespace {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<unsigned char>;

constexpr size_t kKeySize = 32;
constexpr size_t kBlock = 16;

// Key bytes are wiped when they go out of scope.
struct KeyBytes {
    Bytes bytes;
    ~KeyBytes() {
        if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    }
};

std::string toBase64(const Bytes& bytes) {
    // Each started group of 3 bytes becomes 4 characters: the 32 key bytes give 4 * 11 = 44, the
    // 16 iv bytes 4 * 6 = 24. EVP_EncodeBlock also writes a closing zero, which lands on the
    // string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

bool isBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Standard Base64 with padding, nothing else (EVP_DecodeBlock alone accepts blanks and
// keeps the padding as zero bytes).
std::optional<Bytes> fromBase64(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    size_t pad = 0;
    // At most two "=" count as padding. The loop below then refuses an "=" anywhere else, and the
    // last resize drops the zero bytes they decode to: 44 characters give 33 bytes, less one pad,
    // which is a key's 32.
    if (!text.empty() && text.back() == '=') pad = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    for (size_t i = 0; i < text.size() - pad; ++i)
        if (!isBase64Char(text[i])) return std::nullopt;
    Bytes out(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

Bytes randomBytes(size_t n) {
    Bytes b(n);
    if (RAND_bytes(b.data(), static_cast<int>(n)) != 1) throw std::runtime_error("the secure random source failed");
    return b;
}

// Fills key with exactly kKeySize bytes or throws. A new key goes on as its Base64 text, so it is
// decoded and measured just like a stored one.
void getOrCreateKey(KeyBytes& key) {
    std::string text = SecureStorage::get(CryptoTools::kKeyName);
    if (text.empty()) {
        // A storage that cannot be read may still hold the key: making a new one would
        // strand every text encrypted with the old.
        if (std::string err = SecureStorage::lastError(); !err.empty()) throw std::runtime_error(err);
        KeyBytes fresh{randomBytes(kKeySize)};
        text = toBase64(fresh.bytes);
        // A key that is not kept would make texts that can never be decrypted again.
        if (std::string err = SecureStorage::save(CryptoTools::kKeyName, text); !err.empty())
            throw std::runtime_error(err);
    }
    auto decoded = fromBase64(text);
    // The Base64 text is the key in another form, so it is wiped before the check below can throw.
    OPENSSL_cleanse(text.data(), text.size());
    if (!decoded || decoded->size() != kKeySize) {
        if (decoded) OPENSSL_cleanse(decoded->data(), decoded->size());
        throw std::runtime_error("the encryption key in secure storage cannot be decoded");
    }
    // The move hands over the buffer itself, so no second copy of the key stays behind and the
    // destructor of KeyBytes wipes this one.
    key.bytes = std::move(*decoded);
}

// AES-256-CTR; the same operation encrypts and decrypts.
Bytes aesCtr(const KeyBytes& key, const Bytes& iv, const Bytes& input) {
    // OpenSSL takes key and iv as bare pointers and reads 32 and 16 bytes from them, so the
    // callers must have made sure of both sizes.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr, key.bytes.data(), iv.data()) != 1)
        throw std::runtime_error("the cipher cannot be started");
    // Counter mode gives as many bytes as it takes; the extra block is only spare room, cut off by
    // the resize to total.
    Bytes out(input.size() + kBlock);
    int len = 0;
    int total = 0;
    if (EVP_EncryptUpdate(ctx.get(), out.data(), &len, input.data(), static_cast<int>(input.size())) != 1)
        throw std::runtime_error("the cipher failed");
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), out.data() + total, &len) != 1) throw std::runtime_error("the cipher failed");
    total += len;
    out.resize(static_cast<size_t>(total));
    return out;
}

bool isValidUtf8(const Bytes& b) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(QByteArrayView(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size())));
    return !decoder.hasError();
}

}  // namespace

std::string CryptoTools::encryptText(const std::string& text) {
    KeyBytes key;
    getOrCreateKey(key);
    // The iv must be new for each text: counter mode under the same key and iv repeats its key
    // stream.
    Bytes iv = randomBytes(kBlock);

    // PKCS#7 before the cipher: stored texts carry it, so decryption can tell a wrong key.
    Bytes plain(text.begin(), text.end());
    // The pad is 1 to 16 bytes, never 0: a text of 5 bytes gets 11 bytes of value 11, one of 16
    // bytes gets a whole further block. Even an empty text therefore gives 16 bytes, which is why
    // decryptText can refuse empty data.
    size_t pad = kBlock - plain.size() % kBlock;
    plain.insert(plain.end(), pad, static_cast<unsigned char>(pad));
    Bytes cipher = aesCtr(key, iv, plain);
    OPENSSL_cleanse(plain.data(), plain.size());

    Json j = Json::object();
    j["iv"] = toBase64(iv);
    j["data"] = toBase64(cipher);
    return j.dump();
}

std::string CryptoTools::decryptText(const std::string& json) {
    Json j;
    try {
        j = parseJson<Json>(json, "decryptText: the text");
    } catch (const Json::parse_error& e) {
        // Only the position is passed on, since the parser's own message quotes part of what it
        // read.
        throw std::runtime_error("decryptText: not JSON (at byte " + std::to_string(e.byte) + ")");
    }
    if (!j.is_object()) throw std::runtime_error("decryptText: not a JSON object");
    auto ivIt = j.find("iv");
    auto dataIt = j.find("data");
    if (ivIt == j.end() || !ivIt->is_string()) throw std::runtime_error("decryptText: no \"iv\" text");
    if (dataIt == j.end() || !dataIt->is_string()) throw std::runtime_error("decryptText: no \"data\" text");
    auto iv = fromBase64(ivIt->get<std::string>());
    if (!iv || iv->size() != kBlock) throw std::runtime_error("decryptText: bad Base64 in \"iv\"");
    auto cipher = fromBase64(dataIt->get<std::string>());
    if (!cipher) throw std::runtime_error("decryptText: bad Base64 in \"data\"");
    // Besides the block rule, this makes sure that plain.back() below has a byte to read.
    if (cipher->empty() || cipher->size() % kBlock != 0)
        throw std::runtime_error("decryptText: the data is not a whole number of blocks");

    KeyBytes key;
    getOrCreateKey(key);
    Bytes plain = aesCtr(key, *iv, *cipher);
    auto wipe = [&] { OPENSSL_cleanse(plain.data(), plain.size()); };

    // The last byte tells the length of the pad, and each byte of the pad must hold that same
    // number. With pad at most 16 and at least one block of data, the loop cannot run past the
    // front.
    size_t pad = plain.back();
    bool padOk = pad >= 1 && pad <= kBlock;
    for (size_t k = 1; padOk && k <= pad; ++k) padOk = plain[plain.size() - k] == pad;
    if (!padOk) {
        wipe();
        throw std::runtime_error("decryptText: bad padding (wrong key or damaged text)");
    }
    plain.resize(plain.size() - pad);
    // A wrong key can end in a valid pad by chance, as with a single last byte of 1, so the text
    // itself is a second test.
    if (!isValidUtf8(plain)) {
        wipe();
        throw std::runtime_error("decryptText: the decrypted bytes are not UTF-8 (wrong key or damaged text)");
    }
    std::string out(plain.begin(), plain.end());
    wipe();
    return out;
}

}  // namespace neska
