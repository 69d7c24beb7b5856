#include "vcl/Component.h"

#include <algorithm>

namespace {

void Erase(std::vector<TComponent*>& list, TComponent* component)
{
    list.erase(std::remove(list.begin(), list.end(), component), list.end());
}

}  // namespace

TComponent::TComponent(TComponent* owner) : FOwner(nullptr)
{
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    FDestroying = true;
    // Everyone linked to this hears of its removal before it is gone.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        Erase(other->FFreeNotifies, this);
        other->Notification(this, TOperation::opRemove);
    }
    // Owned components go last first, each removal heard by the rest.
    while (!FComponents.empty()) {
        TComponent* child = FComponents.back();
        RemoveComponent(child);
        delete child;
    }
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* component)
{
    component->FOwner = this;
    // Made while its owner loads (a form builds its components in its
    // constructor): it loads with the owner.
    component->FLoading = FLoading;
    FComponents.push_back(component);
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    Erase(FComponents, component);
    component->FOwner = nullptr;
    Notification(component, TOperation::opRemove);
}

void TComponent::BeginLoading()
{
    FLoading = true;
    for (TComponent* c : FComponents) c->FLoading = true;
}

void TComponent::EndLoading()
{
    // Each leaves the loading state just before its own Loaded: a component
    // whose Loaded hands something to one loaded later finds that one still
    // loading, so the later one reads it once, in its own Loaded.
    FLoading = false;
    Loaded();
    // By index: a Loaded may make components of its own.
    for (std::size_t i = 0; i < FComponents.size(); ++i) {
        FComponents[i]->FLoading = false;
        FComponents[i]->Loaded();
    }
}

void TComponent::FreeNotification(TComponent* other)
{
    if (!other || other == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), other) == FFreeNotifies.end()) {
        FFreeNotifies.push_back(other);
        other->FFreeNotifies.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* other)
{
    Erase(FFreeNotifies, other);
    Erase(other->FFreeNotifies, this);
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    if (operation != TOperation::opRemove) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) != FFreeNotifies.end())
        RemoveFreeNotification(component);
    if (FDestroying) return;
    for (std::size_t i = 0; i < FComponents.size(); ++i)
        if (FComponents[i] != component) FComponents[i]->Notification(component, operation);
}
