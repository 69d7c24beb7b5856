// The settings key's values, read and written one at a time by the rules of
// the store: every value a string in a section (a subkey) of the settings key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class TRegKey;

class TEnvValues {
public:
    // `key` is the open settings key, or null when it couldn't be opened: then
    // every value reads as missing and nothing can be written.
    explicit TEnvValues(TRegKey* key) : FKey(key) {}

    // The value's text up to its first zero byte, the empty text when it has
    // no data, nothing when it or its section is missing. Throws Exception when
    // the value holds something other than a string, or its data can't be read.
    std::optional<std::string> ReadText(const std::string& section, const std::string& name);
    std::string ReadText(const std::string& section, const std::string& name, const std::string& fallback);
    // `fallback` also when the text holds no valid integer.
    std::int32_t ReadInteger(const std::string& section, const std::string& name, std::int32_t fallback);
    // Any integer other than 0 is true.
    bool ReadFlag(const std::string& section, const std::string& name, bool fallback);

    // Creates the section when missing and writes the value. Throws Exception
    // when the section can't be created or the value can't be written.
    void WriteText(const std::string& section, const std::string& name, const std::string& text);
    void WriteInteger(const std::string& section, const std::string& name, std::int32_t value);
    void WriteFlag(const std::string& section, const std::string& name, bool value);

private:
    TRegKey* FKey;
};
