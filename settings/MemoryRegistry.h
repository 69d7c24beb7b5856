// A registry held in memory: the store's stand-in where there is no Windows
// registry, and the registry of the native tests, which can make any key or
// value fail and see every operation in order.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "settings/Registry.h"

class TMemoryRegistry : public TRegistry {
public:
    std::unique_ptr<TRegKey> CreateUserKey(const std::string& path) override;

    // Puts a value at `path` ("A\B\C" under the user's root), creating the keys.
    void SetValue(const std::string& path, const std::string& name, std::uint32_t type, const std::string& bytes);
    // A string value as the registry stores one: the text and one zero byte.
    void SetString(const std::string& path, const std::string& name, const std::string& text);
    // The value, or null when it or its key is missing.
    const TRegValueData* FindValue(const std::string& path, const std::string& name) const;
    bool HasKey(const std::string& path) const;

    // Faults, by key or value name: what refuses to be opened, created,
    // written, or read after its size was found.
    bool FailUserKey = false;
    std::set<std::string> FailOpen, FailCreate, FailWrite, FailRead;

    // Every operation, in order: "open Main", "info Top", "data Top",
    // "close Main", "create Main", "set Top=156", and "open user key PATH",
    // "close user key" for the settings key.
    std::vector<std::string> Log;

    struct TNameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    struct TNode {
        std::map<std::string, TRegValueData, TNameLess> Values;
        std::map<std::string, std::unique_ptr<TNode>, TNameLess> Keys;
    };

private:
    TNode* Make(const std::string& path);  // creates the missing keys
    const TNode* Find(const std::string& path) const;

    TNode FRoot;
};
