// Form descriptions: reading the text format into a form and its components, and writing it back.
//
// The format:
//   object Form1: TForm1            (also "object TClass" for an unnamed component; "inherited"
//     Caption = 'Main'              and "inline" read as "object")
//     Font.Name = 'Arial'           dotted paths reach owned objects
//     Items.Strings = ('a' 'b')     string lists
//     Panels = <item Width = 50 end item Text = 'x' end>    collections
//     Data = {0A0B0C}               binary, hex over any number of lines
//     Options = [opA, opB]          sets
//     OnClick = Button1Click        events, bound to the root's published handlers
//     object Button1: TButton ... end                       nested components
//   end
// Values: integers (12, -3, $1F), floats (1.5, 1.5e3), strings ('it''s', #13#10, joined by +,
// possibly over several lines; text is UTF-8 and #nn codes are Unicode code points), identifiers
// (dotted ones name components of other forms: Form2.Button1), True / False. "//" starts a comment.
#pragma once

#include "vcl/Classes.h"

#include <functional>
#include <optional>

namespace Vcl {
// How components nest inside other objects of a form description (controls in their parent control,
// menu items in their menu, actions in their list). Each part of the class library adds one link for
// the classes it knows; the reader and the writer ask the links in turn, the latest added first,
// until one knows the component.
struct TParentLink {
    // Places child, just created inside parentObject (the root included), before its properties are
    // set; false when the link does not know the child's class.
    std::function<bool(TComponent* child, TComponent* parentObject)> Read;
    // The object the component is written inside (null: directly in the root); nullopt when the
    // link does not know the component's class.
    std::function<std::optional<TComponent*>(TComponent* component)> Write;
};
// Returns a handle for RemoveParentLink.
int AddParentLink(TParentLink link);
void RemoveParentLink(int handle);
} // namespace Vcl

// Reads a form description into root, an object already constructed by code. The top-level
// object's class must be root's class (or one it derives from); its properties go to root; each
// nested object creates a component of its registered class owned by root, names it, sets the
// root's published field of that name, places it through the parent links and sets its properties.
// Component references are resolved once everything exists; then every component read, root
// last, leaves the loading state (Loaded). An unknown class, property, value or handler, or a
// syntax error, throws EReadError "file(line): message naming the word", for example
// "Main.form(12): unknown property 'Captoin'".
void ReadFormDescription(TComponent* root, const AnsiString& text, const AnsiString& fileName);

// Reads the description stored as a resource (vcl/Resources.h) of that name; throws
// EResNotFound("Resource X not found") when there is none. The program registers each form's
// description under its class name upper-cased ("TFORM1"); names compare case-insensitively.
void ReadFormResource(TComponent* root, const AnsiString& resourceName);
// Reads the resource named after root's class when there is one; false when there is none.
bool ReadFormResourceOf(TComponent* root);

// Writes root and the components it owns in the same format: stored properties in property-table
// order, nested objects in creation order under the object the parent links name, binary
// data as hex lines of 32 bytes. Reading the text back and writing again gives the same text.
AnsiString WriteFormDescription(TComponent* root);
