// Actions of the class library: action objects, the links that tie controls to them, and the
// action list that holds them on a form.
//
// An action carries a caption, state and an OnExecute handler that several controls can share.
// A control links to it through its Action property: the control keeps a TControlActionLink,
// which registers with the action and passes every property change on to the control. Clicking
// the control executes the action. User-interface thread only.
#pragma once

#include "vcl/Classes.h"

#include <vector>

class TControl;
class TActionList;
class TBasicActionLink;

// The root of every action: execution and update handlers and the links that follow it. The
// links do not own the action, nor the action its links; a dying action detaches its links.
class TBasicAction : public TComponent {
    VCL_DECLARE_CLASS(TBasicAction, TComponent)
public:
    explicit TBasicAction(TComponent* owner);
    ~TBasicAction() override;

    // Runs OnExecute; false when there is none.
    virtual bool Execute();
    // Runs OnUpdate; false when there is none.
    virtual bool Update();
    void RegisterChanges(TBasicActionLink* link);
    void UnRegisterChanges(TBasicActionLink* link);
    int LinkCount() const { return static_cast<int>(links_.size()); }

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;
    // Fired after any property of the action changed.
    TNotifyEvent OnChange;

protected:
    virtual void Change();
    // A copy: a link may go away while the action walks them.
    std::vector<TBasicActionLink*> Links() const { return links_; }

private:
    std::vector<TBasicActionLink*> links_;
};

// An action that belongs to an action list.
class TContainedAction : public TBasicAction {
    VCL_DECLARE_CLASS(TContainedAction, TBasicAction)
public:
    explicit TContainedAction(TComponent* owner);
    ~TContainedAction() override;

    TActionList* GetActionList() const { return actionList_; }
    void SetActionList(TActionList* list);
    const AnsiString& GetCategory() const { return category_; }
    void SetCategory(const AnsiString& value);
    // Position in the action list; -1 outside a list.
    int GetIndex() const;

private:
    friend class TActionList;
    TActionList* actionList_ = nullptr;
    AnsiString category_;
};

// An action with the properties that controls show: caption, check mark, enabled and visible
// state, hint and a group of mutually exclusive checked actions.
class TCustomAction : public TContainedAction {
    VCL_DECLARE_CLASS(TCustomAction, TContainedAction)
public:
    explicit TCustomAction(TComponent* owner);

    const AnsiString& GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    bool GetChecked() const { return checked_; }
    // Checking an action with a GroupIndex above 0 unchecks the others of its group in its list.
    void SetChecked(bool value);
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool value);
    const AnsiString& GetHint() const { return hint_; }
    void SetHint(const AnsiString& value);
    int GetGroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value);

private:
    AnsiString caption_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    AnsiString hint_;
    int groupIndex_ = 0;
};

// The action as forms place it.
class TAction : public TCustomAction {
    VCL_DECLARE_CLASS(TAction, TCustomAction)
public:
    explicit TAction(TComponent* owner) : TCustomAction(owner) {}
};

// The tie between one client and one action. Owned by its client.
class TBasicActionLink : public TObject {
public:
    TBasicActionLink() = default;
    ~TBasicActionLink() override;
    TBasicActionLink(const TBasicActionLink&) = delete;
    TBasicActionLink& operator=(const TBasicActionLink&) = delete;

    TBasicAction* GetAction() const { return action_; }
    // Registers with the new action (null detaches).
    void SetAction(TBasicAction* action);
    virtual bool Execute() { return action_ && action_->Execute(); }
    virtual bool Update() { return action_ && action_->Update(); }

protected:
    friend class TBasicAction;
    TBasicAction* action_ = nullptr;
};

// A link to a TCustomAction. Each property of the action reaches the client through Set<Name>
// when Is<Name>Linked holds; here nothing is linked and the setters do nothing.
class TActionLink : public TBasicActionLink {
public:
    TCustomAction* GetCustomAction() const { return dynamic_cast<TCustomAction*>(action_); }
    virtual bool IsCaptionLinked() const { return GetCustomAction() != nullptr; }
    virtual bool IsCheckedLinked() const { return GetCustomAction() != nullptr; }
    virtual bool IsEnabledLinked() const { return GetCustomAction() != nullptr; }
    virtual bool IsVisibleLinked() const { return GetCustomAction() != nullptr; }
    virtual bool IsHintLinked() const { return GetCustomAction() != nullptr; }
    virtual bool IsGroupIndexLinked() const { return GetCustomAction() != nullptr; }
    virtual void SetCaption(const AnsiString&) {}
    virtual void SetChecked(bool) {}
    virtual void SetEnabled(bool) {}
    virtual void SetVisible(bool) {}
    virtual void SetHint(const AnsiString&) {}
    virtual void SetGroupIndex(int) {}
};

// The link of a control: a property is linked while the control still shows the action's value,
// so a control whose caption the program changed keeps its own caption.
class TControlActionLink : public TActionLink {
public:
    explicit TControlActionLink(TControl* client) : client_(client) {}
    TControl* GetClient() const { return client_; }
    bool IsCaptionLinked() const override;
    bool IsEnabledLinked() const override;
    bool IsVisibleLinked() const override;
    bool IsHintLinked() const override;
    void SetCaption(const AnsiString& value) override;
    void SetEnabled(bool value) override;
    void SetVisible(bool value) override;
    void SetHint(const AnsiString& value) override;

protected:
    TControl* client_;
};

// Holds the actions of a form (they stay owned by the form, as every component of it).
class TActionList : public TComponent {
    VCL_DECLARE_CLASS(TActionList, TComponent)
public:
    explicit TActionList(TComponent* owner);
    ~TActionList() override;

    int ActionCount() const { return static_cast<int>(actions_.size()); }
    TContainedAction* GetAction(int index) const { return actions_.at(static_cast<std::size_t>(index)); }
    int IndexOf(const TContainedAction* action) const;
    // Runs OnUpdate of every action.
    void UpdateActions();

private:
    friend class TContainedAction;
    std::vector<TContainedAction*> actions_;
};
