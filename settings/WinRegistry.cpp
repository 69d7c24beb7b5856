/*
 * Wraps open registry handles in key objects, starting from the current user's branch.
 * CreateUserKey opens or creates a path and returns an object through which subkeys and values are
 * reached. Each object owns its handle, and failures come back as null, false or an empty
 * optional, without the system's error code.
 */
#include "settings/WinRegistry.h"

namespace {

// An existing key is opened with its values kept, so repeating the call for one path is harmless.
TRegKeyHandle CreateKeyHandle(HKEY parent, const std::string& path)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return TRegKeyHandle();
    return TRegKeyHandle(key);
}

class TWinRegKey : public TRegKey {
public:
    explicit TWinRegKey(TRegKeyHandle key) : FKey(std::move(key)) {}

    std::unique_ptr<TRegKey> OpenKey(const std::string& name) override
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(FKey.Get(), name.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return nullptr;
        return std::make_unique<TWinRegKey>(TRegKeyHandle(key));
    }

    // The temporary handle closes as the statement ends; the key stays in the registry.
    bool CreateKey(const std::string& name) override { return static_cast<bool>(CreateKeyHandle(FKey.Get(), name)); }

    std::optional<TRegValueInfo> QueryValueInfo(const std::string& name) override
    {
        DWORD type = REG_NONE, size = 0;
        if (RegQueryValueExA(FKey.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        return TRegValueInfo{type, size};
    }

    std::optional<TRegValueData> QueryValueData(const std::string& name, std::uint32_t size) override
    {
        TRegValueData data;
        data.Bytes.resize(size);
        DWORD type = REG_NONE, read = size;
        // A value larger than `size`, perhaps grown since it was measured, fails with
        // ERROR_MORE_DATA and gives nullopt, not a truncated value.
        if (RegQueryValueExA(FKey.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.Bytes.data()),
                             &read) != ERROR_SUCCESS)
            return std::nullopt;
        data.Type = type;
        data.Bytes.resize(std::min<DWORD>(read, size));
        return data;
    }

    bool SetStringValue(const std::string& name, const std::string& text) override
    {
        // The count includes the terminating null: "abc" is stored as 4 bytes.
        return RegSetValueExA(FKey.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
    }

private:
    TRegKeyHandle FKey;
};

}  // namespace

std::unique_ptr<TRegKey> TWinRegistry::CreateUserKey(const std::string& path)
{
    TRegKeyHandle key = CreateKeyHandle(HKEY_CURRENT_USER, path);
    if (!key) return nullptr;
    return std::make_unique<TWinRegKey>(std::move(key));
}
