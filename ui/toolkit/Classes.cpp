/*
 * Keeps the objects each component owns and frees them when the owner goes, marking the owner as
 * destroying first.
 */
#include "ui/toolkit/Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {}

TComponent::~TComponent() { DestroyComponents(); }

void TComponent::DestroyComponents() {
  FComponentState |= csDestroying;
  // Newest first: later components may refer to earlier ones (a label to its panel).
  while (!FComponents.empty()) {
    // Taken out of the list before it is freed, so its destructor never finds itself among the
    // owner's components.
    std::unique_ptr<TComponent> Last = std::move(FComponents.back());
    FComponents.pop_back();
    Last.reset();
  }
}

TComponent* TComponent::InsertComponent(std::unique_ptr<TComponent> AComponent) {
  FComponents.push_back(std::move(AComponent));
  return FComponents.back().get();
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent* AComponent) {
  auto It = std::find_if(FComponents.begin(), FComponents.end(),
                         [AComponent](const auto& C) { return C.get() == AComponent; });
  // Pointers are compared; a component owned elsewhere yields an empty pointer, and the list stays
  // unchanged.
  if (It == FComponents.end()) return nullptr;
  std::unique_ptr<TComponent> Result = std::move(*It);
  FComponents.erase(It);
  return Result;
}
