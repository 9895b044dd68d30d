/*
 * Lists the functions and methods of a plug-in source. The text is tested for valid UTF-8, parsed
 * to a tree and walked by MethodCollector, which turns each function node into a MethodInfo.
 * extractMethods puts a process-wide cache in front of this, with the text asked last kept beside
 * it as a shortcut. One mutex guards both; it is free while a text is hashed and parsed.
 */
#include "base/tools/method_parser.h"

#include <openssl/evp.h>

#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/tools/plugin_lang/plugin_lexer.h"
#include "base/tools/plugin_lang/plugin_parser.h"
#include "base/tools/plugin_lang/plugin_printer.h"
#include "base/tools/plugin_lang/plugin_tree.h"
#include "base/tools/result.h"

namespace neska {

using plugin_lang::Node;
using plugin_lang::NodeKind;

std::string toString(MethodType type) {
    return type == MethodType::classMethod ? "MethodType.classMethod" : "MethodType.topLevelFunction";
}

std::string MethodInfo::registeredName() const {
    return type == MethodType::classMethod && !className.empty() ? className + "." + name : name;
}

std::string MethodInfo::toString() const {
    auto flag = [](bool b) { return b ? std::string("true") : std::string("false"); };
    return "MethodInfo(name: " + name + ", returnType: " + returnType + ", type: " + neska::toString(type) +
           ", line: " + std::to_string(line) + ", static: " + flag(isStatic) + ", async: " + flag(isAsync) + ")";
}

namespace {

class MethodCollector {
public:
    explicit MethodCollector(const plugin_lang::LineMap& lines) : lines_(lines) {}

    // owner: the type declaration whose member n is, or null.
    void visit(const Node& n, const Node* owner) {
        if (n.kind == NodeKind::Function) add(n, owner);
        const bool typeDecl = n.kind == NodeKind::Class || n.kind == NodeKind::Mixin || n.kind == NodeKind::Extension;
        // The owner reaches direct members only. Below a function it is null again, so a function
        // local to a method is listed as a topLevelFunction without a class name.
        n.forEachChild([&](const Node& c) { visit(c, typeDecl ? &n : nullptr); });
    }

    std::vector<MethodInfo> methods;

private:
    void add(const Node& f, const Node* owner) {
        MethodInfo m;
        m.name = f.text;
        m.sourceText = plugin_lang::printNode(f);
        m.type = owner ? MethodType::classMethod : MethodType::topLevelFunction;
        m.isStatic = owner && f.isStatic;
        m.isAsync = f.keyword == "async";
        m.line = lines_.lineOf(f.startOffset);
        m.returnType = f.a ? plugin_lang::printNode(*f.a) : "dynamic";
        if (owner) m.className = owner->text;
        methods.push_back(std::move(m));
    }

    const plugin_lang::LineMap& lines_;
};

// The raw digest bytes, not hex text. An empty result means that hashing failed, and
// extractMethods then answers without the cache.
std::string sha256(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
    return std::string(reinterpret_cast<const char*>(digest), size);
}

Result<std::vector<MethodInfo>> parse(std::string_view source) {
    const plugin_lang::LineMap lines(source);
    auto at = [&](int offset) {
        return "line " + std::to_string(lines.lineOf(offset)) + ", column " + std::to_string(lines.columnOf(offset)) + ": ";
    };
    if (const int bad = plugin_lang::invalidUtf8At(source); bad >= 0) return failure(at(bad) + "the text is not valid UTF-8");
    plugin_lang::ParsedUnit parsed = plugin_lang::parseUnit(source);
    if (!parsed.ok()) return failure(at(parsed.errorOffset) + parsed.error);
    MethodCollector collector(lines);
    for (const auto& d : parsed.unit->list) collector.visit(*d, nullptr);
    // A member is not moved out by a plain return, so without std::move the whole list would be
    // copied.
    return std::move(collector.methods);
}

// The answers of the texts asked last; a few plug-ins are looked at in a session.
constexpr size_t kCacheSize = 16;

}  // namespace

Result<std::vector<MethodInfo>> MethodParser::extractMethods(std::string_view source) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const Result<std::vector<MethodInfo>>>> cache;
    // The text asked last, compared whole: cheaper than its digest, and the screens ask the same
    // text again and again.
    static std::string lastText;
    static std::shared_ptr<const Result<std::vector<MethodInfo>>> lastAnswer;
    {
        std::lock_guard lock(mutex);
        // The test of lastAnswer matters before the first answer: lastText is still empty then and
        // would equal an empty source.
        if (lastAnswer && source == lastText) return *lastAnswer;
    }
    const std::string key = sha256(source);
    if (!key.empty()) {
        std::lock_guard lock(mutex);
        if (auto it = cache.find(key); it != cache.end()) {
            lastText.assign(source);
            lastAnswer = it->second;
            return *it->second;
        }
    }
    std::shared_ptr<const Result<std::vector<MethodInfo>>> answer;
    try {
        // Runs without the lock, so two threads may parse the same new text at once; emplace below
        // then keeps the entry stored first. A source that does not parse is a Result too and is
        // cached like a success, while an exception is returned and not kept.
        answer = std::make_shared<const Result<std::vector<MethodInfo>>>(parse(source));
    } catch (const std::exception& e) {
        return failure(std::string("cannot read the source: ") + e.what());
    }
    if (!key.empty()) {
        std::lock_guard lock(mutex);
        // A full cache is emptied whole instead of dropping its oldest entry. Answers still in use
        // survive this, because lastAnswer and the local answer share ownership.
        if (cache.size() >= kCacheSize) cache.clear();
        cache.emplace(key, answer);
        lastText.assign(source);
        lastAnswer = answer;
    }
    return *answer;
}

}  // namespace neska
