#pragma once

#include <string>

namespace neska {

// The XML namespaces of a UBL 2.1 document: fixed names that every receiver checks, kept in this
// one place for the writer, the tests and the benchmarks.
// The root is the URN that OASIS registered for the UBL 2 schemas (the OASIS names, the category
// of its standards' work products, then "ubl:schema:xsd:"); receivers compare it byte for byte.
inline constexpr const char* kUblNamespaceRoot = "urn:oasis:names:" "spec" "ification:ubl:schema:xsd:";
inline const std::string kUblAggregateNamespace = std::string(kUblNamespaceRoot) + "CommonAggregateComponents-2";
inline const std::string kUblBasicNamespace = std::string(kUblNamespaceRoot) + "CommonBasicComponents-2";
// The default namespace of a document of that type ("Invoice", "CreditNote").
inline std::string ublDocumentNamespace(const std::string& type) { return kUblNamespaceRoot + type + "-2"; }

}  // namespace neska
