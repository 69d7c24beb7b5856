// libFuzzer target: the stored-integer grammar on any bytes. Whatever it
// accepts, the written form of the value reads back as the same value, and a
// written form is always accepted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/IntegerText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto value = ParseIntegerText(text)) {
        const auto again = ParseIntegerText(IntegerText(*value));
        if (!again || *again != *value) std::abort();
    }
    if (size >= 4) {
        std::int32_t raw = 0;
        for (std::size_t i = 0; i < 4; ++i) raw = static_cast<std::int32_t>((static_cast<std::uint32_t>(raw) << 8) | data[i]);
        const auto back = ParseIntegerText(IntegerText(raw));
        if (!back || *back != raw) std::abort();
    }
    return 0;
}
