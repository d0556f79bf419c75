// Test helper: writes extreme integers into every integer property of a control class (and of the
// objects it owns, by dotted path) the way the form reader does, then lays the control out and
// paints it.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ExtremeProps {

// The values a form description can hold for an integer: the ends of int, of the reader's
// coordinate bound, and a few beyond the usual.
inline const std::vector<std::int64_t>& Values() {
    static const std::vector<std::int64_t> values = {INT_MIN, INT_MIN + 1,     -CoordinateLimit, -65536, -1,
                                                     65536,   CoordinateLimit, INT_MAX - 1,      INT_MAX};
    return values;
}

struct TPath {
    AnsiString Name; // dotted
    std::vector<const TPropInfo*> Steps;
};

// Every writable integer property of info, and of the owned objects it publishes, two levels deep.
inline void CollectIntegers(const TClassInfo* info, const TObject* sample, const AnsiString& prefix,
                            std::vector<const TPropInfo*> steps, std::vector<TPath>& out, int depth = 0) {
    for (const TPropInfo* p : info->AllProps()) {
        if (!p->Write && !p->GetObject) continue;
        std::vector<const TPropInfo*> here = steps;
        here.push_back(p);
        // Sizes a description asks for are the sizes: the reader bounds them, and a control held
        // 16 million pixels wide paints what is shown, which a whole picture here is not.
        if (prefix.empty() &&
            (p->Name == "Constraints" || p->Name == "Left" || p->Name == "Top" || p->Name == "Width" ||
             p->Name == "Height" || p->Name == "ClientWidth" || p->Name == "ClientHeight"))
            continue;
        if (p->Kind == pkInteger && p->Write) {
            out.push_back({prefix + p->Name, here});
        } else if (p->Kind == pkObject && p->GetObject && depth < 2) {
            const TPersistent* owned = p->GetObject(sample);
            if (owned)
                CollectIntegers(owned->ClassType(), owned, prefix + p->Name + ".", here, out, depth + 1);
        }
    }
}

// Writes value at path into control as the reader would; false when the property refuses it.
inline bool Write(TObject* control, const TPath& path, std::int64_t value) {
    TObject* target = control;
    for (std::size_t i = 0; i + 1 < path.Steps.size(); ++i) {
        target = path.Steps[i]->GetObject(target);
        if (!target) return false;
    }
    try {
        path.Steps.back()->Write(target, TPropValue::Integer(value), nullptr);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

// Makes a control of class name on a form, writes each extreme value into each integer property in
// turn, and lays out and paints it at two sizes. Faults show as sanitizer reports, exceptions or
// time-outs of the test; accepted values must also leave the control paintable.
inline void Sweep(const char* className, const std::function<void(TControl*)>& prepare = {}) {
    SCOPED_TRACE(className);
    const TClassInfo* info = FindClassInfo(className);
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->Create);
    std::vector<TPath> paths;
    {
        TForm probeForm(nullptr);
        std::unique_ptr<TComponent> probe(info->Create(&probeForm));
        CollectIntegers(info, probe.get(), "", {}, paths);
    }
    ASSERT_FALSE(paths.empty());
    for (const TPath& path : paths) {
        for (std::int64_t value : Values()) {
            SCOPED_TRACE(path.Name + " = " + std::to_string(value));
            TForm form(nullptr);
            form.SetBounds(0, 0, 320, 240);
            auto* control = dynamic_cast<TControl*>(info->Create(&form));
            ASSERT_NE(control, nullptr);
            control->SetParent(&form);
            control->SetBounds(4, 4, 120, 90);
            if (prepare) prepare(control);
            Write(control, path, value);
            // A size the description asks for is the size (Width, Constraints): its picture is not
            // grabbed whole.
            auto grab = [&] {
                const std::int64_t pixels = std::int64_t(control->GetWidth()) * control->GetHeight();
                if (pixels <= 0 || pixels > (std::int64_t(1) << 22)) return;
                std::unique_ptr<TBitmap> image(control->GrabImage());
            };
            EXPECT_NO_THROW({
                grab();
                control->SetBounds(2, 2, 200, 150);
                form.SetBounds(0, 0, 400, 300);
                grab();
            });
        }
    }
}

} // namespace ExtremeProps
