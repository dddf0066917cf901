#pragma once
// RC4 over byte strings, as the standard security handler uses it for revisions 2 to 4.
#include <string>

namespace zenta {

// Data XOR the RC4 keystream of Key; the same call encrypts and decrypts. Key bytes past the
// 256th have no effect. An empty Key leaves Data unchanged.
std::string RC4Crypt(const std::string& Key, const std::string& Data);

}  // namespace zenta
