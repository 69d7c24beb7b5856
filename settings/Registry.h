// What the settings store asks of a registry: open and create keys, query a
// value's type and size and then its data, write a string value. The real one
// sits over advapi32 (WinRegistry.h); an in-memory one (MemoryRegistry.h)
// stands in for it where there is none, and in tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Value types, numbered as the registry numbers them.
inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;

struct TRegValueInfo {
    std::uint32_t Type = kRegNone;
    std::uint32_t Size = 0;
};

struct TRegValueData {
    std::uint32_t Type = kRegNone;
    std::string Bytes;
};

// An open key with full access; destroying it closes it.
class TRegKey {
public:
    virtual ~TRegKey() = default;

    // The subkey `name`, opened with full access; null when it can't be opened.
    virtual std::unique_ptr<TRegKey> OpenKey(const std::string& name) = 0;
    // Creates the subkey `name` (non-volatile) unless it exists and closes it
    // again; false when it can't be created.
    virtual bool CreateKey(const std::string& name) = 0;
    // The value's type and data size, read without a buffer; nothing when the
    // value can't be queried (it doesn't exist).
    virtual std::optional<TRegValueInfo> QueryValueInfo(const std::string& name) = 0;
    // The value's type and data, read into a buffer of `size` bytes; nothing
    // when the read fails.
    virtual std::optional<TRegValueData> QueryValueData(const std::string& name, std::uint32_t size) = 0;
    // Writes `text` as a string value: its bytes and one zero byte.
    virtual bool SetStringValue(const std::string& name, const std::string& text) = 0;
};

class TRegistry {
public:
    virtual ~TRegistry() = default;

    // The key at `path` under the current user's root, created (non-volatile)
    // when missing and opened with full access; null when that fails.
    virtual std::unique_ptr<TRegKey> CreateUserKey(const std::string& path) = 0;
};
