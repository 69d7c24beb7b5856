/*
 * Reads and writes single values as strings, opening the section anew for each access and closing
 * it on return. Integers and flags are converted to and from text on top of ReadText and
 * WriteText, so the type checks and exceptions there apply to them too. A missing value is no
 * error when reading, while a write that can't be completed throws.
 */
#include "settings/EnvValues.h"

#include "settings/EnvRegTexts.h"
#include "settings/IntegerText.h"
#include "settings/Registry.h"
#include "vcl/Exception.h"

namespace {

bool IsStringType(std::uint32_t type)
{
    return type == kRegSz || type == kRegExpandSz;
}

}  // namespace

std::optional<std::string> TEnvValues::ReadText(const std::string& section, const std::string& name)
{
    if (!FKey) return std::nullopt;
    const std::unique_ptr<TRegKey> sectionKey = FKey->OpenKey(section);
    if (!sectionKey) return std::nullopt;
    const std::optional<TRegValueInfo> info = sectionKey->QueryValueInfo(name);
    if (!info) return std::nullopt;
    // Comes before the type check, so a value of any type without data reads as empty text.
    if (info->Size == 0) return std::string();
    // Checked before the data are read, so a large binary value is never fetched.
    if (!IsStringType(info->Type)) throw Exception(Exception::Format(kBadDataTypeText, name));
    const std::optional<TRegValueData> data = sectionKey->QueryValueData(name, info->Size);
    if (!data) throw Exception(Exception::Format(kReadFailedText, name));
    // The value may have been replaced between the two queries, so the type that came with the
    // data is checked again.
    if (!IsStringType(data->Type)) throw Exception(Exception::Format(kBadDataTypeText, name));
    // Without a zero byte, find returns npos and substr takes all the bytes.
    return data->Bytes.substr(0, data->Bytes.find('\0'));
}

std::string TEnvValues::ReadText(const std::string& section, const std::string& name, const std::string& fallback)
{
    return ReadText(section, name).value_or(fallback);
}

// Text such as "12px" gives the fallback, but a value of a non-string type throws from ReadText.
std::int32_t TEnvValues::ReadInteger(const std::string& section, const std::string& name, std::int32_t fallback)
{
    const std::optional<std::string> text = ReadText(section, name);
    if (!text) return fallback;
    return ParseIntegerText(*text).value_or(fallback);
}

bool TEnvValues::ReadFlag(const std::string& section, const std::string& name, bool fallback)
{
    return ReadInteger(section, name, fallback ? 1 : 0) != 0;
}

void TEnvValues::WriteText(const std::string& section, const std::string& name, const std::string& text)
{
    if (!FKey || !FKey->CreateKey(section)) throw Exception(Exception::Format(kCreateKeyFailedText, section));
    // A section that was created but can't be opened would drop the value
    // without a word: that counts as a failed write.
    const std::unique_ptr<TRegKey> sectionKey = FKey->OpenKey(section);
    if (!sectionKey || !sectionKey->SetStringValue(name, text))
        throw Exception(Exception::Format(kWriteFailedText, name));
}

void TEnvValues::WriteInteger(const std::string& section, const std::string& name, std::int32_t value)
{
    WriteText(section, name, IntegerText(value));
}

void TEnvValues::WriteFlag(const std::string& section, const std::string& name, bool value)
{
    WriteText(section, name, value ? "1" : "0");
}
