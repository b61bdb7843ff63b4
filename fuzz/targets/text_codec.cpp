// The text conversions' buffer rules over the system's code pages (936 and
// UTF-8): no input may overrun a buffer or make a result with a NUL inside;
// the ANSI results stay within their fixed buffers; and a UTF-8 text whose
// characters the ANSI code page holds comes back the same through it, as an
// applicant's nickname does on its way to the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "HostCodePage.h"
#include "FuzzCheck.h"

namespace {

bool HasNul(const std::wstring& text) { return text.find(L'\0') != std::wstring::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string narrow(reinterpret_cast<const char*>(bytes), size);
    const std::string untilNul = narrow.c_str();

    const std::wstring fromAnsi = HostAnsiToWide(narrow);
    FUZZ_REQUIRE(!HasNul(fromAnsi) && fromAnsi.size() <= 2 * narrow.size() + 9);
    FUZZ_REQUIRE(fromAnsi.size() <= untilNul.size());

    const std::wstring fromUtf8 = HostUtf8ToWide(narrow);
    FUZZ_REQUIRE(!HasNul(fromUtf8) && fromUtf8.size() <= untilNul.size());

    const std::string ansi = HostWideToAnsi(fromUtf8);
    FUZZ_REQUIRE(ansi.find('\0') == std::string::npos && ansi.size() <= 2 * fromUtf8.size() + 9);
    if (ansi.find('?') == std::string::npos && fromUtf8.find(L'\xFFFD') == std::wstring::npos)
        FUZZ_REQUIRE(HostAnsiToWide(ansi) == fromUtf8);

    // A wide text made straight from the bytes (pairs as units), as the console's texts are.
    std::wstring wide;
    for (size_t i = 0; i + 1 < size; i += 2) wide += static_cast<wchar_t>(bytes[i] | bytes[i + 1] << 8);
    const std::string wideAnsi = HostWideToAnsi(wide);
    FUZZ_REQUIRE(wideAnsi.size() <= 2 * wide.size() + 9);
    return 0;
}
