#pragma once
// The component model every toolkit object shares. An owner holds what it owns
// as std::unique_ptr and frees it, newest first, when it goes; events are
// std::function values taking the sender first, kept as public OnXxx members.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "rtl/String.h"

class TObject {
public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Keys and buttons held down while an input event happened.
enum : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using TShiftState = unsigned;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

enum : unsigned { csDesigning = 1, csDestroying = 2 };
using TComponentState = unsigned;

class TComponent : public TObject {
public:
  // AOwner is recorded as the owner; the owner holds the object once it has
  // been handed over with InsertComponent (CreateComponent does both at once).
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const String& Name() const { return FName; }
  void SetName(const String& Value) { FName = Value; }
  TComponentState ComponentState() const { return FComponentState; }

  TComponent* InsertComponent(std::unique_ptr<TComponent> AComponent);
  // Hands ownership back; empty when AComponent is not owned here.
  std::unique_ptr<TComponent> RemoveComponent(TComponent* AComponent);
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const { return FComponents.at(Index).get(); }

  // A new T owned by this component; T's constructor gets this as its owner.
  template <class T, class... Args>
  T* CreateComponent(Args&&... AArgs) {
    auto Component = std::make_unique<T>(this, std::forward<Args>(AArgs)...);
    T* Result = Component.get();
    InsertComponent(std::move(Component));
    return Result;
  }

protected:
  void SetComponentState(TComponentState Value) { FComponentState = Value; }
  // Frees the owned components now, newest first (a derived destructor may
  // need them gone while its own parts still exist).
  void DestroyComponents();

private:
  TComponent* FOwner;
  String FName;
  TComponentState FComponentState = 0;
  std::vector<std::unique_ptr<TComponent>> FComponents;
};
