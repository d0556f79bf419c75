// Object model, property tables, string lists, streams and collections of the class library.
//
// Sections: 1 helpers - 2 class registry - 3 property conversions and paths - 4 TObject /
// TPersistent / TComponent - 5 string lists - 6 streams and TList - 7 collections.
#include "vcl/Classes.h"
#include "vcl/Resources.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------------------------------------
// 1. Helpers

namespace {
// Compares ASCII bytes without regard to case, returning -1, 0 or 1; "abc" against "ABD" stops at
// 'c' < 'd' and gives -1. A shorter string that is a prefix of the longer one sorts first.
int CompareNoCase(const AnsiString& a, const AnsiString& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ua = static_cast<unsigned char>(a[i]), ub = static_cast<unsigned char>(b[i]);
        if (ua >= 0x80 || ub >= 0x80) {
            // Beyond ASCII the rest is compared under Unicode case mapping.
            const int c = AnsiLowerCase(a.substr(i)).compare(AnsiLowerCase(b.substr(i)));
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        const int ca = std::tolower(ua);
        const int cb = std::tolower(ub);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool Same(const AnsiString& a, const AnsiString& b) {
    return CompareNoCase(a, b) == 0;
}

// Upper-cases byte by byte with std::toupper, which serves as the registry key for class names.
AnsiString Upper(AnsiString s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// How a value reads in a message: the word as the form description would show it.
AnsiString ValueText(const TPropValue& v) {
    switch (v.Kind) {
    case TPropValue::pvInteger:
        // std::to_string prints floats with six decimals, so 1.5 reads "1.500000".
        return std::to_string(v.Int);
    case TPropValue::pvFloat:
        return std::to_string(v.Float);
    case TPropValue::pvString:
        return v.Str;
    case TPropValue::pvIdent:
        return v.Str;
    case TPropValue::pvTrue:
        return "True";
    case TPropValue::pvFalse:
        return "False";
    case TPropValue::pvSet: {
        AnsiString s = "[";
        for (std::size_t i = 0; i < v.Names.size(); ++i)
            s += (i ? ", " : "") + v.Names[i];
        return s + "]";
    }
    case TPropValue::pvBinary:
        return "{binary}";
    case TPropValue::pvList:
        return "(list)";
    case TPropValue::pvCollection:
        return "<collection>";
    }
    return AnsiString();
}

// Every conversion failure goes through here, so each message names both the offending value and
// the kind that was expected.
[[noreturn]] void BadValue(const TPropValue& v, const char* expected) {
    throw EPropertyError("invalid value '" + ValueText(v) + "' (" + expected + " expected)");
}

[[noreturn]] void ListIndexError(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}
} // namespace

// ---------------------------------------------------------------------------------------------
// 2. Class registry

namespace {
// The lock guards ByName, because classes may register and be looked up from different threads.
struct TClassTable {
    std::mutex Lock;
    std::map<AnsiString, TClassInfo*> ByName; // upper-cased names
};

TClassTable& Classes() {
    // A function-local static is built on first use, so registration from other static
    // initializers works regardless of their order.
    static TClassTable table;
    return table;
}

bool IsHidden(const TPropInfo& p) {
    // An entry with no reader, writer or object getter hides an inherited property of the same
    // name.
    return !p.Write && !p.Read && !p.GetObject;
}
} // namespace

void RegisterClassInfo(TClassInfo* info) {
    TClassTable& t = Classes();
    std::lock_guard<std::mutex> lock(t.Lock);
    // Keys are upper-cased, so lookups ignore ASCII case; registering a second class under the
    // same name replaces the first.
    t.ByName[Upper(info->Name)] = info;
}

const TClassInfo* FindClassInfo(const AnsiString& name) {
    TClassTable& t = Classes();
    std::lock_guard<std::mutex> lock(t.Lock);
    auto it = t.ByName.find(Upper(name));
    return it == t.ByName.end() ? nullptr : it->second;
}

const TPropInfo* TClassInfo::FindProp(const AnsiString& name) const {
    // The search runs from the class itself up through its parents and, within one class, from the
    // last entry back, so the most derived definition wins; a hiding entry found first makes the
    // property unknown.
    for (const TClassInfo* c = this; c; c = c->Parent)
        for (auto it = c->Props.rbegin(); it != c->Props.rend(); ++it)
            if (Same(it->Name, name)) return IsHidden(*it) ? nullptr : &*it;
    return nullptr;
}

const THandlerInfo* TClassInfo::FindHandler(const AnsiString& name) const {
    for (const TClassInfo* c = this; c; c = c->Parent)
        for (const THandlerInfo& h : c->Handlers)
            if (Same(h.Name, name)) return &h;
    return nullptr;
}

const TFieldInfo* TClassInfo::FindField(const AnsiString& name) const {
    for (const TClassInfo* c = this; c; c = c->Parent)
        for (const TFieldInfo& f : c->Fields)
            if (Same(f.Name, name)) return &f;
    return nullptr;
}

// A class counts as inheriting from itself.
bool TClassInfo::InheritsFrom(const TClassInfo* other) const {
    for (const TClassInfo* c = this; c; c = c->Parent)
        if (c == other) return true;
    return false;
}

// Builds the list from the root class down: an inherited name that is redefined keeps its position
// but points at the new entry, a hiding entry removes it, and new names are appended.
std::vector<const TPropInfo*> TClassInfo::AllProps() const {
    std::vector<const TPropInfo*> out = Parent ? Parent->AllProps() : std::vector<const TPropInfo*>{};
    for (const TPropInfo& p : Props) {
        auto same =
            std::find_if(out.begin(), out.end(), [&](const TPropInfo* q) { return Same(q->Name, p.Name); });
        if (IsHidden(p)) {
            if (same != out.end()) out.erase(same);
        } else if (same != out.end()) {
            *same = &p; // a redefinition keeps the inherited place
        } else {
            out.push_back(&p);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// 3. Property values, conversions and paths

bool TPropValue::operator==(const TPropValue& o) const {
    // Values of different kinds never compare equal, even an integer 1 against a float 1.0.
    if (Kind != o.Kind) return false;
    switch (Kind) {
    case pvInteger:
        return Int == o.Int;
    case pvFloat:
        return Float == o.Float;
    case pvString:
    case pvIdent:
        return Str == o.Str;
    case pvSet:
        return Names == o.Names;
    case pvBinary:
        return Bytes == o.Bytes;
    case pvList:
        return List == o.List;
    case pvCollection:
        return Items == o.Items;
    case pvTrue:
    // True and False carry no payload, so equal kinds are enough.
    case pvFalse:
        return true;
    }
    return false;
}

namespace Vcl {
std::int64_t PropToInt(const TPropValue& v) {
    if (v.Kind != TPropValue::pvInteger) BadValue(v, "an integer");
    return v.Int;
}

// Both bounds are inclusive: low 0 and high 255 accept 255 and reject 256.
std::int64_t PropToIntIn(const TPropValue& v, std::int64_t low, std::int64_t high) {
    const std::int64_t n = PropToInt(v);
    if (n < low || n > high) throw EPropertyError("value out of range '" + std::to_string(n) + "'");
    return n;
}

double PropToFloat(const TPropValue& v) {
    // Integers are accepted where a number is expected and are widened to double.
    if (v.Kind == TPropValue::pvFloat) return v.Float;
    if (v.Kind == TPropValue::pvInteger) return static_cast<double>(v.Int);
    BadValue(v, "a number");
}

bool PropToBool(const TPropValue& v) {
    if (v.Kind == TPropValue::pvTrue) return true;
    if (v.Kind == TPropValue::pvFalse) return false;
    // A bare identifier True or False in any case is also accepted.
    if (v.Kind == TPropValue::pvIdent && Same(v.Str, "True")) return true;
    if (v.Kind == TPropValue::pvIdent && Same(v.Str, "False")) return false;
    BadValue(v, "True or False");
}

AnsiString PropToString(const TPropValue& v) {
    if (v.Kind != TPropValue::pvString) BadValue(v, "a string");
    return v.Str;
}

int PropToEnum(const TPropValue& v, const std::vector<std::pair<AnsiString, int>>& names) {
    // Only identifiers are matched, case-insensitively; an integer value is rejected even if it
    // equals one of the mapped values.
    if (v.Kind == TPropValue::pvIdent)
        for (const auto& [name, value] : names)
            if (Same(name, v.Str)) return value;
    BadValue(v, "an identifier of the enumeration");
}

unsigned PropToSet(const TPropValue& v, const std::vector<std::pair<AnsiString, int>>& names) {
    if (v.Kind != TPropValue::pvSet) BadValue(v, "a set");
    unsigned bits = 0;
    for (const AnsiString& member : v.Names) {
        auto it =
            std::find_if(names.begin(), names.end(), [&](const auto& n) { return Same(n.first, member); });
        if (it == names.end()) throw EPropertyError("invalid set member '" + member + "'");
        // The value paired with each name is the bit number in the result, so members mapped to 0
        // and 2 give 0b101.
        bits |= 1u << it->second;
    }
    return bits;
}

// A value with no name is written as a plain integer, so it can still be stored.
TPropValue EnumToProp(int value, const std::vector<std::pair<AnsiString, int>>& names) {
    for (const auto& [name, v] : names)
        if (v == value) return TPropValue::Ident(name);
    return TPropValue::Integer(value);
}

TPropValue SetToProp(unsigned bits, const std::vector<std::pair<AnsiString, int>>& names) {
    TPropValue p;
    p.Kind = TPropValue::pvSet;
    for (const auto& [name, v] : names)
        if (v >= 0 && v < 32 && (bits & (1u << v))) p.Names.push_back(name);
    return p;
}

// The bytes are copied into a memory stream that is rewound to the start before read sees it.
void ReadBinaryProperty(const TPropValue& v, const std::function<void(TStream&)>& read) {
    if (v.Kind != TPropValue::pvBinary) BadValue(v, "binary data");
    TMemoryStream stream;
    if (!v.Bytes.empty()) stream.WriteBuffer(v.Bytes.data(), static_cast<std::int64_t>(v.Bytes.size()));
    stream.SetPosition(0);
    read(stream);
}

TPropValue WriteBinaryProperty(const std::function<void(TStream&)>& write) {
    TMemoryStream stream;
    write(stream);
    TPropValue p;
    p.Kind = TPropValue::pvBinary;
    const auto* bytes = static_cast<const BYTE*>(stream.Memory());
    p.Bytes.assign(bytes, bytes + stream.GetSize());
    return p;
}

// Resolves dotted paths relative to root. For root Form1 and "Form1.Panel1.Button1", the head
// matches root itself, so "Panel1.Button1" is resolved next: Panel1 is found among root's
// components and "Button1" among Panel1's. Null root or an empty name gives null.
TComponent* FindComponentByName(TComponent* root, const AnsiString& name) {
    if (!root || name.empty()) return nullptr;
    if (Same(root->GetName(), name)) return root;
    std::size_t dot = name.find('.');
    if (dot == AnsiString::npos) return root->FindComponent(name);
    AnsiString head = name.substr(0, dot);
    AnsiString rest = name.substr(dot + 1);
    if (Same(root->GetName(), head)) return FindComponentByName(root, rest);
    TComponent* inner = root->FindComponent(head);
    return inner ? FindComponentByName(inner, rest) : nullptr;
}

TPropValue ComponentToProp(const TComponent* c) {
    // A null component is written as an empty identifier.
    return TPropValue::Ident(c ? c->GetName() : AnsiString());
}

void AssignProperties(TPersistent* destination, const TPersistent* source) {
    // Walks the destination's properties, so a source of a derived class contributes only what the
    // destination's class publishes.
    for (const TPropInfo* p : destination->ClassType()->AllProps()) {
        if (p->Kind == pkEvent || p->Kind == pkComponent) continue; // bound to a form, not copied
        if (p->GetObject) {
            TPersistent* d = p->GetObject(destination);
            const TPersistent* s = p->GetObject(source);
            // Sub-objects are copied through their own Assign, so the destination keeps its own
            // instances; the same object on both sides is skipped.
            if (d && s && d != s) d->Assign(s);
        } else if (p->Read && p->Write) {
            // Plain values are copied by reading the source and writing the destination with no
            // reader context.
            p->Write(destination, p->Read(source), nullptr);
        }
    }
}

// Only the first dot splits the path: "Font.Color" finds Font, takes its object, and sets "Color"
// on it recursively.
void SetPropertyPath(TObject* object, const AnsiString& path, const TPropValue& value,
                     TReaderContext* context) {
    const std::size_t dot = path.find('.');
    const AnsiString head = path.substr(0, dot);
    const TPropInfo* p = object->ClassType()->FindProp(head);
    if (!p) throw EPropertyError("unknown property '" + head + "'");
    if (dot != AnsiString::npos) {
        TPersistent* inner = p->GetObject ? p->GetObject(object) : nullptr;
        if (!inner) throw EPropertyError("property '" + head + "' has no properties of its own");
        SetPropertyPath(inner, path.substr(dot + 1), value, context);
        return;
    }
    // Reached for a property with no writer, such as an object-valued one addressed without a
    // sub-path.
    if (!p->Write) throw EPropertyError("property '" + head + "' cannot be set directly");
    p->Write(object, value, context);
}

namespace {
// whole: properties equal to their declared defaults are written too.
void Collect(const TObject* object, const AnsiString& prefix, std::vector<TPropItem>& out, bool whole) {
    for (const TPropInfo* p : object->ClassType()->AllProps()) {
        // A property whose IsStored rejects it is skipped, unless the whole object is being
        // written and the property declares a default.
        if (p->IsStored && !p->IsStored(object) && !(whole && p->HasDefault)) continue;
        // Object-valued properties other than collections are flattened with their name as a
        // prefix, so a font's colour becomes "Font.Color"; the inner object is written whole when
        // StoredWhole says so.
        if (p->Kind != pkCollection && p->GetObject) {
            if (const TPersistent* inner = p->GetObject(object))
                Collect(inner, prefix + p->Name + ".", out, p->StoredWhole && p->StoredWhole(object));
        } else if (p->Read) {
            out.emplace_back(prefix + p->Name, p->Read(object));
        }
    }
}
} // namespace

std::vector<TPropItem> StoredProperties(const TObject* object) {
    std::vector<TPropItem> out;
    Collect(object, AnsiString(), out, false);
    return out;
}

void ReadCollection(TCollection* collection, const TPropValue& value, TReaderContext* context) {
    if (value.Kind != TPropValue::pvCollection) BadValue(value, "a collection < item ... end >");
    if (!collection) throw EPropertyError("the collection does not exist");
    // The update bracket turns all these additions into one notification at EndUpdate.
    collection->BeginUpdate();
    try {
        collection->Clear();
        for (const auto& item : value.Items) {
            TCollectionItem* it = collection->Add();
            for (const auto& [path, v] : item)
                SetPropertyPath(it, path, v, context);
        }
    } catch (...) {
        // The update is closed before rethrowing; items added before the failure stay in the
        // collection.
        collection->EndUpdate();
        throw;
    }
    collection->EndUpdate();
}

TPropValue WriteCollection(const TCollection* collection) {
    TPropValue p;
    p.Kind = TPropValue::pvCollection;
    // A null collection is written as an empty collection value.
    if (collection)
        for (int i = 0; i < collection->Count(); ++i)
            p.Items.push_back(StoredProperties(collection->GetItem(i)));
    return p;
}
} // namespace Vcl

// ---------------------------------------------------------------------------------------------
// 4. TObject, TPersistent, TComponent

TClassInfo& TObject::StaticClass() {
    static TClassInfo* info = [] {
        // TObject is the root of the class chain, so its parent is null.
        auto* i = new TClassInfo("TObject", nullptr);
        RegisterClassInfo(i);
        return i;
    }();
    return *info;
}

AnsiString TObject::ClassName() const {
    return ClassType()->Name;
}

bool TObject::InheritsFrom(const TClassInfo& cls) const {
    return ClassType()->InheritsFrom(&cls);
}

VCL_REGISTER_CLASS(TPersistent) {}

void TPersistent::Assign(const TPersistent* source) {
    // When the source is of the destination's class or derived from it, the published properties
    // are copied; otherwise the source gets a chance through AssignTo, whose default throws.
    if (source && source->ClassType()->InheritsFrom(ClassType())) {
        Vcl::AssignProperties(this, source);
        return;
    }
    if (!source) throw Exception("Cannot assign a nil to a " + ClassName());
    source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* destination) const {
    // The default refusal that every TPersistent gives unless a subclass knows the destination.
    throw Exception("Cannot assign a " + ClassName() + " to a " + destination->ClassName());
}

VCL_REGISTER_CLASS(TComponent) {
    b.Int("Tag", &TComponent::GetTag, &TComponent::SetTag, 0);
}

// Pushes itself onto the component's intrusive list of watches; a null component watches nothing.
TDestroyWatch::TDestroyWatch(TComponent* component) : component_(component) {
    if (!component_) return;
    next_ = component_->watches_;
    component_->watches_ = this;
}

TDestroyWatch::~TDestroyWatch() {
    if (!component_) return;
    // Unlinks itself only while the component still lives; a dying component has already cleared
    // component_.
    for (TDestroyWatch** w = &component_->watches_; *w; w = &(*w)->next_)
        if (*w == this) {
            *w = next_;
            return;
        }
}

// Sets the flag now and keeps the old value for the destructor.
TWatchedFlag::TWatchedFlag(TComponent* component, bool& flag, bool value)
    : component_(component), watch_(component), flag_(flag), old_(flag) {
    flag = value;
}

TWatchedFlag::~TWatchedFlag() {
    // Restoring is skipped when Destroyed() reports the watched component gone.
    if (!Destroyed()) flag_ = old_;
}

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Set first so that Notification calls arriving during teardown are not passed on to the owned
    // components.
    destroying_ = true;
    // Each watch is detached and its component_ cleared, which lets it see that the component is
    // gone.
    while (TDestroyWatch* w = watches_) {
        watches_ = w->next_;
        w->component_ = nullptr;
        w->next_ = nullptr;
    }
    // Those that asked to hear of our end forget us, and we forget them.
    while (!freeNotifies_.empty()) {
        TComponent* c = freeNotifies_.back();
        freeNotifies_.pop_back();
        auto& theirs = c->freeNotifies_;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        c->Notification(this, true);
    }
    // Each deletion calls back RemoveComponent, which erases the component from components_, so
    // the loop advances and frees the latest-created first.
    while (!components_.empty())
        delete components_.back();
    if (owner_) owner_->RemoveComponent(this);
}

// A valid name starts with a letter or underscore and continues with letters, digits or
// underscores; "2Button" and "Button 1" are rejected.
static bool IsIdentifier(const AnsiString& s) {
    if (s.empty()) return false;
    auto alpha = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
    if (!alpha(s[0])) return false;
    return std::all_of(s.begin(), s.end(),
                       [&](char c) { return alpha(c) || std::isdigit(static_cast<unsigned char>(c)); });
}

namespace {
bool Ascii(const AnsiString& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Lowers only A to Z, so the key does not depend on the locale and agrees with Same for ASCII
// names.
AnsiString NameKey(AnsiString s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}
} // namespace

void TComponent::IndexName(TComponent* component, bool add) {
    // Unnamed components are never indexed.
    if (component->name_.empty()) return;
    const AnsiString key = NameKey(component->name_);
    if (add) {
        if (!names_) names_ = std::make_unique<std::unordered_map<AnsiString, TComponent*>>();
        (*names_)[key] = component;
        return;
    }
    if (!names_) return;
    auto it = names_->find(key);
    // Only an entry that points at this component is erased, so removing one component never drops
    // another of the same name.
    if (it != names_->end() && it->second == component) names_->erase(it);
}

void TComponent::SetName(const AnsiString& name) {
    if (name == name_) return;
    // An empty name is allowed and takes the component out of its owner's name index.
    if (!name.empty() && !IsIdentifier(name)) throw Exception("'" + name + "' is not a valid component name");
    if (!name.empty() && owner_) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this) throw Exception("A component named " + name + " already exists");
    }
    // The old key is removed before the rename and the new one added after, so the index always
    // follows name_.
    if (owner_) owner_->IndexName(this, false);
    name_ = name;
    if (owner_) owner_->IndexName(this, true);
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
    if (name.empty()) return nullptr;
    // ASCII names use the lowercase index; other names fall back to a scan with Unicode-aware
    // comparison.
    if (Ascii(name)) {
        if (!names_) return nullptr;
        auto it = names_->find(NameKey(name));
        return it == names_->end() ? nullptr : it->second;
    }
    // Beyond ASCII, names compare under Unicode case mapping: each is asked.
    for (TComponent* c : components_)
        if (Same(c->name_, name)) return c;
    return nullptr;
}

void TComponent::EndLoading() {
    loading_ = false;
    Loaded();
}

void TComponent::Notification(TComponent* component, bool removing) {
    if (!removing) return;
    // A component that is going away is also dropped from the free-notification list, so it is not
    // told again.
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component),
                        freeNotifies_.end());
    // Owned components hear of a removal, so references between siblings clear; all of them go
    // when this one is destroyed, each one's references by their free notifications.
    if (destroying_) return;
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (components_[i] != component) components_[i]->Notification(component, removing);
}

void TComponent::FreeNotification(TComponent* component) {
    // A null component or this component itself is ignored.
    if (!component || component == this) return;
    // The link is made in both directions and never duplicated, so each side can detach from the
    // other when it is destroyed.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    auto& theirs = component->freeNotifies_;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component),
                        freeNotifies_.end());
    auto& theirs = component->freeNotifies_;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::InsertComponent(TComponent* component) {
    // Inserting a component that this one already owns does nothing.
    if (!component || component->owner_ == this) return;
    // A clash of names throws before anything changes, so the component stays with its old owner.
    if (!component->name_.empty() && FindComponent(component->name_))
        throw Exception("A component named " + component->name_ + " already exists");
    // A component has one owner at a time; it is first taken from the old one.
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
    IndexName(component, true);
    // The base Notification ignores insertions, so only subclasses act on this call.
    Notification(component, false);
}

void TComponent::RemoveComponent(TComponent* component) {
    // Searched from the end: the latest made go first, as the destructor frees them.
    auto it = std::find(components_.rbegin(), components_.rend(), component);
    if (it == components_.rend()) return;
    // std::next(it).base() converts the reverse iterator into a forward iterator at the same
    // element.
    components_.erase(std::next(it).base());
    IndexName(component, false);
    component->owner_ = nullptr;
    Notification(component, true);
}

void TComponent::SetHandlerName(const AnsiString& event, const AnsiString& handler) {
    // Event names are matched without regard to case; a known event has its handler replaced, and
    // a new one is appended.
    for (auto& [e, h] : handlerNames_)
        if (Same(e, event)) {
            h = handler;
            return;
        }
    handlerNames_.emplace_back(event, handler);
}

AnsiString TComponent::HandlerName(const AnsiString& event) const {
    for (const auto& [e, h] : handlerNames_)
        if (Same(e, event)) return h;
    return AnsiString();
}

// ---------------------------------------------------------------------------------------------
// 5. String lists

VCL_REGISTER_CLASS(TStrings) {
    // Publishes the lines as a list property, stored only when the list has lines.
    b.Add(
        "Strings", pkStrings,
        [](TStrings* s, const TPropValue& v, TReaderContext*) {
            // Each list element must be a string, or PropToString throws; the update is closed
            // before the error leaves.
            if (v.Kind != TPropValue::pvList) BadValue(v, "a list ( 'a' 'b' )");
            s->BeginUpdate();
            try {
                s->Clear();
                for (const TPropValue& line : v.List)
                    s->Add(Vcl::PropToString(line));
            } catch (...) {
                s->EndUpdate();
                throw;
            }
            s->EndUpdate();
        },
        [](const TStrings* s) {
            TPropValue p;
            p.Kind = TPropValue::pvList;
            for (int i = 0; i < s->Count(); ++i)
                p.List.push_back(TPropValue::String(s->Get(i)));
            return p;
        },
        [](const TStrings* s) { return s->Count() > 0; });
}

void TStrings::CheckIndex(int index, int limit) const {
    if (index < 0 || index >= limit) ListIndexError(index);
}

// The generic Put deletes the line and inserts the new text at the same index, keeping its object.
void TStrings::Put(int index, const AnsiString& s) {
    TObject* o = GetObject(index);
    BeginUpdate();
    Delete(index);
    InsertObject(index, s, o);
    EndUpdate();
}

// The base list holds no objects: after the index check it always returns null, and PutObject
// discards the object.
TObject* TStrings::GetObject(int index) const {
    CheckIndex(index, Count());
    return nullptr;
}

void TStrings::PutObject(int index, TObject*) {
    CheckIndex(index, Count());
}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* object) {
    BeginUpdate();
    Insert(index, s);
    PutObject(index, object);
    EndUpdate();
}

int TStrings::Add(const AnsiString& s) {
    return AddObject(s, nullptr);
}

int TStrings::AddObject(const AnsiString& s, TObject* object) {
    const int index = Count();
    InsertObject(index, s, object);
    return index;
}

void TStrings::AddStrings(const TStrings* strings) {
    if (!strings) return;
    BeginUpdate();
    for (int i = 0; i < strings->Count(); ++i)
        AddObject(strings->Get(i), strings->GetObject(i));
    EndUpdate();
}

// Both indexes are checked before anything moves, so a bad index leaves the list unchanged.
void TStrings::Exchange(int a, int b) {
    CheckIndex(a, Count());
    CheckIndex(b, Count());
    if (a == b) return;
    BeginUpdate();
    AnsiString sa = Get(a);
    TObject* oa = GetObject(a);
    Put(a, Get(b));
    PutObject(a, GetObject(b));
    Put(b, sa);
    PutObject(b, oa);
    EndUpdate();
}

void TStrings::Move(int from, int to) {
    if (from == to) return;
    // to must name an existing line, not the end: in a list of three, Move(0, 2) makes the first
    // line the last.
    CheckIndex(from, Count());
    CheckIndex(to, Count());
    BeginUpdate();
    AnsiString s = Get(from);
    TObject* o = GetObject(from);
    Delete(from);
    InsertObject(to, s, o);
    EndUpdate();
}

// Matching here ignores case; TStringList overrides it with its own case setting.
int TStrings::IndexOf(const AnsiString& s) const {
    for (int i = 0; i < Count(); ++i)
        if (Same(Get(i), s)) return i;
    return -1;
}

int TStrings::IndexOfName(const AnsiString& name) const {
    for (int i = 0; i < Count(); ++i) {
        AnsiString line = Get(i);
        std::size_t eq = line.find('=');
        // Only the text before the first '=' is the name, so in "a=b=c" the name is "a" and the
        // value "b=c".
        if (eq != AnsiString::npos && Same(line.substr(0, eq), name)) return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == object) return i;
    return -1;
}

AnsiString TStrings::GetText() const {
    AnsiString out;
    for (int i = 0; i < Count(); ++i)
        out += Get(i) + "\r\n";
    return out;
}

void TStrings::SetText(const AnsiString& text) {
    BeginUpdate();
    try {
        Clear();
        std::size_t start = 0;
        // CR LF, a lone LF and a lone CR each end a line. "a\n\nb" gives "a", "" and "b", while
        // "a\r\n" gives only "a", since a final line break adds no empty line.
        while (start < text.size()) {
            std::size_t end = text.find_first_of("\r\n", start);
            if (end == AnsiString::npos) {
                Add(text.substr(start));
                break;
            }
            Add(text.substr(start, end - start));
            if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
            start = end + 1;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

AnsiString TStrings::GetCommaText() const {
    AnsiString out;
    for (int i = 0; i < Count(); ++i) {
        const AnsiString s = Get(i);
        // Empty strings and those containing a control byte, a blank, a comma or a quote are
        // quoted, and inner quotes are doubled: the lines 'a b' and 'c' give "a b",c.
        const bool quote = s.empty() || std::any_of(s.begin(), s.end(), [](char c) {
                               return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"';
                           });
        if (i) out += ',';
        if (!quote) {
            out += s;
            continue;
        }
        out += '"';
        for (char c : s)
            out += c == '"' ? AnsiString("\"\"") : AnsiString(1, c);
        out += '"';
    }
    return out;
}

void TStrings::SetCommaText(const AnsiString& text) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    BeginUpdate();
    try {
        Clear();
        std::size_t i = 0;
        const std::size_t n = text.size();
        while (i < n && blank(text[i]))
            ++i;
        while (i < n) {
            AnsiString item;
            // A quoted item runs to its closing quote, with "" standing for one quote; an unclosed
            // quote takes the rest of the text.
            if (text[i] == '"') {
                ++i;
                while (i < n) {
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            item += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    item += text[i++];
                }
            } else {
                // An unquoted item also ends at a blank, so 'a b' gives the two items 'a' and 'b'.
                while (i < n && text[i] != ',' && !blank(text[i]))
                    item += text[i++];
            }
            Add(item);
            while (i < n && blank(text[i]))
                ++i;
            // A comma right after another comma yields an empty item on the next pass: ",," gives
            // three empty items, and a, "b,c", gives 'a', 'b,c' and ''.
            if (i < n && text[i] == ',') {
                ++i;
                while (i < n && blank(text[i]))
                    ++i;
                if (i == n) Add(AnsiString()); // a trailing comma ends with an empty item
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

AnsiString TStrings::Names(int index) const {
    AnsiString line = Get(index);
    std::size_t eq = line.find('=');
    return eq == AnsiString::npos ? AnsiString() : line.substr(0, eq);
}

AnsiString TStrings::Values(const AnsiString& name) const {
    int i = IndexOfName(name);
    return i < 0 ? AnsiString() : ValueFromIndex(i);
}

AnsiString TStrings::ValueFromIndex(int index) const {
    AnsiString line = Get(index);
    std::size_t eq = line.find('=');
    return eq == AnsiString::npos ? AnsiString() : line.substr(eq + 1);
}

void TStrings::SetValue(const AnsiString& name, const AnsiString& value) {
    int i = IndexOfName(name);
    // An empty value removes the name's line instead of storing "name=".
    if (value.empty()) {
        if (i >= 0) Delete(i);
    } else if (i >= 0) {
        Put(i, name + "=" + value);
    } else {
        Add(name + "=" + value);
    }
}

void TStrings::LoadFromStream(TStream& stream) {
    // Reads from the current position to the end, not from the start of the stream.
    const std::int64_t size = stream.GetSize() - stream.GetPosition();
    AnsiString text(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), '\0');
    if (!text.empty()) stream.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    // A leading UTF-8 byte-order mark is dropped before splitting into lines.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    SetText(text);
}

void TStrings::SaveToStream(TStream& stream) const {
    AnsiString text = GetText();
    stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

void TStrings::LoadFromFile(const AnsiString& fileName) {
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

void TStrings::SaveToFile(const AnsiString& fileName) const {
    // fmCreate truncates an existing file.
    TFileStream f(fileName, fmCreate);
    SaveToStream(f);
}

void TStrings::Assign(const TPersistent* source) {
    if (const auto* s = dynamic_cast<const TStrings*>(source)) {
        // Assigning a list to itself is a no-op; without this check, Clear would empty the source
        // before it is copied.
        if (s == this) return;
        BeginUpdate();
        try {
            Clear();
            AddStrings(s);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        return;
    }
    TPersistent::Assign(source);
}

bool TStrings::Equals(const TStrings* other) const {
    // The comparison is case-sensitive and ignores the attached objects.
    if (!other || other->Count() != Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other->Get(i)) return false;
    return true;
}

void TStrings::BeginUpdate() {
    // Only the outermost BeginUpdate and the matching last EndUpdate reach SetUpdateState; an
    // EndUpdate without a BeginUpdate is ignored.
    if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

VCL_REGISTER_CLASS(TStringList) {}

TStringList::~TStringList() {
    // The handlers are cleared first, so nothing reaches them once destruction has begun.
    OnChange = nullptr;
    OnChanging = nullptr;
}

// Inside an update a change is announced by one OnChanging at its first change and one OnChange
// at the end; outside, every change fires both.
void TStringList::SetUpdateState(bool updating) {
    if (updating)
        pending_ = false;
    else if (pending_) {
        pending_ = false;
        if (OnChange) OnChange(this);
    }
}

void TStringList::Changing() {
    if (UpdateCount() > 0) {
        if (pending_) return;
        pending_ = true;
    }
    if (OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

int TStringList::Compare(const AnsiString& a, const AnsiString& b) const {
    // Case-sensitive lists compare bytes with std::string::compare; the others use CompareNoCase.
    return caseSensitive_ ? a.compare(b) : CompareNoCase(a, b);
}

AnsiString TStringList::Get(int index) const {
    CheckIndex(index, Count());
    return items_[static_cast<std::size_t>(index)].Str;
}

void TStringList::Put(int index, const AnsiString& s) {
    // A sorted list keeps its order only through AddObject, so replacing or inserting at a given
    // index is refused.
    if (sorted_) throw EListError("Operation not allowed on sorted list");
    CheckIndex(index, Count());
    Changing();
    items_[static_cast<std::size_t>(index)].Str = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    CheckIndex(index, Count());
    return items_[static_cast<std::size_t>(index)].Obj;
}

void TStringList::PutObject(int index, TObject* object) {
    CheckIndex(index, Count());
    Changing();
    items_[static_cast<std::size_t>(index)].Obj = object;
    Changed();
}

void TStringList::Insert(int index, const AnsiString& s) {
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const AnsiString& s, TObject* object) {
    if (sorted_) throw EListError("Operation not allowed on sorted list");
    // The limit Count() + 1 allows inserting at the end.
    CheckIndex(index, Count() + 1);
    Changing();
    items_.insert(items_.begin() + index, TItem{s, object});
    Changed();
}

int TStringList::AddObject(const AnsiString& s, TObject* object) {
    if (!sorted_) {
        Changing();
        items_.push_back(TItem{s, object});
        Changed();
        return Count() - 1;
    }
    int index = 0;
    // Find leaves index at the insertion point: adding "b" to the sorted list "a", "c" finds
    // nothing, and index 1 puts it between them. For a match, dupIgnore returns the existing index
    // without adding, so the object passed is not stored.
    if (Find(s, index)) {
        if (duplicates_ == dupIgnore) return index;
        if (duplicates_ == dupError) throw EListError("String list does not allow duplicates");
    }
    Changing();
    items_.insert(items_.begin() + index, TItem{s, object});
    Changed();
    return index;
}

void TStringList::Delete(int index) {
    CheckIndex(index, Count());
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    items_.clear();
    Changed();
}

int TStringList::IndexOf(const AnsiString& s) const {
    if (sorted_) {
        int index = 0;
        return Find(s, index) ? index : -1;
    }
    // The unsorted search also honours the list's case setting through Compare.
    for (int i = 0; i < Count(); ++i)
        if (Compare(items_[static_cast<std::size_t>(i)].Str, s) == 0) return i;
    return -1;
}

void TStringList::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    // Turning sorting off keeps the current order.
    if (sorted) Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool on) {
    if (on == caseSensitive_) return;
    caseSensitive_ = on;
    // Changing case sensitivity changes the order, so a sorted list is sorted again.
    if (sorted_) Sort();
}

void TStringList::Sort() {
    CustomSort([](const TStringList* l, int a, int b) { return l->Compare(l->Get(a), l->Get(b)); });
}

void TStringList::CustomSort(const std::function<int(const TStringList*, int, int)>& compare) {
    // Lists of fewer than two lines are left alone and fire no events.
    if (items_.size() < 2) return;
    Changing();
    // The comparer sees indexes, so sort a permutation and apply it.
    std::vector<int> order(items_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // items_ stays untouched while sorting, so the indexes that the comparer is given remain
    // valid. The stable sort keeps equal lines in their previous order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
    std::vector<TItem> sorted;
    sorted.reserve(items_.size());
    for (int i : order)
        sorted.push_back(items_[static_cast<std::size_t>(i)]);
    items_ = std::move(sorted);
    Changed();
}

// A binary search over a list that must already be sorted by Compare. index receives the position
// where s is or would be inserted. For "b" in "a", "b", "c": mid 1 matches, hi becomes 0, and for
// lists without dupAccept lo becomes 1, which ends the loop with index 1.
bool TStringList::Find(const AnsiString& s, int& index) const {
    int lo = 0;
    int hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = Compare(items_[static_cast<std::size_t>(mid)].Str, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // With dupAccept the search keeps going left, so it ends at the first of several
                // equal lines.
                if (duplicates_ != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

// ---------------------------------------------------------------------------------------------
// 6. Streams and TList

std::int64_t TStream::GetSize() {
    // The position is saved and restored, so asking for the size does not move the stream.
    const std::int64_t pos = Seek(0, soFromCurrent);
    const std::int64_t size = Seek(0, soFromEnd);
    Seek(pos, soFromBeginning);
    return size;
}

void TStream::SetSize(std::int64_t) {
    throw EStreamError("This stream cannot change its size");
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    // A short read or write throws instead of returning a count; a count of zero or less does
    // nothing.
    if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    // A count of zero means the whole source, copied from its start.
    if (count == 0) {
        source.SetPosition(0);
        count = source.GetSize();
    }
    // Copies in chunks of at most 64 KiB; a source shorter than count makes ReadBuffer throw
    // partway.
    std::vector<BYTE> buffer(static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 16)));
    std::int64_t left = count;
    while (left > 0) {
        const std::int64_t n = std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size()));
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return count;
}

// The stream only points at the memory and never frees it; its owner must keep it alive for the
// stream's lifetime.
void TCustomMemoryStream::SetPointer(void* memory, std::int64_t size) {
    memory_ = memory;
    size_ = size;
}

std::int64_t TCustomMemoryStream::Read(void* buffer, std::int64_t count) {
    // Reading at or past the end returns 0 rather than failing.
    if (count <= 0 || position_ >= size_) return 0;
    const std::int64_t n = std::min(count, size_ - position_);
    std::memcpy(buffer, static_cast<const BYTE*>(memory_) + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

// The base memory stream is read-only, so WriteBuffer on it throws EWriteError.
std::int64_t TCustomMemoryStream::Write(const void*, std::int64_t) {
    return 0;
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = origin == soFromBeginning ? 0 : origin == soFromCurrent ? position_ : size_;
    // Seeking past the end is allowed; only a position before the start throws.
    if (base + offset < 0) throw EStreamError("Invalid stream position");
    position_ = base + offset;
    return position_;
}

void TCustomMemoryStream::SaveToStream(TStream& stream) const {
    // Writes the whole contents, whatever the current position.
    stream.WriteBuffer(memory_, size_);
}

void TCustomMemoryStream::SaveToFile(const AnsiString& fileName) const {
    TFileStream f(fileName, fmCreate);
    SaveToStream(f);
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    const std::int64_t end = position_ + count;
    // Growth at least doubles the capacity, so repeated small writes do not reallocate each time:
    // capacity 100 and a write ending at 150 reserve 200.
    if (end > static_cast<std::int64_t>(data_.size())) {
        if (static_cast<std::size_t>(end) > data_.capacity())
            data_.reserve(std::max<std::size_t>(static_cast<std::size_t>(end), data_.capacity() * 2));
        // After a seek past the end, resize zero-fills the gap before the write.
        data_.resize(static_cast<std::size_t>(end));
        // The pointer is refreshed after resizing, because resize may move the data.
        SetPointer(data_.data(), end);
    }
    std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    return count;
}

void TMemoryStream::SetSize(std::int64_t size) {
    if (size < 0) throw EStreamError("Invalid stream size");
    data_.resize(static_cast<std::size_t>(size));
    SetPointer(data_.empty() ? nullptr : data_.data(), size);
    // Shrinking pulls the position back to the new end.
    if (position_ > size) position_ = size;
}

void TMemoryStream::Clear() {
    data_.clear();
    data_.shrink_to_fit();
    SetPointer(nullptr, 0);
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
    // The whole source is loaded from its start, and this stream is left at position 0.
    stream.SetPosition(0);
    const std::int64_t size = stream.GetSize();
    SetSize(size);
    stream.ReadBuffer(data_.data(), size);
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const AnsiString& fileName) {
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

TStringStream::TStringStream(const AnsiString& data) {
    // The text is written and the position rewound, so reading starts at the beginning.
    WriteString(data);
    SetPosition(0);
}

AnsiString TStringStream::DataString() const {
    const auto* p = static_cast<const char*>(Memory());
    // Returns the whole contents, whatever the position; const_cast is needed because GetSize is
    // not const.
    return p ? AnsiString(p, static_cast<std::size_t>(const_cast<TStringStream*>(this)->GetSize()))
             : AnsiString();
}

AnsiString TStringStream::ReadString(std::int64_t count) {
    // The count is clamped to what remains, so a negative or oversized count never reads past the
    // end.
    AnsiString s(
        static_cast<std::size_t>(std::max<std::int64_t>(0, std::min(count, GetSize() - GetPosition()))),
        '\0');
    if (!s.empty()) Read(s.data(), static_cast<std::int64_t>(s.size()));
    return s;
}

TFileStream::TFileStream(const AnsiString& fileName, unsigned mode) : fileName_(fileName) {
    // fmCreate is tested as a whole bit pattern; create mode opens read-write and truncates, with
    // the permissions 0666 narrowed by the process umask.
    if ((mode & fmCreate) == fmCreate) {
        fd_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
        return;
    }
    // The low two bits of the mode choose the access.
    const unsigned access = mode & 3;
    const int flags = access == fmOpenWrite ? O_WRONLY : access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    fd_ = ::open(fileName.c_str(), flags | O_CLOEXEC);
    if (fd_ < 0) throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    struct stat st {};
    // Opening a directory read-only succeeds on POSIX, so it is rejected here with the EISDIR
    // message.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(EISDIR));
    }
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    std::int64_t done = 0;
    // Retries after a signal interrupts the call, and stops at end of file or on error, returning
    // the bytes done so far; ReadBuffer and WriteBuffer turn a short count into an exception.
    while (done < count) {
        const ssize_t n =
            ::read(fd_, static_cast<char*>(buffer) + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::write(fd_, static_cast<const char*>(buffer) + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    const int whence = origin == soFromBeginning ? SEEK_SET : origin == soFromCurrent ? SEEK_CUR : SEEK_END;
    const off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (pos < 0) throw EStreamError("Cannot seek in file \"" + fileName_ + "\". " + std::strerror(errno));
    return pos;
}

void TFileStream::SetSize(std::int64_t size) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        throw EStreamError("Cannot set the size of file \"" + fileName_ + "\". " + std::strerror(errno));
    // Truncating below the current position moves the position to the new end.
    if (GetPosition() > size) Seek(size, soFromBeginning);
}

TResourceStream::TResourceStream(const AnsiString& resourceName) {
    const Vcl::TResource* r = Vcl::FindResource(resourceName);
    if (!r) throw EResNotFound("Resource " + resourceName + " not found");
    // Points at the resource's bytes without copying them.
    SetPointer(const_cast<unsigned char*>(r->Data), static_cast<std::int64_t>(r->Size));
}

// The module handle and the type name are not used; lookup goes by resource name alone.
TResourceStream::TResourceStream(HINSTANCE, const AnsiString& resourceName, const char*)
    : TResourceStream(resourceName) {}

std::int64_t TResourceStream::Write(const void*, std::int64_t) {
    // Unlike the base memory stream, which returns 0, writing here throws at once.
    throw EStreamError("Cannot write to a resource stream");
}

void* TList::Get(int index) const {
    if (index < 0 || index >= Count()) ListIndexError(index);
    return items_[static_cast<std::size_t>(index)];
}

void TList::Put(int index, void* item) {
    if (index < 0 || index >= Count()) ListIndexError(index);
    items_[static_cast<std::size_t>(index)] = item;
}

int TList::Add(void* item) {
    items_.push_back(item);
    return Count() - 1;
}

void TList::Insert(int index, void* item) {
    // Insert accepts index == Count() to append.
    if (index < 0 || index > Count()) ListIndexError(index);
    items_.insert(items_.begin() + index, item);
}

void TList::Delete(int index) {
    if (index < 0 || index >= Count()) ListIndexError(index);
    items_.erase(items_.begin() + index);
}

int TList::Remove(void* item) {
    // Removes only the first occurrence and returns its former index, or -1 when the item is
    // absent.
    const int index = IndexOf(item);
    if (index >= 0) Delete(index);
    return index;
}

int TList::IndexOf(const void* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Exchange(int a, int b) {
    if (a < 0 || a >= Count()) ListIndexError(a);
    if (b < 0 || b >= Count()) ListIndexError(b);
    std::swap(items_[static_cast<std::size_t>(a)], items_[static_cast<std::size_t>(b)]);
}

void TList::Move(int from, int to) {
    if (from == to) return;
    // Get checks from, so both indexes are checked before the list changes.
    void* item = Get(from);
    if (to < 0 || to >= Count()) ListIndexError(to);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, item);
}

void TList::Sort(const std::function<int(void*, void*)>& compare) {
    std::stable_sort(items_.begin(), items_.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}

// ---------------------------------------------------------------------------------------------
// 7. Collections

VCL_REGISTER_CLASS(TCollectionItem) {}

// The item registers itself with a non-null collection but does not call Changed; Add sends the
// notification once the item is complete.
TCollectionItem::TCollectionItem(TCollection* collection) {
    // The item is not complete yet, so the collection hears of it only from Add or Insert.
    if (collection) collection->InsertItem(this);
}

TCollectionItem::~TCollectionItem() {
    // A destroyed item leaves its collection, which is what Delete and Clear rely on.
    if (collection_) collection_->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* collection) {
    if (collection == collection_) return;
    // Leaving the old collection notifies it through RemoveItem; passing null only detaches the
    // item.
    if (collection_) collection_->RemoveItem(this);
    if (collection) {
        collection->InsertItem(this);
        collection->Changed();
    }
}

int TCollectionItem::GetIndex() const {
    if (!collection_) return -1;
    const auto& items = collection_->items_;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int index) {
    const int current = GetIndex();
    // A detached item, an unchanged index or an index outside the collection leaves everything as
    // it is.
    if (current < 0 || current == index || index < 0 || index >= collection_->Count()) return;
    auto& items = collection_->items_;
    items.erase(items.begin() + current);
    items.insert(items.begin() + index, this);
    // A move changes the order of all items, so everyone is notified rather than just this one.
    Changed(true);
}

AnsiString TCollectionItem::GetDisplayName() const {
    return ClassName();
}

void TCollectionItem::Changed(bool allItems) {
    // Notifications are held back while the collection is inside an update; a null item stands for
    // all items.
    if (collection_ && collection_->updateCount_ == 0) collection_->Update(allItems ? nullptr : this);
}

VCL_REGISTER_CLASS(TCollection) {}

TCollection::TCollection(TPersistent* owner, const TClassInfo* itemClass, TItemFactory create)
    : owner_(owner), itemClass_(itemClass), create_(std::move(create)) {}

TCollection::~TCollection() {
    // destroying_ silences RemoveItem, the cleared handler and the raised update count silence the
    // rest, so deleting the items announces nothing.
    destroying_ = true;
    OnUpdate = nullptr;
    ++updateCount_;
    while (!items_.empty())
        delete items_.back();
}

TCollectionItem* TCollection::GetItem(int index) const {
    if (index < 0 || index >= Count()) ListIndexError(index);
    return items_[static_cast<std::size_t>(index)];
}

TCollectionItem* TCollection::Add() {
    if (!create_) throw Exception("The collection has no item class");
    TCollectionItem* item = create_(this);
    // A factory that made the item without attaching it leaves SetCollection to attach it.
    if (item->collection_ != this) item->SetCollection(this);
    Changed();
    return item;
}

TCollectionItem* TCollection::Insert(int index) {
    // The update bracket merges the addition and the move into one notification; an index out of
    // range leaves the new item at the end.
    BeginUpdate();
    TCollectionItem* item = nullptr;
    try {
        item = Add();
        item->SetIndex(index);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return item;
}

void TCollection::Delete(int index) {
    // The item's destructor takes it out of items_.
    delete GetItem(index);
}

void TCollection::Clear() {
    if (items_.empty()) return;
    // All deletions come out as a single notification at EndUpdate.
    BeginUpdate();
    while (!items_.empty())
        delete items_.back();
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const {
    for (TCollectionItem* item : items_)
        if (item->id_ == id) return item;
    return nullptr;
}

void TCollection::Assign(const TPersistent* source) {
    if (const auto* s = dynamic_cast<const TCollection*>(source)) {
        // Self-assignment is skipped, since Clear would otherwise delete the very items it is
        // about to copy.
        if (s == this) return;
        BeginUpdate();
        try {
            Clear();
            for (TCollectionItem* item : s->items_)
                Add()->Assign(item);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        return;
    }
    TPersistent::Assign(source);
}

void TCollection::BeginUpdate() {
    ++updateCount_;
}

void TCollection::EndUpdate() {
    // An EndUpdate without a BeginUpdate is ignored; the last one sends the held-back notification
    // for all items.
    if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TCollection::Update(TCollectionItem* item) {
    if (OnUpdate) OnUpdate(item);
}

void TCollection::Changed() {
    if (updateCount_ == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item) {
    items_.push_back(item);
    item->collection_ = this;
    // Every insertion stamps a fresh ID, including one that moves an item in from another
    // collection.
    item->id_ = nextId_++;
}

void TCollection::RemoveItem(TCollectionItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    // An item that does not belong to this collection is ignored.
    if (it == items_.end()) return;
    items_.erase(it);
    item->collection_ = nullptr;
    if (!destroying_) Changed();
}
