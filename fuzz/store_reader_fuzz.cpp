// The store file format: any bytes either decode or are called corrupt; what
// decodes encodes back to text that decodes to the very same values, and
// values survive an encode and a decode exactly. Checked against a second,
// independent reading of the header.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/store.h"

namespace {

// The header as the format describes it, read without the store's code:
// "salon-store 1 <entries> <body bytes> <16 hex digits>\n".
bool headerAgrees(std::string_view text, std::size_t entries) {
    const std::string_view magic = "salon-store 1 ";
    if (text.substr(0, magic.size()) != magic) return false;
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return false;
    unsigned long long count = 0, bytes = 0;
    char hex[17] = {};
    std::string header(text.substr(magic.size(), nl - magic.size()));
    int end = 0;
    if (std::sscanf(header.c_str(), "%llu %llu %16[0-9a-f]%n", &count, &bytes, hex, &end) != 3) return false;
    if (static_cast<std::size_t>(end) != header.size()) return false;
    return count == entries && bytes == text.size() - nl - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    auto values = engine::IntStore::decode(text, problem);
    if (!values) {
        if (problem.empty()) __builtin_trap();  // corrupt always says why
        return 0;
    }
    if (!problem.empty() || !headerAgrees(text, values->size())) __builtin_trap();
    const std::string again = engine::IntStore::encode(*values);
    auto reread = engine::IntStore::decode(again, problem);
    if (!reread || *reread != *values || engine::IntStore::encode(*reread) != again) __builtin_trap();
    return 0;
}
