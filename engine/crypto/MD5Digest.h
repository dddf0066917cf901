#pragma once
// MD5 digests: of byte strings (resource tags, file identifiers, password hashes) and of
// whole streams.
#include <array>
#include <cstdint>
#include <string>

namespace zenta {

class TStream;

// The 16 digest bytes in order.
using TMD5Digest = std::array<uint8_t, 16>;

void MD5OfString(const std::string& S, TMD5Digest& Digest);
// Digest becomes the 16 raw digest bytes of the whole stream (read from its start). An empty
// stream leaves Digest as it was.
void MD5OfStream(TStream& Stream, std::string& Digest);

// 32 lower-case hexadecimal digits.
std::string MD5DigestToHex(const TMD5Digest& Digest);
// The 16 digest bytes as a byte string.
std::string MD5DigestToString(const TMD5Digest& Digest);

}  // namespace zenta
