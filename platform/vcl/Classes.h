// Object model of the class library: TObject, TPersistent, TComponent, the published-property
// tables that form descriptions, the form writer and Assign-style copies share, shift states,
// event types, string lists, streams and collections.
//
// Sections: 1 strings and basic types - 2 property values - 3 class information and registration
// - 4 TObject / TPersistent / TComponent - 5 string lists - 6 streams and TList - 7 collections.
#pragma once

#include "kernel/WinTypes.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------------
// 1. Strings and basic types

// 8-bit strings in the layer's code page (UTF-8); wide strings for GDI+ are UTF-16.
using AnsiString = std::string;
using WideString = std::u16string;

class TObject;
class TPersistent;
class TComponent;
class TStream;
class TStrings;
class TClassInfo;

// Shift state: a small set of flags, as key and mouse events report it.
enum TShiftStateFlag : unsigned {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64
};
class TShiftState {
public:
    constexpr TShiftState() = default;
    constexpr TShiftState(TShiftStateFlag f) : bits_(f) {}
    constexpr bool Contains(TShiftStateFlag f) const { return (bits_ & f) != 0; }
    constexpr TShiftState& operator<<(TShiftStateFlag f) {
        bits_ |= f;
        return *this;
    }
    constexpr TShiftState& operator>>(TShiftStateFlag f) {
        bits_ &= ~static_cast<unsigned>(f);
        return *this;
    }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr unsigned Bits() const { return bits_; }
    static constexpr TShiftState FromBits(unsigned b) {
        TShiftState s;
        s.bits_ = b;
        return s;
    }
    constexpr bool operator==(const TShiftState&) const = default;

private:
    unsigned bits_ = 0;
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Event types. Events are fired only when assigned.
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

// Errors of the class library arrive as exceptions carrying a message.
class Exception : public std::runtime_error {
public:
    explicit Exception(const AnsiString& message) : std::runtime_error(message) {}
    AnsiString Message() const { return what(); }
};
class EStreamError : public Exception {
public:
    using Exception::Exception;
};
// Reading a form description or a stream came short or met a bad value.
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
// A file stream could not open or create its file; the message names the file.
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EListError : public Exception {
public:
    using Exception::Exception;
};
// A named resource does not exist.
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

// ---------------------------------------------------------------------------------------------
// 2. Property values as they stand in a form description

struct TPropValue;
using TPropItem = std::pair<AnsiString, TPropValue>;

struct TPropValue {
    enum TKind {
        pvInteger,
        pvFloat,
        pvString,
        pvIdent,
        pvSet,
        pvBinary,
        pvList,
        pvCollection,
        pvTrue,
        pvFalse
    };
    TKind Kind = pvInteger;
    std::int64_t Int = 0;
    double Float = 0;
    AnsiString Str;                            // pvString (UTF-8) and pvIdent
    std::vector<AnsiString> Names;             // pvSet: member identifiers
    std::vector<BYTE> Bytes;                   // pvBinary
    std::vector<TPropValue> List;              // pvList: ( 'a' 'b' 1 )
    std::vector<std::vector<TPropItem>> Items; // pvCollection: < item ... end item ... end >

    static TPropValue Integer(std::int64_t v) {
        TPropValue p;
        p.Kind = pvInteger;
        p.Int = v;
        return p;
    }
    static TPropValue Number(double v) {
        TPropValue p;
        p.Kind = pvFloat;
        p.Float = v;
        return p;
    }
    static TPropValue String(AnsiString v) {
        TPropValue p;
        p.Kind = pvString;
        p.Str = std::move(v);
        return p;
    }
    static TPropValue Ident(AnsiString v) {
        TPropValue p;
        p.Kind = pvIdent;
        p.Str = std::move(v);
        return p;
    }
    static TPropValue Boolean(bool v) {
        TPropValue p;
        p.Kind = v ? pvTrue : pvFalse;
        return p;
    }
    bool operator==(const TPropValue& o) const;
};

// Thrown by property writers when a value does not fit; the reader adds file, line and word.
class EPropertyError : public Exception {
public:
    using Exception::Exception;
};

// ---------------------------------------------------------------------------------------------
// 3. Class information and registration

enum TPropKind {
    pkInteger,
    pkBoolean,
    pkFloat,
    pkString,
    pkEnum,
    pkSet,
    pkColor,
    pkObject,
    pkBinary,
    pkComponent,
    pkEvent,
    pkStrings,
    pkCollection,
    pkChar
};

// Context handed to property writers while a form description is read.
class TReaderContext {
public:
    virtual ~TReaderContext() = default;
    // The form (or other root) that the description belongs to.
    virtual TComponent* Root() const = 0;
    // Resolves a handler name of the root to an event value; throws EPropertyError when unknown.
    virtual std::any Handler(const AnsiString& name) const = 0;
    // Records a component reference to resolve once every component exists.
    virtual void Fixup(std::function<void(TComponent* root)> resolve) = 0;
};

// One published property. Write sets it from a form value; Read gives the value to store;
// IsStored says whether the writer stores it (false when equal to its declared default).
struct TPropInfo {
    AnsiString Name;
    TPropKind Kind = pkInteger;
    std::function<void(TObject*, const TPropValue&, TReaderContext*)> Write;
    std::function<TPropValue(const TObject*)> Read;
    std::function<bool(const TObject*)> IsStored;
    // pkObject: the owned persistent object whose own properties follow with a dotted path.
    std::function<TPersistent*(const TObject*)> GetObject;
    // pkEnum / pkSet: the identifiers of the values, in value order.
    std::vector<std::pair<AnsiString, int>> Names;
    // IsStored compares with a declared default (rather than never storing the property).
    bool HasDefault = false;
    // pkObject: when true for the owner, the object's properties are written even where they
    // equal their defaults (a control's own font, which must not read back as its parent's).
    std::function<bool(const TObject*)> StoredWhole;
};

// A published handler of a form: given the form instance, the event value (a std::function of
// the handler's signature) wrapped in std::any.
struct THandlerInfo {
    AnsiString Name;
    std::function<std::any(TObject* form)> Bind;
};

// A published field of a form: set to the component of the same name once it is created.
struct TFieldInfo {
    AnsiString Name;
    std::function<bool(TObject* form, TComponent* component)> Set; // false when of the wrong class
};

class TClassInfo {
public:
    TClassInfo(AnsiString name, const TClassInfo* parent) : Name(std::move(name)), Parent(parent) {}
    AnsiString Name;
    const TClassInfo* Parent;
    // Creates an instance for the form reader; empty for abstract or non-component classes.
    std::function<TComponent*(TComponent* owner)> Create;
    std::vector<TPropInfo> Props;
    std::vector<THandlerInfo> Handlers;
    std::vector<TFieldInfo> Fields;

    // Lookups search this class first, then its parents; case-insensitive as the reader is.
    const TPropInfo* FindProp(const AnsiString& name) const;
    const THandlerInfo* FindHandler(const AnsiString& name) const;
    const TFieldInfo* FindField(const AnsiString& name) const;
    bool InheritsFrom(const TClassInfo* other) const;
    // Every property, parents' first, in declaration order (the writer's order).
    std::vector<const TPropInfo*> AllProps() const;
};

// The class registry the form reader creates components from.
void RegisterClassInfo(TClassInfo* info);
const TClassInfo* FindClassInfo(const AnsiString& name);

namespace Vcl {
// Conversions used by the registration templates; they throw EPropertyError on a mismatch.
std::int64_t PropToInt(const TPropValue& v);
double PropToFloat(const TPropValue& v);
// An integer within [low, high]; EPropertyError "value out of range 'n'" otherwise.
std::int64_t PropToIntIn(const TPropValue& v, std::int64_t low, std::int64_t high);
// An integer that fits type A (an integer or enumeration type) without change.
template <class A> A PropToIntAs(const TPropValue& v) {
    using I =
        typename std::conditional_t<std::is_enum_v<A>, std::underlying_type<A>, std::type_identity<A>>::type;
    if constexpr (std::is_same_v<I, bool>)
        return static_cast<A>(PropToIntIn(v, 0, 1));
    else
        return static_cast<A>(
            PropToIntIn(v, std::numeric_limits<I>::min(),
                        static_cast<std::int64_t>(std::min<std::uint64_t>(
                            std::numeric_limits<I>::max(), std::numeric_limits<std::int64_t>::max()))));
}
// A number that type A holds: integer types take integers in their range, floating types finite
// values within theirs.
template <class A> A PropToFloatAs(const TPropValue& v) {
    const double d = PropToFloat(v);
    bool fits;
    if constexpr (std::is_integral_v<A>) // max + 1 is exact in double where max itself is not
        fits = d > static_cast<double>(std::numeric_limits<A>::min()) - 1.0 &&
               d < static_cast<double>(std::numeric_limits<A>::max()) + 1.0;
    else
        fits = std::fabs(d) <= static_cast<double>(std::numeric_limits<A>::max());
    if (!fits) throw EPropertyError("value out of range '" + std::to_string(d) + "'");
    return static_cast<A>(d);
}
bool PropToBool(const TPropValue& v);
AnsiString PropToString(const TPropValue& v);
int PropToEnum(const TPropValue& v, const std::vector<std::pair<AnsiString, int>>& names);
unsigned PropToSet(const TPropValue& v, const std::vector<std::pair<AnsiString, int>>& names);
TPropValue EnumToProp(int value, const std::vector<std::pair<AnsiString, int>>& names);
TPropValue SetToProp(unsigned bits, const std::vector<std::pair<AnsiString, int>>& names);
// Binary properties: the hex bytes of a form value handed to a class's read routine as a stream,
// and a class's write routine turned back into a form value.
void ReadBinaryProperty(const TPropValue& v, const std::function<void(TStream&)>& read);
TPropValue WriteBinaryProperty(const std::function<void(TStream&)>& write);
TComponent* FindComponentByName(TComponent* root, const AnsiString& name);
TPropValue ComponentToProp(const TComponent* c);
template <class C> C* ResolveComponent(TComponent* root, const AnsiString& name);
// Colours: identifiers such as clRed or clBtnFace, or numbers ($00FF0000).
std::uint32_t PropToColor(const TPropValue& v);
TPropValue ColorToProp(std::uint32_t color);
} // namespace Vcl

// The declared default of a string property. Kept as a shared string: an optional string here
// trips a false "may be used uninitialized" warning of GCC 12 in sanitizer builds.
struct TStringDefault {
    std::shared_ptr<const AnsiString> Value;
    TStringDefault() = default;
    TStringDefault(const char* s) : Value(std::make_shared<const AnsiString>(s)) {}
    TStringDefault(const AnsiString& s) : Value(std::make_shared<const AnsiString>(s)) {}
};

// Builds the property table of class T. Getters and setters are anything std::invoke can call
// with a T* (member functions, lambdas); setters follow the "compare, store, repaint" rule.
template <class T> class TClassBuilder {
public:
    explicit TClassBuilder(TClassInfo& info) : info_(info) {}

    template <class G, class S>
    TClassBuilder& Int(const char* name, G get, S set, std::optional<std::int64_t> def = {}) {
        Add(
            name, pkInteger,
            [set](T* o, const TPropValue& v, TReaderContext*) {
                using A = std::decay_t<typename Arg<S>::type>;
                std::invoke(set, o, Vcl::PropToIntAs<A>(v));
            },
            [get](const T* o) {
                return TPropValue::Integer(static_cast<std::int64_t>(std::invoke(get, const_cast<T*>(o))));
            },
            [get, def](const T* o) {
                return !def || static_cast<std::int64_t>(std::invoke(get, const_cast<T*>(o))) != *def;
            });
        return Defaulted(def.has_value());
    }
    // Narrows the last property added to integers within [low, high] (coordinates, say).
    TClassBuilder& Range(std::int64_t low, std::int64_t high) {
        auto write = info_.Props.back().Write;
        info_.Props.back().Write = [write, low, high](TObject* o, const TPropValue& v, TReaderContext* c) {
            Vcl::PropToIntIn(v, low, high);
            write(o, v, c);
        };
        return *this;
    }
    // Writes the last object property whole while stored(owner) holds.
    TClassBuilder& StoredWhole(std::function<bool(const T*)> stored) {
        info_.Props.back().StoredWhole = [stored](const TObject* o) {
            return stored(static_cast<const T*>(o));
        };
        return *this;
    }
    template <class G, class S>
    TClassBuilder& Bool(const char* name, G get, S set, std::optional<bool> def = {}) {
        Add(
            name, pkBoolean,
            [set](T* o, const TPropValue& v, TReaderContext*) { std::invoke(set, o, Vcl::PropToBool(v)); },
            [get](const T* o) {
                return TPropValue::Boolean(static_cast<bool>(std::invoke(get, const_cast<T*>(o))));
            },
            [get, def](const T* o) {
                return !def || static_cast<bool>(std::invoke(get, const_cast<T*>(o))) != *def;
            });
        return Defaulted(def.has_value());
    }
    template <class G, class S>
    TClassBuilder& Float(const char* name, G get, S set, std::optional<double> def = {}) {
        Add(
            name, pkFloat,
            [set](T* o, const TPropValue& v, TReaderContext*) {
                using A = std::decay_t<typename Arg<S>::type>;
                std::invoke(set, o, Vcl::PropToFloatAs<A>(v));
            },
            [get](const T* o) {
                return TPropValue::Number(static_cast<double>(std::invoke(get, const_cast<T*>(o))));
            },
            [get, def](const T* o) {
                return !def || static_cast<double>(std::invoke(get, const_cast<T*>(o))) != *def;
            });
        return Defaulted(def.has_value());
    }
    template <class G, class S>
    TClassBuilder& String(const char* name, G get, S set, TStringDefault def = {}) {
        auto stored = def.Value;
        Add(
            name, pkString,
            [set](T* o, const TPropValue& v, TReaderContext*) { std::invoke(set, o, Vcl::PropToString(v)); },
            [get](const T* o) { return TPropValue::String(AnsiString(std::invoke(get, const_cast<T*>(o)))); },
            [get, stored](const T* o) {
                return !stored || AnsiString(std::invoke(get, const_cast<T*>(o))) != *stored;
            });
        return Defaulted(stored != nullptr);
    }
    // A single character stored as a one-character string or as #nn.
    template <class G, class S>
    TClassBuilder& Char(const char* name, G get, S set, std::optional<char> def = {}) {
        Add(
            name, pkChar,
            [set](T* o, const TPropValue& v, TReaderContext*) {
                if (v.Kind == TPropValue::pvInteger) {
                    std::invoke(set, o, static_cast<char>(Vcl::PropToIntIn(v, 0, 255)));
                    return;
                }
                AnsiString s = Vcl::PropToString(v);
                if (s.size() != 1) throw EPropertyError("a single character is expected");
                std::invoke(set, o, s[0]);
            },
            [get](const T* o) {
                return TPropValue::String(AnsiString(1, std::invoke(get, const_cast<T*>(o))));
            },
            [get, def](const T* o) { return !def || std::invoke(get, const_cast<T*>(o)) != *def; });
        return Defaulted(def.has_value());
    }
    template <class G, class S>
    TClassBuilder& Color(const char* name, G get, S set, std::optional<std::uint32_t> def = {}) {
        Add(
            name, pkColor,
            [set](T* o, const TPropValue& v, TReaderContext*) {
                using A = std::decay_t<typename Arg<S>::type>;
                std::invoke(set, o, static_cast<A>(Vcl::PropToColor(v)));
            },
            [get](const T* o) {
                return Vcl::ColorToProp(static_cast<std::uint32_t>(std::invoke(get, const_cast<T*>(o))));
            },
            [get, def](const T* o) {
                return !def || static_cast<std::uint32_t>(std::invoke(get, const_cast<T*>(o))) != *def;
            });
        return Defaulted(def.has_value());
    }
    // Enumerations: names in value order, or explicit (name, value) pairs.
    template <class G, class S>
    TClassBuilder& Enum(const char* name, G get, S set, std::vector<std::pair<AnsiString, int>> names,
                        std::optional<int> def = {}) {
        Add(
            name, pkEnum,
            [set, names](T* o, const TPropValue& v, TReaderContext*) {
                using A = std::decay_t<typename Arg<S>::type>;
                std::invoke(set, o, static_cast<A>(Vcl::PropToEnum(v, names)));
            },
            [get, names](const T* o) {
                return Vcl::EnumToProp(static_cast<int>(std::invoke(get, const_cast<T*>(o))), names);
            },
            [get, def](const T* o) {
                return !def || static_cast<int>(std::invoke(get, const_cast<T*>(o))) != *def;
            })
            .Defaulted(def.has_value());
        info_.Props.back().Names = std::move(names);
        return *this;
    }
    template <class G, class S>
    TClassBuilder& Enum(const char* name, G get, S set, std::initializer_list<const char*> names,
                        std::optional<int> def = {}) {
        return Enum(name, get, set, Numbered(names), def);
    }
    // Sets: names give bit numbers (value i is bit 1 << i); getter and setter use the bit mask.
    template <class G, class S>
    TClassBuilder& Set(const char* name, G get, S set, std::initializer_list<const char*> names,
                       std::optional<unsigned> def = {}) {
        auto table = Numbered(names);
        Add(
            name, pkSet,
            [set, table](T* o, const TPropValue& v, TReaderContext*) {
                using A = std::decay_t<typename Arg<S>::type>;
                std::invoke(set, o, static_cast<A>(Vcl::PropToSet(v, table)));
            },
            [get, table](const T* o) {
                return Vcl::SetToProp(static_cast<unsigned>(std::invoke(get, const_cast<T*>(o))), table);
            },
            [get, def](const T* o) {
                return !def || static_cast<unsigned>(std::invoke(get, const_cast<T*>(o))) != *def;
            })
            .Defaulted(def.has_value());
        info_.Props.back().Names = std::move(table);
        return *this;
    }
    // An owned persistent object (Font, Pen, Appearance ...): its properties follow as Name.Prop.
    template <class G> TClassBuilder& Object(const char* name, G get) {
        TPropInfo p;
        p.Name = name;
        p.Kind = pkObject;
        p.GetObject = [get](const TObject* o) -> TPersistent* {
            return std::invoke(get, const_cast<T*>(static_cast<const T*>(o)));
        };
        p.IsStored = [](const TObject*) { return true; };
        info_.Props.push_back(std::move(p));
        return *this;
    }
    // Binary data written through the class's own routines: Name = { hex }.
    TClassBuilder& Binary(const char* name, std::function<void(T*, TStream&)> read,
                          std::function<void(const T*, TStream&)> write,
                          std::function<bool(const T*)> stored = {});
    // A reference to another component of the same form, by name.
    template <class C, class G, class S> TClassBuilder& Component(const char* name, G get, S set) {
        return Add(
            name, pkComponent,
            [set](T* o, const TPropValue& v, TReaderContext* ctx) {
                if (v.Kind != TPropValue::pvIdent) throw EPropertyError("a component name is expected");
                AnsiString ref = v.Str;
                auto apply = [o, set, ref](TComponent* root) {
                    std::invoke(set, o, Vcl::ResolveComponent<C>(root, ref));
                };
                if (ctx)
                    ctx->Fixup(apply);
                else
                    apply(nullptr);
            },
            [get](const T* o) { return Vcl::ComponentToProp(std::invoke(get, const_cast<T*>(o))); },
            [get](const T* o) { return std::invoke(get, const_cast<T*>(o)) != nullptr; });
    }
    // An event member (a std::function, of T or of a base of T) bound by handler name. On a
    // component the bound handler's name is kept, so the form writer can store it again while the
    // event is still assigned.
    template <class E, class B> TClassBuilder& Event(const char* name, E B::*member) {
        static_assert(std::is_base_of_v<B, T>, "the event must be a member of the class or of a base");
        AnsiString prop = name;
        return Add(
            name, pkEvent,
            [member, prop](T* o, const TPropValue& v, TReaderContext* ctx) {
                if (v.Kind != TPropValue::pvIdent || !ctx) throw EPropertyError("a handler name is expected");
                std::any h = ctx->Handler(v.Str);
                if (const E* e = std::any_cast<E>(&h))
                    o->*member = *e;
                else
                    throw EPropertyError("handler '" + v.Str + "' does not fit event '" + prop + "'");
                if constexpr (std::is_base_of_v<TComponent, T>) o->SetHandlerName(prop, v.Str);
            },
            [prop](const T* o) {
                if constexpr (std::is_base_of_v<TComponent, T>)
                    return TPropValue::Ident(o->HandlerName(prop));
                else
                    return TPropValue::Ident("");
            },
            [member, prop](const T* o) {
                if constexpr (std::is_base_of_v<TComponent, T>)
                    return static_cast<bool>(o->*member) && !o->HandlerName(prop).empty();
                else
                    return false;
            });
    }
    // A TStrings owned by the object: Name.Strings = ( 'a' 'b' ).
    template <class G> TClassBuilder& Strings(const char* name, G get);
    // A collection owned by the object: Name = < item ... end >.
    template <class G> TClassBuilder& Collection(const char* name, G get);

    // A published handler of a form (a member function of T).
    template <class R, class... A> TClassBuilder& Handler(const char* name, R (T::*method)(A...)) {
        THandlerInfo h;
        h.Name = name;
        h.Bind = [method](TObject* form) -> std::any {
            T* self = static_cast<T*>(form);
            return std::any(std::function<R(A...)>(
                [self, method](A... a) { return (self->*method)(std::forward<A>(a)...); }));
        };
        info_.Handlers.push_back(std::move(h));
        return *this;
    }
    // A published field of a form, set to the created component of the same name.
    template <class C, class B> TClassBuilder& Field(const char* name, C* B::*member) {
        static_assert(std::is_base_of_v<B, T>, "the field must be a member of the class or of a base");
        TFieldInfo f;
        f.Name = name;
        f.Set = [member](TObject* form, TComponent* c) {
            C* typed = dynamic_cast<C*>(c);
            if (!typed) return false;
            static_cast<T*>(form)->*member = typed;
            return true;
        };
        info_.Fields.push_back(std::move(f));
        return *this;
    }
    // Generic entry for kinds not covered above.
    TClassBuilder& Add(const char* name, TPropKind kind,
                       std::function<void(T*, const TPropValue&, TReaderContext*)> write,
                       std::function<TPropValue(const T*)> read, std::function<bool(const T*)> stored) {
        TPropInfo p;
        p.Name = name;
        p.Kind = kind;
        p.Write = [write](TObject* o, const TPropValue& v, TReaderContext* c) {
            write(static_cast<T*>(o), v, c);
        };
        p.Read = [read](const TObject* o) { return read(static_cast<const T*>(o)); };
        p.IsStored = [stored](const TObject* o) { return stored(static_cast<const T*>(o)); };
        info_.Props.push_back(std::move(p));
        return *this;
    }
    // Removes an inherited property from this class's published set (hides it from the reader).
    TClassBuilder& Hide(const char* name);

private:
    TClassBuilder& Defaulted(bool hasDefault) {
        info_.Props.back().HasDefault = hasDefault;
        return *this;
    }
    // The value type a setter takes: member functions take it alone, lambdas and free functions
    // after the object pointer.
    template <class S> struct Arg : Arg<decltype(&S::operator())> {};
    template <class C, class R, class A> struct Arg<R (C::*)(A)> { using type = A; };
    template <class C, class R, class A> struct Arg<R (C::*)(A) noexcept> { using type = A; };
    template <class L, class R, class O, class A> struct Arg<R (L::*)(O, A) const> { using type = A; };
    template <class L, class R, class O, class A> struct Arg<R (L::*)(O, A) const noexcept> {
        using type = A;
    };
    template <class R, class O, class A> struct Arg<R (*)(O, A)> { using type = A; };
    static std::vector<std::pair<AnsiString, int>> Numbered(std::initializer_list<const char*> names) {
        std::vector<std::pair<AnsiString, int>> out;
        int i = 0;
        for (const char* n : names)
            out.emplace_back(n, i++);
        return out;
    }
    TClassInfo& info_;
};

namespace Vcl {
// The form reader's factory for class C: empty unless C is a concrete class built from an owner.
template <class C> std::function<TComponent*(TComponent*)> ComponentCreator() {
    if constexpr (std::is_constructible_v<C, TComponent*> && !std::is_abstract_v<C>)
        return [](TComponent* owner) -> TComponent* { return new C(owner); };
    else
        return {};
}
} // namespace Vcl

// Declares the class information of a class inside its body; `inherited` names the parent.
#define VCL_DECLARE_CLASS(Name, ParentName)                                                                  \
public:                                                                                                      \
    using inherited = ParentName;                                                                            \
    static TClassInfo& StaticClass();                                                                        \
    const TClassInfo* ClassType() const override {                                                           \
        return &Name::StaticClass();                                                                         \
    }                                                                                                        \
                                                                                                             \
private:

// Defines the class information in one .cpp file; the body that follows fills the table:
//   VCL_REGISTER_CLASS(TLabel) { b.String("Caption", &TLabel::GetCaption, &TLabel::SetCaption); }
#define VCL_REGISTER_CLASS(Name)                                                                             \
    static void VclRegister_##Name(TClassBuilder<Name>& b);                                                  \
    TClassInfo& Name::StaticClass() {                                                                        \
        static TClassInfo* info = [] {                                                                       \
            auto* i = new TClassInfo(#Name, &Name::inherited::StaticClass());                                \
            i->Create = Vcl::ComponentCreator<Name>();                                                       \
            TClassBuilder<Name> builder(*i);                                                                 \
            VclRegister_##Name(builder);                                                                     \
            RegisterClassInfo(i);                                                                            \
            return i;                                                                                        \
        }();                                                                                                 \
        return *info;                                                                                        \
    }                                                                                                        \
    [[maybe_unused]] static const bool VclRegistered_##Name = (Name::StaticClass(), true);                   \
    static void VclRegister_##Name([[maybe_unused]] TClassBuilder<Name>& b)

// ---------------------------------------------------------------------------------------------
// 4. TObject, TPersistent, TComponent

class TObject {
public:
    virtual ~TObject() = default;
    static TClassInfo& StaticClass();
    virtual const TClassInfo* ClassType() const { return &StaticClass(); }
    AnsiString ClassName() const;
    bool InheritsFrom(const TClassInfo& cls) const;
};

class TPersistent : public TObject {
    VCL_DECLARE_CLASS(TPersistent, TObject)
public:
    // Copies the published properties of a source of this class or a derived one (through the
    // property table); classes with private state override it. Any other source is asked through
    // its AssignTo, which throws Exception("Cannot assign a X to a Y") unless overridden.
    virtual void Assign(const TPersistent* source);

protected:
    virtual void AssignTo(TPersistent* destination) const;
};

// Tells a call site whether a component was destroyed while it was watched. An event handler may
// free the control that fired it, or that control's form: a call site that still has work to do
// after an event makes a watch on the stack first and, when Destroyed() says so after the event,
// touches nothing of the component any more. Watches nest and may watch the same component; they
// cost no allocation. User-interface thread only.
class TDestroyWatch {
public:
    explicit TDestroyWatch(TComponent* component);
    ~TDestroyWatch();
    TDestroyWatch(const TDestroyWatch&) = delete;
    TDestroyWatch& operator=(const TDestroyWatch&) = delete;
    bool Destroyed() const { return component_ == nullptr; }

private:
    friend class TComponent;
    TComponent* component_;
    TDestroyWatch* next_ = nullptr;
};

// Sets a flag of a component for the length of a scope and puts the old value back at its end,
// unless the component was freed meanwhile (the flag went with it). A flag of no component (null
// component) is always put back. User-interface thread only.
class TWatchedFlag {
public:
    TWatchedFlag(TComponent* component, bool& flag, bool value);
    ~TWatchedFlag();
    TWatchedFlag(const TWatchedFlag&) = delete;
    TWatchedFlag& operator=(const TWatchedFlag&) = delete;
    // The component was freed while the flag was set.
    bool Destroyed() const { return component_ && watch_.Destroyed(); }

private:
    TComponent* component_;
    TDestroyWatch watch_;
    bool& flag_;
    bool old_;
};

// Owner frees owned components in its destructor; Name, Components, FindComponent, loading state.
class TComponent : public TPersistent {
    VCL_DECLARE_CLASS(TComponent, TPersistent)
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* GetOwner() const { return owner_; }
    const AnsiString& GetName() const { return name_; }
    virtual void SetName(const AnsiString& name);
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* GetComponent(int index) const { return components_.at(static_cast<std::size_t>(index)); }
    // Case-insensitive search among the owned components.
    TComponent* FindComponent(const AnsiString& name) const;
    int GetTag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // Component state while a form description is read into it.
    bool IsLoading() const { return loading_; }
    // True once the component's destruction has begun freeing what belongs to it.
    bool IsDestroying() const { return destroying_; }
    bool IsDesigning() const { return false; }
    void BeginLoading() { loading_ = true; }
    // Clears the loading mark and calls Loaded.
    void EndLoading();

    // Called when a component owned by this one, or referenced by it, is being freed, and when one
    // comes to be owned by it. A removal also reaches the other owned components, unless this one
    // is being destroyed with them; references kept across owners ask FreeNotification.
    virtual void Notification(TComponent* component, bool removing);
    // References that must be cleared when another component goes away.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    // Handler names bound to this component's events by the form reader, kept for the writer.
    void SetHandlerName(const AnsiString& event, const AnsiString& handler);
    AnsiString HandlerName(const AnsiString& event) const;

protected:
    // After all properties of a form description were set.
    virtual void Loaded() {}
    // Marks the destruction as begun, for a destructor that frees what belongs to the component
    // before the class library's part runs.
    void Destroying() { destroying_ = true; }

private:
    // Adds an owned component's name to the index of names, or takes it out.
    void IndexName(TComponent* component, bool add);

    TComponent* owner_ = nullptr;
    AnsiString name_;
    std::vector<TComponent*> components_;
    // The named owned components by their names in lower case (names are ASCII identifiers).
    std::unique_ptr<std::unordered_map<AnsiString, TComponent*>> names_;
    std::vector<TComponent*> freeNotifies_;
    std::vector<std::pair<AnsiString, AnsiString>> handlerNames_;
    TDestroyWatch* watches_ = nullptr; // the watches on this component, latest first
    int tag_ = 0;
    bool loading_ = false;
    bool destroying_ = false;
    friend class TDestroyWatch;
};

namespace Vcl {
template <class C> C* ResolveComponent(TComponent* root, const AnsiString& name) {
    TComponent* c = root ? FindComponentByName(root, name) : nullptr;
    C* typed = dynamic_cast<C*>(c);
    if (c && !typed) throw EPropertyError(name + " is not of the expected class");
    if (!c) throw EPropertyError("component " + name + " not found");
    return typed;
}
// Copies every published, writable property from one object to another of the same class (or
// a derived one); owned objects through their own Assign. Events and component references are
// bound to a form and are not copied.
void AssignProperties(TPersistent* destination, const TPersistent* source);
} // namespace Vcl

template <class T>
TClassBuilder<T>& TClassBuilder<T>::Binary(const char* name, std::function<void(T*, TStream&)> read,
                                           std::function<void(const T*, TStream&)> write,
                                           std::function<bool(const T*)> stored) {
    TPropInfo p;
    p.Name = name;
    p.Kind = pkBinary;
    p.Write = [read](TObject* o, const TPropValue& v, TReaderContext*) {
        Vcl::ReadBinaryProperty(v, [&](TStream& s) { read(static_cast<T*>(o), s); });
    };
    p.Read = [write](const TObject* o) {
        return Vcl::WriteBinaryProperty([&](TStream& s) { write(static_cast<const T*>(o), s); });
    };
    p.IsStored = [stored](const TObject* o) { return !stored || stored(static_cast<const T*>(o)); };
    info_.Props.push_back(std::move(p));
    return *this;
}

template <class T> TClassBuilder<T>& TClassBuilder<T>::Hide(const char* name) {
    TPropInfo p;
    p.Name = name;
    p.Kind = pkInteger; // a hidden entry: Write and Read stay empty, the reader reports it unknown
    info_.Props.push_back(std::move(p));
    return *this;
}

// ---------------------------------------------------------------------------------------------
// 5. String lists

enum TDuplicates { dupIgnore, dupAccept, dupError };

// An ordered list of strings, each with an optional object pointer (never owned). TStrings is the
// interface controls expose (list box items, memo lines); TStringList is the plain list. Used on
// one thread at a time. Indexes out of range throw EListError.
class TStrings : public TPersistent {
    VCL_DECLARE_CLASS(TStrings, TPersistent)
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;

    // The storage a derived list provides.
    virtual int Count() const = 0;
    virtual AnsiString Get(int index) const = 0;
    virtual void Put(int index, const AnsiString& s);
    virtual TObject* GetObject(int index) const;
    virtual void PutObject(int index, TObject* object);
    virtual void Insert(int index, const AnsiString& s) = 0;
    virtual void InsertObject(int index, const AnsiString& s, TObject* object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    AnsiString Strings(int index) const { return Get(index); }
    AnsiString operator[](int index) const { return Get(index); }
    TObject* Objects(int index) const { return GetObject(index); }
    virtual int Add(const AnsiString& s);
    virtual int AddObject(const AnsiString& s, TObject* object);
    void Append(const AnsiString& s) { Add(s); }
    void AddStrings(const TStrings* strings);
    void Exchange(int a, int b);
    void Move(int from, int to);
    // Case-insensitive searches; -1 when absent.
    virtual int IndexOf(const AnsiString& s) const;
    int IndexOfName(const AnsiString& name) const;
    int IndexOfObject(const TObject* object) const;

    // Lines joined by CR LF (each line ends with it); setting splits on CR LF, LF or CR.
    AnsiString GetText() const;
    void SetText(const AnsiString& text);
    // Comma-separated, items with blanks, commas or quotes in double quotes ("" for a quote).
    AnsiString GetCommaText() const;
    void SetCommaText(const AnsiString& text);
    // name=value lines: Names(i), Values(name) (empty when absent); setting an empty value deletes.
    AnsiString Names(int index) const;
    AnsiString Values(const AnsiString& name) const;
    void SetValue(const AnsiString& name, const AnsiString& value);
    AnsiString ValueFromIndex(int index) const;

    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName) const;
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;

    // Copies the strings (and objects) of another TStrings; other sources as TPersistent says.
    void Assign(const TPersistent* source) override;
    bool Equals(const TStrings* other) const;

    // Change notifications are held back between BeginUpdate and the matching EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

protected:
    // Called when the first BeginUpdate starts (true) and the last EndUpdate ends (false).
    virtual void SetUpdateState(bool updating) { (void)updating; }
    void CheckIndex(int index, int limit) const;

private:
    int updateCount_ = 0;
};

class TStringList : public TStrings {
    VCL_DECLARE_CLASS(TStringList, TStrings)
public:
    TStringList() = default;
    ~TStringList() override;

    int Count() const override { return static_cast<int>(items_.size()); }
    AnsiString Get(int index) const override;
    void Put(int index, const AnsiString& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void Insert(int index, const AnsiString& s) override;
    void InsertObject(int index, const AnsiString& s, TObject* object) override;
    void Delete(int index) override;
    void Clear() override;
    int AddObject(const AnsiString& s, TObject* object) override;
    int IndexOf(const AnsiString& s) const override;

    // A sorted list keeps its order on Add (Insert and Put then throw EListError); Duplicates
    // says what Add does with a string already present (compared case-insensitively unless
    // CaseSensitive).
    bool GetSorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates GetDuplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates d) { duplicates_ = d; }
    bool GetCaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool on);
    virtual void Sort();
    void CustomSort(const std::function<int(const TStringList*, int, int)>& compare);
    // Binary search of a sorted list: true when found; index is where it is or would go.
    bool Find(const AnsiString& s, int& index) const;

    // Fired before and after each change; inside BeginUpdate/EndUpdate once for the whole update,
    // and only when something changed.
    TNotifyEvent OnChanging;
    TNotifyEvent OnChange;

protected:
    void SetUpdateState(bool updating) override;
    virtual void Changing();
    virtual void Changed();

private:
    struct TItem {
        AnsiString Str;
        TObject* Obj = nullptr;
    };
    int Compare(const AnsiString& a, const AnsiString& b) const;
    std::vector<TItem> items_;
    bool pending_ = false; // a change happened inside the current update
    bool sorted_ = false;
    bool caseSensitive_ = false;
    TDuplicates duplicates_ = dupIgnore;
};

// ---------------------------------------------------------------------------------------------
// 6. Streams and lists of pointers

enum TSeekOrigin { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };
inline constexpr TSeekOrigin soBeginning = soFromBeginning;
inline constexpr TSeekOrigin soCurrent = soFromCurrent;
inline constexpr TSeekOrigin soEnd = soFromEnd;

// File stream modes: one access mode or'ed with a share mode (sharing is not enforced here).
inline constexpr unsigned fmCreate = 0xFF00;
inline constexpr unsigned fmOpenRead = 0x0000;
inline constexpr unsigned fmOpenWrite = 0x0001;
inline constexpr unsigned fmOpenReadWrite = 0x0002;
inline constexpr unsigned fmShareCompat = 0x0000;
inline constexpr unsigned fmShareExclusive = 0x0010;
inline constexpr unsigned fmShareDenyWrite = 0x0020;
inline constexpr unsigned fmShareDenyRead = 0x0030;
inline constexpr unsigned fmShareDenyNone = 0x0040;

// A byte stream with a position. Read and Write move as many bytes as they can and return the
// count; ReadBuffer and WriteBuffer throw EReadError / EWriteError when they come short.
class TStream : public TObject {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // Returns the new position.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    virtual std::int64_t GetSize();
    virtual void SetSize(std::int64_t size);
    std::int64_t GetPosition() { return Seek(0, soFromCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, soFromBeginning); }

    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
    // Copies count bytes from the source's position; count 0 copies the whole source from its start.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);
    std::int64_t CopyFrom(TStream* source, std::int64_t count) { return CopyFrom(*source, count); }
};

// A stream over a block of memory it does not own (read-only unless a derived class writes).
class TCustomMemoryStream : public TStream {
public:
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t GetSize() override { return size_; }
    void* Memory() const { return memory_; }
    void SaveToStream(TStream& stream) const;
    void SaveToFile(const AnsiString& fileName) const;

protected:
    void SetPointer(void* memory, std::int64_t size);
    std::int64_t position_ = 0;

private:
    void* memory_ = nullptr;
    std::int64_t size_ = 0;
};

// A growable stream in memory that it owns.
class TMemoryStream : public TCustomMemoryStream {
public:
    TMemoryStream() = default;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    void SetSize(std::int64_t size) override;
    void Clear();
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const AnsiString& fileName);

private:
    std::vector<BYTE> data_;
};

// A memory stream whose bytes can be read or set as a string.
class TStringStream : public TMemoryStream {
public:
    explicit TStringStream(const AnsiString& data = AnsiString());
    AnsiString DataString() const;
    AnsiString ReadString(std::int64_t count);
    void WriteString(const AnsiString& s) { WriteBuffer(s.data(), static_cast<std::int64_t>(s.size())); }
};

// A stream on a file. Throws EFCreateError / EFOpenError naming the file when it cannot be made
// or opened. The file is closed by the destructor.
class TFileStream : public TStream {
public:
    TFileStream(const AnsiString& fileName, unsigned mode);
    ~TFileStream() override;
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t size) override;
    const AnsiString& FileName() const { return fileName_; }
    int Handle() const { return fd_; }

private:
    AnsiString fileName_;
    int fd_ = -1;
};

// A read-only stream over a resource compiled into the program (vcl/Resources.h); throws
// EResNotFound("Resource X not found") when there is none of that name.
class TResourceStream : public TCustomMemoryStream {
public:
    explicit TResourceStream(const AnsiString& resourceName);
    TResourceStream(HINSTANCE instance, const AnsiString& resourceName, const char* type = nullptr);
    std::int64_t Write(const void* buffer, std::int64_t count) override;
};

// A list of untyped pointers (not owned). Indexes out of range throw EListError.
class TList : public TObject {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    void* Get(int index) const;
    void Put(int index, void* item);
    void* operator[](int index) const { return Get(index); }
    int Add(void* item);
    void Insert(int index, void* item);
    void Delete(int index);
    int Remove(void* item);
    int IndexOf(const void* item) const;
    void Exchange(int a, int b);
    void Move(int from, int to);
    void Clear() { items_.clear(); }
    void* First() const { return Get(0); }
    void* Last() const { return Get(Count() - 1); }
    void Sort(const std::function<int(void*, void*)>& compare);

private:
    std::vector<void*> items_;
};

// ---------------------------------------------------------------------------------------------
// 7. Collections

class TCollection;

// One item of a TCollection: a persistent object with registered properties, owned by its
// collection. Constructing it with a collection adds it there; destroying it removes it.
class TCollectionItem : public TPersistent {
    VCL_DECLARE_CLASS(TCollectionItem, TPersistent)
public:
    explicit TCollectionItem(TCollection* collection);
    ~TCollectionItem() override;
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;

    TCollection* GetCollection() const { return collection_; }
    void SetCollection(TCollection* collection);
    int GetIndex() const;
    void SetIndex(int index);
    int GetID() const { return id_; }
    virtual AnsiString GetDisplayName() const;

protected:
    // Tells the collection that this item (or, with allItems, every item) changed.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    int id_ = 0;
};

// An owned, ordered set of items of one class. The owner (a component or persistent) publishes it
// with TClassBuilder::Collection; form descriptions write it as < item ... end item ... end >.
// Every change calls Update (item null: the whole collection) unless inside BeginUpdate/EndUpdate.
class TCollection : public TPersistent {
    VCL_DECLARE_CLASS(TCollection, TPersistent)
public:
    using TItemFactory = std::function<TCollectionItem*(TCollection*)>;
    TCollection(TPersistent* owner, const TClassInfo* itemClass, TItemFactory create);
    ~TCollection() override;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    // A factory for item class I (whose constructor takes the collection).
    template <class I> static TItemFactory Factory() {
        return [](TCollection* c) -> TCollectionItem* { return new I(c); };
    }

    TPersistent* GetOwner() const { return owner_; }
    const TClassInfo* ItemClass() const { return itemClass_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem* GetItem(int index) const;
    TCollectionItem* Items(int index) const { return GetItem(index); }
    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    TCollectionItem* FindItemID(int id) const;

    // Copies the items of another collection (item count, then each item's Assign).
    void Assign(const TPersistent* source) override;

    void BeginUpdate();
    void EndUpdate();

    // Fired after Update, for owners that do not derive their own collection class.
    std::function<void(TCollectionItem* item)> OnUpdate;

protected:
    // Called after a change of one item's properties, or of the whole collection (item null).
    virtual void Update(TCollectionItem* item);
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);
    TPersistent* owner_;
    const TClassInfo* itemClass_;
    TItemFactory create_;
    std::vector<TCollectionItem*> items_;
    int nextId_ = 0;
    int updateCount_ = 0;
    bool destroying_ = false;
};

// A collection whose items are of class I, with typed access.
template <class I> class TCollectionOf : public TCollection {
public:
    explicit TCollectionOf(TPersistent* owner) : TCollection(owner, &I::StaticClass(), Factory<I>()) {}
    I* GetItem(int index) const { return static_cast<I*>(TCollection::GetItem(index)); }
    I* Items(int index) const { return GetItem(index); }
    I* Add() { return static_cast<I*>(TCollection::Add()); }
    I* Insert(int index) { return static_cast<I*>(TCollection::Insert(index)); }
};

namespace Vcl {
// Sets a property by its (possibly dotted) path: "Font.Name", "Items.Strings". Throws
// EPropertyError("unknown property 'X'") for a name the class does not publish.
void SetPropertyPath(TObject* object, const AnsiString& path, const TPropValue& value,
                     TReaderContext* context);
// The stored properties of an object in writer order, nested objects as dotted paths.
std::vector<TPropItem> StoredProperties(const TObject* object);
// Collections: a < item ... end > value replaces the items; and the value that stores them.
void ReadCollection(TCollection* collection, const TPropValue& value, TReaderContext* context);
TPropValue WriteCollection(const TCollection* collection);
} // namespace Vcl

template <class T> template <class G> TClassBuilder<T>& TClassBuilder<T>::Strings(const char* name, G get) {
    TPropInfo p;
    p.Name = name;
    p.Kind = pkStrings;
    p.GetObject = [get](const TObject* o) -> TPersistent* {
        return std::invoke(get, const_cast<T*>(static_cast<const T*>(o)));
    };
    p.IsStored = [](const TObject*) { return true; };
    info_.Props.push_back(std::move(p));
    return *this;
}

template <class T>
template <class G>
TClassBuilder<T>& TClassBuilder<T>::Collection(const char* name, G get) {
    TPropInfo p;
    p.Name = name;
    p.Kind = pkCollection;
    p.GetObject = [get](const TObject* o) -> TPersistent* {
        return std::invoke(get, const_cast<T*>(static_cast<const T*>(o)));
    };
    p.Write = [get](TObject* o, const TPropValue& v, TReaderContext* ctx) {
        Vcl::ReadCollection(std::invoke(get, static_cast<T*>(o)), v, ctx);
    };
    p.Read = [get](const TObject* o) {
        return Vcl::WriteCollection(std::invoke(get, const_cast<T*>(static_cast<const T*>(o))));
    };
    p.IsStored = [get](const TObject* o) {
        const TCollection* c = std::invoke(get, const_cast<T*>(static_cast<const T*>(o)));
        return c && c->Count() > 0;
    };
    info_.Props.push_back(std::move(p));
    return *this;
}
