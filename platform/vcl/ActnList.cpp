// Actions, action links and the action list.
#include "vcl/ActnList.h"

#include "vcl/Controls.h"
#include "vcl/FormReader.h"

#include <algorithm>

namespace {
// Form descriptions nest actions inside their action list.
[[maybe_unused]] const int ActionsParentLink =
    Vcl::AddParentLink({[](TComponent* child, TComponent* parent) {
                            // Any component that is not a contained action is left for other links
                            // to handle.
                            auto* action = dynamic_cast<TContainedAction*>(child);
                            if (!action) return false;
                            // An action nested under something other than an action list is still
                            // claimed, but it stays without a list.
                            if (auto* list = dynamic_cast<TActionList*>(parent)) action->SetActionList(list);
                            return true;
                        },
                        [](TComponent* c) -> std::optional<TComponent*> {
                            // For an action this yields its list, which is null when it has none.
                            // Any other component gets std::nullopt.
                            if (auto* action = dynamic_cast<TContainedAction*>(c))
                                return action->GetActionList();
                            return std::nullopt;
                        }});
} // namespace

// ---------------------------------------------------------------------------------------------
// TBasicAction

VCL_REGISTER_CLASS(TBasicAction) {}

TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner) {}

TBasicAction::~TBasicAction() {
    // Each link forgets the action, so that a link destroyed later does not unregister from an
    // action that is gone.
    for (TBasicActionLink* link : links_)
        link->action_ = nullptr;
    links_.clear();
}

bool TBasicAction::Execute() {
    // The result tells whether a handler ran; an action without OnExecute reports false.
    if (!OnExecute) return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate) return false;
    OnUpdate(this);
    return true;
}

void TBasicAction::RegisterChanges(TBasicActionLink* link) {
    // Null links and links already registered are ignored, so each link appears at most once.
    if (link && std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* link) {
    // Removing a link that was never registered does nothing.
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void TBasicAction::Change() {
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// TContainedAction

VCL_REGISTER_CLASS(TContainedAction) {}

TContainedAction::TContainedAction(TComponent* owner) : TBasicAction(owner) {}

TContainedAction::~TContainedAction() {
    // Detaching here keeps the list from holding a pointer to a destroyed action.
    SetActionList(nullptr);
}

void TContainedAction::SetActionList(TActionList* list) {
    if (list == actionList_) return;
    // The action is taken out of its old list before it joins the new one, so it is never in two
    // lists.
    if (actionList_) {
        auto& v = actionList_->actions_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    actionList_ = list;
    // A newly attached action goes to the end of the list, so its index becomes the last one.
    if (list) list->actions_.push_back(this);
}

void TContainedAction::SetCategory(const AnsiString& value) {
    if (value == category_) return;
    category_ = value;
    Change();
}

int TContainedAction::GetIndex() const {
    // An action without a list has index -1.
    return actionList_ ? actionList_->IndexOf(this) : -1;
}

// ---------------------------------------------------------------------------------------------
// TCustomAction

VCL_REGISTER_CLASS(TCustomAction) {}

TCustomAction::TCustomAction(TComponent* owner) : TContainedAction(owner) {}

namespace {
// Runs f on every link of the action that understands the properties of a TCustomAction.
template <class F> void ForEachActionLink(const std::vector<TBasicActionLink*>& links, F f) {
    for (TBasicActionLink* link : links)
        if (auto* l = dynamic_cast<TActionLink*>(link)) f(l);
}
} // namespace

void TCustomAction::SetCaption(const AnsiString& value) {
    if (value == caption_) return;
    // Links are updated before the action's own value changes. Is*Linked compares the client with
    // the action's current value, so a button still showing "Open" while the action says "Open"
    // takes the new caption, while one changed by hand to "Custom" keeps it.
    ForEachActionLink(Links(), [&](TActionLink* l) {
        if (l->IsCaptionLinked()) l->SetCaption(value);
    });
    caption_ = value;
    Change();
}

void TCustomAction::SetChecked(bool value) {
    if (value == checked_) return;
    ForEachActionLink(Links(), [&](TActionLink* l) {
        if (l->IsCheckedLinked()) l->SetChecked(value);
    });
    checked_ = value;
    // A positive group index makes the checked action exclusive: every other action in the same
    // list and group is unchecked. Unchecking never recurses further, because a false value skips
    // this branch.
    if (value && groupIndex_ > 0 && GetActionList()) {
        // A copy: unchecking may run client code that changes the list.
        TActionList* list = GetActionList();
        std::vector<TContainedAction*> others;
        for (int i = 0; i < list->ActionCount(); ++i)
            others.push_back(list->GetAction(i));
        for (TContainedAction* a : others) {
            auto* other = dynamic_cast<TCustomAction*>(a);
            // Only custom actions carry a group index; other contained actions in the list are
            // ignored.
            if (other && other != this && other->groupIndex_ == groupIndex_) other->SetChecked(false);
        }
    }
    Change();
}

void TCustomAction::SetEnabled(bool value) {
    if (value == enabled_) return;
    ForEachActionLink(Links(), [&](TActionLink* l) {
        if (l->IsEnabledLinked()) l->SetEnabled(value);
    });
    enabled_ = value;
    Change();
}

void TCustomAction::SetVisible(bool value) {
    if (value == visible_) return;
    ForEachActionLink(Links(), [&](TActionLink* l) {
        if (l->IsVisibleLinked()) l->SetVisible(value);
    });
    visible_ = value;
    Change();
}

void TCustomAction::SetHint(const AnsiString& value) {
    if (value == hint_) return;
    ForEachActionLink(Links(), [&](TActionLink* l) {
        if (l->IsHintLinked()) l->SetHint(value);
    });
    hint_ = value;
    Change();
}

void TCustomAction::SetGroupIndex(int value) {
    if (value == groupIndex_) return;
    ForEachActionLink(Links(), [&](TActionLink* l) {
        if (l->IsGroupIndexLinked()) l->SetGroupIndex(value);
    });
    groupIndex_ = value;
    Change();
}

VCL_REGISTER_CLASS(TAction) {
    // The last argument of each property is its default. Enabled and Visible default to true, and
    // the rest to empty, false or zero.
    b.String("Caption", &TAction::GetCaption, &TAction::SetCaption, AnsiString())
        .String("Category", &TAction::GetCategory, &TAction::SetCategory, AnsiString())
        .Bool("Checked", &TAction::GetChecked, &TAction::SetChecked, false)
        .Bool("Enabled", &TAction::GetEnabled, &TAction::SetEnabled, true)
        .Int("GroupIndex", &TAction::GetGroupIndex, &TAction::SetGroupIndex, 0)
        .String("Hint", &TAction::GetHint, &TAction::SetHint, AnsiString())
        .Bool("Visible", &TAction::GetVisible, &TAction::SetVisible, true)
        .Int("Tag", &TAction::GetTag, &TAction::SetTag, 0)
        .Event("OnExecute", &TAction::OnExecute)
        .Event("OnUpdate", &TAction::OnUpdate);
}

// ---------------------------------------------------------------------------------------------
// Links

TBasicActionLink::~TBasicActionLink() {
    // A link whose action was destroyed already has a null action, so nothing is unregistered
    // then.
    if (action_) action_->UnRegisterChanges(this);
}

void TBasicActionLink::SetAction(TBasicAction* action) {
    if (action == action_) return;
    // Moving a link unregisters it from the old action before it registers with the new one.
    if (action_) action_->UnRegisterChanges(this);
    action_ = action;
    if (action_) action_->RegisterChanges(this);
}

bool TControlActionLink::IsCaptionLinked() const {
    const TCustomAction* a = GetCustomAction();
    // A client follows the action only while its value equals the action's. A client changed
    // directly stops following that property.
    return a && client_->GetCaption() == a->GetCaption();
}

bool TControlActionLink::IsEnabledLinked() const {
    const TCustomAction* a = GetCustomAction();
    return a && client_->GetEnabled() == a->GetEnabled();
}

bool TControlActionLink::IsVisibleLinked() const {
    const TCustomAction* a = GetCustomAction();
    return a && client_->GetVisible() == a->GetVisible();
}

bool TControlActionLink::IsHintLinked() const {
    const TCustomAction* a = GetCustomAction();
    return a && client_->GetHint() == a->GetHint();
}

void TControlActionLink::SetCaption(const AnsiString& value) {
    // The check is repeated here, so a direct call also leaves a client that no longer matches
    // untouched.
    if (IsCaptionLinked()) client_->SetCaption(value);
}

void TControlActionLink::SetEnabled(bool value) {
    if (IsEnabledLinked()) client_->SetEnabled(value);
}

void TControlActionLink::SetVisible(bool value) {
    if (IsVisibleLinked()) client_->SetVisible(value);
}

void TControlActionLink::SetHint(const AnsiString& value) {
    if (IsHintLinked()) client_->SetHint(value);
}

// ---------------------------------------------------------------------------------------------
// TActionList

VCL_REGISTER_CLASS(TActionList) {
    b.Int("Tag", &TActionList::GetTag, &TActionList::SetTag, 0);
}

TActionList::TActionList(TComponent* owner) : TComponent(owner) {}

TActionList::~TActionList() {
    // Actions lose their back pointer, so their own destructors find no list to leave.
    for (TContainedAction* a : actions_)
        a->actionList_ = nullptr;
    actions_.clear();
}

int TActionList::IndexOf(const TContainedAction* action) const {
    auto it = std::find(actions_.begin(), actions_.end(), action);
    // An action that is not in this list gives -1.
    return it == actions_.end() ? -1 : static_cast<int>(it - actions_.begin());
}

void TActionList::UpdateActions() {
    // Iterates over a copy, because an OnUpdate handler may add actions to the list or remove
    // them.
    std::vector<TContainedAction*> copy = actions_;
    for (TContainedAction* a : copy)
        a->Update();
}
