#pragma once
// One-shot SHA-2 digests of a byte buffer; Digest receives the raw digest bytes.
#include <string>
#include <string_view>

namespace zenta {

void SHA256OfBuffer(std::string_view Data, std::string& Digest);  // 32 bytes
void SHA384OfBuffer(std::string_view Data, std::string& Digest);  // 48 bytes
void SHA512OfBuffer(std::string_view Data, std::string& Digest);  // 64 bytes

}  // namespace zenta
