// Components with an owner: the owner destroys what it owns, and every
// component hears (Notification) when one it may link to goes away. A form
// builds its components in a loading state and then calls Loaded on each, in
// creation order.
#pragma once

#include <string>
#include <vector>

enum class TOperation { opInsert, opRemove };

class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    const std::vector<TComponent*>& Components() const { return FComponents; }

    std::string Name;

    // Loading: while set, components only store what they are given. A
    // component made while its owner loads loads too. EndLoading ends it for
    // the owner and then for every owned component in creation order, each
    // just before its own Loaded.
    bool IsLoading() const { return FLoading; }
    void BeginLoading();
    void EndLoading();

    // Asks for a Notification(this, opRemove) in `other` when this goes away,
    // for a link between components that do not own each other.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

protected:
    virtual void Loaded() {}
    // `component` is being inserted or removed. The default forwards a removal
    // to every owned component, so links anywhere in a form are cleared.
    virtual void Notification(TComponent* component, TOperation operation);

private:
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    bool FLoading = false;
    bool FDestroying = false;
};
