// A sub-page of the OPTIONS group drawn into a headless window and read back from the draw
// trace, over a shared variable table that the test fills as the network would.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cdu/cdustate.h"
#include "cdu/keys.h"
#include "cdu/pageframe.h"
#include "cdu/pages/options.h"
#include "cdu/pagetable.h"
#include "nodefixture.h"
#include "pagewindow.h"
#include "runtime/fixedtext.h"
#include "runtime/resource.h"
#include "runtime/vartable.h"

class OptionsPage : public CduPageWindow {
  protected:
    void SetUp() override {
        CduPageWindow::SetUp();
        rt::RegisterSystemResource("DATAMUTEX");
        ASSERT_GT(rt::InitVarTable(), 0);
        // Offline, the values the keys set are read back at once.
        rt::SetOfflineStore(rt::OfflineStore::Snapshot);
        cdu::ResetOptionsForTest();
        cdu::ShowPage(cdu::PAGE_OPTIONS);
    }

    // Values as another node reports them, taken into the copy the program reads.
    static void Net(const RawItems& items) {
        rt::ParseStdUpdate(items.Datagram());
        rt::FreshenCopy();
    }
    // A line-select key 1..12 on the current sub-page, as the keys route it.
    static void Key(int key) { cdu::LineSelectHandler(key); }
    static void Next() { cdu::PageKeyHandler(14); }
    static void Prev() { cdu::PageKeyHandler(13); }
    static std::string Message() { return std::string(rt::TextOf(cdu::Cdu().ErrorPad)); }
    static std::string Line(int key) { return std::string(cdu::LineTextOf(key)); }

    // One frame of the page as the frame draws it.
    drawtrace::Frame Draw() {
        StartTrace();
        cdu::DisplayPage();
        const drawtrace::Trace trace = ReadDrawTrace();
        EXPECT_EQ(trace.badLines, 0);
        return trace.open;
    }
    // Where the glyphs of a drawn text stand: the centres of the leftmost and the
    // rightmost. A right-aligned text ends at its x, a left-aligned one starts there.
    static std::pair<double, double> GlyphSpan(const drawtrace::Frame& f,
                                               const drawtrace::Text& t) {
        int next = 1 << 30;
        for (const drawtrace::Text& other : f.texts)
            if (other.order > t.order) next = std::min(next, other.order);
        std::pair<double, double> span{1e9, -1e9};
        for (const drawtrace::Sprite& s : f.sprites) {
            if (s.order <= t.order || s.order >= next) continue;
            span.first = std::min(span.first, s.x);
            span.second = std::max(span.second, s.x);
        }
        return span;
    }
    static double RowY(int row, bool label) { return ((label ? 0.943 : 0.92) - 0.0575 * row) * H; }
};
