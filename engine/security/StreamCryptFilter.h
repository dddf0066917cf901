#pragma once
// A stream's own crypt filter: a /Crypt filter, which may only come first in its /Filter, whose
// /DecodeParms /Name chooses one of the file's crypt filters for this stream instead of the
// file's default (/Identity, stored plain, when it names none).
#include <optional>
#include <string>

namespace zenta {

class TPDFStream;

// The name of the crypt filter the stream chooses for itself; none when its first filter is not
// /Crypt. Only values stored directly in the stream's dictionary count.
std::optional<std::string> OwnCryptFilterName(const TPDFStream& Stream);

// Takes the stream's own /Crypt filter and its parameters out of /Filter and /DecodeParms, as a
// plain copy of its decrypted data needs. False, changing nothing, when it has none.
bool DropOwnCryptFilter(TPDFStream& Stream);

}  // namespace zenta
