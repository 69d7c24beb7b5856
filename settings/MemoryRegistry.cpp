/*
 * Keeps a tree of nodes with values and subkeys, and hands out key objects that refer to a node in
 * it. A key and its registry share the log and the fault sets: an operation is logged first and
 * then checked for a fault, so refused calls show up in the log too. Keys hold plain references
 * and log their closing when destroyed, so the registry must outlive them.
 */
#include "settings/MemoryRegistry.h"

#include <algorithm>

namespace {

char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Drops empty parts: "\A\\B\" gives A and B, and an empty path gives no parts, which means the
// root to Make and Find.
std::vector<std::string> PathParts(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

class TMemoryKey : public TRegKey {
public:
    TMemoryKey(TMemoryRegistry& registry, TMemoryRegistry::TNode& node, std::string name)
        : FRegistry(registry), FNode(node), FName(std::move(name))
    {
    }
    ~TMemoryKey() override { FRegistry.Log.push_back("close " + FName); }

    std::unique_ptr<TRegKey> OpenKey(const std::string& name) override
    {
        FRegistry.Log.push_back("open " + name);
        const auto found = FNode.Keys.find(name);
        // A key listed in FailOpen looks the same to the caller as a missing one. The fault sets
        // compare names exactly, unlike the key map, so "main" there doesn't stop "Main".
        if (found == FNode.Keys.end() || FRegistry.FailOpen.count(name)) return nullptr;
        return std::make_unique<TMemoryKey>(FRegistry, *found->second, name);
    }

    bool CreateKey(const std::string& name) override
    {
        FRegistry.Log.push_back("create " + name);
        if (FRegistry.FailCreate.count(name)) return false;
        // The lookup inserts a null pointer for a new name, which is filled at once; an existing
        // key keeps its contents.
        std::unique_ptr<TMemoryRegistry::TNode>& node = FNode.Keys[name];
        if (!node) node = std::make_unique<TMemoryRegistry::TNode>();
        return true;
    }

    std::optional<TRegValueInfo> QueryValueInfo(const std::string& name) override
    {
        FRegistry.Log.push_back("info " + name);
        const auto found = FNode.Values.find(name);
        if (found == FNode.Values.end()) return std::nullopt;
        return TRegValueInfo{found->second.Type, static_cast<std::uint32_t>(found->second.Bytes.size())};
    }

    std::optional<TRegValueData> QueryValueData(const std::string& name, std::uint32_t size) override
    {
        FRegistry.Log.push_back("data " + name);
        const auto found = FNode.Values.find(name);
        // A `size` smaller than the data fails the read, as too small a buffer would.
        if (found == FNode.Values.end() || FRegistry.FailRead.count(name) || found->second.Bytes.size() > size)
            return std::nullopt;
        return found->second;
    }

    bool SetStringValue(const std::string& name, const std::string& text) override
    {
        FRegistry.Log.push_back("set " + name + "=" + text);
        if (FRegistry.FailWrite.count(name)) return false;
        // Replaces an old value's type as well as its bytes. The added zero byte counts in the
        // size, so "156" takes 4.
        FNode.Values[name] = TRegValueData{kRegSz, text + '\0'};
        return true;
    }

private:
    TMemoryRegistry& FRegistry;
    TMemoryRegistry::TNode& FNode;
    std::string FName;
};

}  // namespace

// Orders names with ASCII letters folded, so "Top" and "TOP" are one entry in both maps.
bool TMemoryRegistry::TNameLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return FoldAscii(x) < FoldAscii(y); });
}

std::unique_ptr<TRegKey> TMemoryRegistry::CreateUserKey(const std::string& path)
{
    Log.push_back("open user key " + path);
    // Checked before Make, so a refused call leaves the tree unchanged.
    if (FailUserKey) return nullptr;
    return std::make_unique<TMemoryKey>(*this, *Make(path), "user key");
}

void TMemoryRegistry::SetValue(const std::string& path, const std::string& name, std::uint32_t type,
                               const std::string& bytes)
{
    Make(path)->Values[name] = TRegValueData{type, bytes};
}

void TMemoryRegistry::SetString(const std::string& path, const std::string& name, const std::string& text)
{
    SetValue(path, name, kRegSz, text + '\0');
}

// The pointer leads into the tree, so a later write to the same value changes what it shows.
const TRegValueData* TMemoryRegistry::FindValue(const std::string& path, const std::string& name) const
{
    const TNode* node = Find(path);
    if (!node) return nullptr;
    const auto found = node->Values.find(name);
    return found == node->Values.end() ? nullptr : &found->second;
}

bool TMemoryRegistry::HasKey(const std::string& path) const
{
    return Find(path) != nullptr;
}

TMemoryRegistry::TNode* TMemoryRegistry::Make(const std::string& path)
{
    TNode* node = &FRoot;
    for (const std::string& part : PathParts(path)) {
        std::unique_ptr<TNode>& child = node->Keys[part];
        if (!child) child = std::make_unique<TNode>();
        node = child.get();
    }
    return node;
}

const TMemoryRegistry::TNode* TMemoryRegistry::Find(const std::string& path) const
{
    const TNode* node = &FRoot;
    for (const std::string& part : PathParts(path)) {
        // Uses find, not operator[], so looking up a path adds no keys.
        const auto found = node->Keys.find(part);
        if (found == node->Keys.end()) return nullptr;
        node = found->second.get();
    }
    return node;
}
