// The local service's reading of form bodies: any body either parses or is
// refused with a reason; what parses holds UTF-8 keys and values only, and
// written out again (percent-encoded) it parses to the same fields. The
// strict number reader agrees with a plain reading of the digits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FormBody.h"
#include "FormFields.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string body(reinterpret_cast<const char*>(bytes), size);
    FormFields fields;
    fields["kept"] = "on failure";
    std::string error;
    if (!ParseFormBody(body, fields, error)) {
        FUZZ_REQUIRE(!error.empty());
        FUZZ_REQUIRE(fields.size() == 1 && fields.count("kept") == 1);
    } else {
        std::string again;
        for (const auto& field : fields) {
            FUZZ_REQUIRE(!field.first.empty() && IsValidUtf8(field.first) && IsValidUtf8(field.second));
            if (!again.empty()) again += '&';
            again += PercentEncode(field.first) + "=" + PercentEncode(field.second);
        }
        FormFields reparsed;
        FUZZ_REQUIRE(ParseFormBody(again, reparsed, error));
        FUZZ_REQUIRE(reparsed == fields);
    }

    int32_t value = 0;
    if (ParseInt32(body, value)) {
        FUZZ_REQUIRE(!body.empty());
        long long plain = 0;
        for (size_t i = body[0] == '-' ? 1 : 0; i < body.size(); ++i) plain = plain * 10 + (body[i] - '0');
        if (body[0] == '-') plain = -plain;
        FUZZ_REQUIRE(plain == value);
    }
    return 0;
}
