// Key tables, hit tests, typed characters and the routing of function keys.
#include "cdu/keys.h"

#include <random>

#include "cdu/pageframe.h"
#include "cdufixture.h"
#include "platform/window.h"

namespace {

// Bezel size in pixels; BuildKeyTables scales every key rectangle from it, so the expected
// positions below are fractions of W and H.
constexpr int W = 790, H = 1150;

class Keys : public CduFixture {
  protected:
    void SetUp() override {
        CduFixture::SetUp();
        cdu::BuildKeyTables(W, H);
    }
    // Clicks go in through the mouse handler with no window handle, as they would arrive from the
    // platform.
    static void Click(int x, int y) { cdu::CduMouseClick(nullptr, x, y); }
    // The integer centre of a key rectangle, which sits inside the rectangle for any width or
    // height of 1 or more.
    static void ClickCentre(const cdu::KeyRect& r) { Click(r.x + r.width / 2, r.y + r.height / 2); }
};

TEST_F(Keys, EveryKeyCentreHitsItsKey) {
    const cdu::KeyTables& k = cdu::Keys();
    for (int i = 0; i < 12; ++i) {
        const cdu::KeyRect& r = k.lineSelect[i];
        const cdu::ClickHit hit = cdu::HitTest(r.x + r.width / 2, r.y + r.height / 2);
        EXPECT_EQ(hit.region, cdu::ClickRegion::LineSelect) << i;
        // The table runs 1L, 1R, 2L, 2R, ... while the key numbers are 1-6 left and 7-12 right:
        // for i = 3 (2R), 3/2 + 1 + 1*6 = 8.
        EXPECT_EQ(hit.key, i / 2 + 1 + (i % 2) * 6) << "1L, 1R, 2L, ... give 1, 7, 2, ...";
    }
    // Every other block numbers its keys from 1 in table order, so the centre of rects[i] must
    // give key i + 1.
    auto check = [](const auto& rects, cdu::ClickRegion region) {
        for (size_t i = 0; i < rects.size(); ++i) {
            const cdu::ClickHit hit =
                cdu::HitTest(rects[i].x + rects[i].width / 2, rects[i].y + rects[i].height / 2);
            EXPECT_EQ(hit.region, region) << i;
            EXPECT_EQ(hit.key, static_cast<int>(i) + 1) << i;
        }
    };
    check(k.function, cdu::ClickRegion::Function);
    check(k.letters, cdu::ClickRegion::Letters);
    check(k.numbers, cdu::ClickRegion::Numbers);
    // Spot checks against the bezel's fractions: EXEC and the letter A.
    EXPECT_EQ(k.function[14].x, static_cast<int>(0.77273 * W));
    EXPECT_EQ(k.letters[0].y, static_cast<int>(0.61625 * H));
    // (758, 1092) is int(0.96 * 790) and int(0.95 * 1150), a point inside the minimise region; (5,
    // 5) lies outside every region.
    EXPECT_EQ(cdu::HitTest(static_cast<int>(0.96 * W), static_cast<int>(0.95 * H)).region,
              cdu::ClickRegion::Minimise);
    EXPECT_EQ(cdu::HitTest(5, 5).region, cdu::ClickRegion::None);
}

TEST_F(Keys, FunctionKeysOnBothLayouts) {
    // The two layouts share key numbers but route them differently; key 6, for example, opens FIX
    // on one and MENU on the other.
    struct Case {
        int key;
        int page777;  // -1: "INOP"
        int page737;
    } cases[] = {
        {1, cdu::PAGE_INIT_REF_INDEX, cdu::PAGE_INIT_REF_INDEX},
        {2, cdu::PAGE_RTE, cdu::PAGE_RTE},
        {3, cdu::PAGE_DEP_ARR, -1},
        {4, cdu::PAGE_ALTN_AIRPORTS, -1},
        {5, -1, -1},
        {6, cdu::PAGE_FIX, cdu::PAGE_MENU},
        {7, cdu::PAGE_RTE_LEGS, cdu::PAGE_RTE_LEGS},
        {8, cdu::PAGE_DEP_ARR, cdu::PAGE_DEP_ARR},
        {9, -1, -1},
        {10, cdu::PAGE_PROGRESS, cdu::PAGE_PROGRESS},
        {11, cdu::PAGE_MENU, cdu::PAGE_TAKEOFF},
        {12, -1, cdu::PAGE_FIX},
    };
    for (int layout : {cdu::kCdu777, cdu::kCdu737}) {
        for (const Case& c : cases) {
            cdu::Cdu().CduType = layout;
            // Starting on PAGE_NONE with an empty message shows both a page that changed and an
            // INOP that left the page alone.
            cdu::Cdu().CurrentPage = cdu::PAGE_NONE;
            cdu::ClearErrorPad();
            ClickCentre(cdu::Keys().function[c.key - 1]);  // the click reaches the handler
            const int want = layout == cdu::kCdu777 ? c.page777 : c.page737;
            if (want < 0) {
                EXPECT_EQ(Message(), "INOP") << layout << " key " << c.key;
                EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_NONE);
            } else {
                EXPECT_EQ(cdu::Cdu().CurrentPage, want) << layout << " key " << c.key;
                EXPECT_EQ(Message(), "") << layout << " key " << c.key;
            }
        }
    }
}

// A page opened by its function key starts at its first page or sub-page; the keys
// beyond the table show INOP.
TEST_F(Keys, FunctionKeysShowTheirPagesFromTheStart) {
    cdu::Cdu().CduType = cdu::kCdu777;
    // State left on later pages or sub-pages, reset before each key so that only the key under
    // test can return it to the start.
    auto seen = [] {
        cdu::Rte().pageIndex = 2;
        cdu::Cdu().DepArrSubPage = 3;
        cdu::Cdu().DepArrNamesLoaded = true;
        cdu::Cdu().ProgressSubPage = 2;
        cdu::Cdu().OptionsSubPage = 7;
    };
    seen();
    // RTE always starts at its first page.
    cdu::PageKeyHandler(2);
    EXPECT_EQ(cdu::Rte().pageIndex, 0);
    // Both DEP/ARR keys reset the sub-page to 1 and drop the loaded names, so the page has to load
    // them again.
    for (int key : {3, 8}) {
        seen();
        cdu::PageKeyHandler(key);
        EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_DEP_ARR) << key;
        EXPECT_EQ(cdu::Cdu().DepArrSubPage, 1) << key;
        EXPECT_FALSE(cdu::Cdu().DepArrNamesLoaded) << key;
    }
    seen();
    cdu::PageKeyHandler(10);
    EXPECT_EQ(cdu::Cdu().ProgressSubPage, 1);
    seen();
    cdu::PageKeyHandler(11);  // MENU, then ORBENA> opens the OPTIONS page itself
    cdu::LineSelectHandler(10);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_OPTIONS);
    EXPECT_EQ(cdu::Cdu().OptionsSubPage, 1);
    // Other pages keep what they were left at.
    seen();
    // LEGS resets none of the other pages' positions.
    cdu::PageKeyHandler(7);
    EXPECT_EQ(cdu::Rte().pageIndex, 2);
    EXPECT_EQ(cdu::Cdu().DepArrSubPage, 3);
    EXPECT_EQ(cdu::Cdu().ProgressSubPage, 2);
    // Keys below 1 or above the table give INOP and keep the current page.
    for (int key : {-1, 16, 99}) {
        cdu::Cdu().CurrentPage = cdu::PAGE_RTE;
        cdu::ClearErrorPad();
        cdu::PageKeyHandler(key);
        EXPECT_EQ(Message(), "INOP") << key;
        EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_RTE) << key;
    }
}

// Each page number has at most one record, and the record found is the one listed.
TEST_F(Keys, PageTableHasOneRecordPerPage) {
    // FindPage must return this very record, so a second record with the same page number would
    // fail here.
    for (const cdu::PageRecord* record : cdu::PageTable()) {
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(cdu::FindPage(record->page), record) << record->page;
    }
    EXPECT_NE(cdu::FindPage(cdu::PAGE_RTE), nullptr);
    EXPECT_EQ(cdu::FindPage(cdu::PAGE_NONE), nullptr);
}

// A page number without a record shows nothing and takes no keys.
TEST_F(Keys, PagesWithoutARecordDoNothing) {
    OriginAndDestination("ORIG", "DEST");
    // Page numbers that have no record, including a negative one.
    const int pages[] = {cdu::PAGE_NONE, 14, 16, 19, 23, -5};
    for (int page : pages) {
        ASSERT_EQ(cdu::FindPage(page), nullptr) << page;
        cdu::ResetCduState();
        cdu::Cdu().CurrentPage = page;
        // The loop runs from 0 to kLineKeys + 1, one key past each end of the range, and
        // alternates DELETE and a waypoint entry, so both deleting and inserting are tried.
        for (int key = 0; key <= cdu::kLineKeys + 1; ++key) {
            cdu::SetScratchpad(key % 2 ? "DELETE" : "WPA");
            cdu::LineSelectHandler(key);
        }
        // Keys 13 and 14 are the paging keys.
        cdu::PageKeyHandler(13);
        cdu::PageKeyHandler(14);
        cdu::DisplayPage();
        EXPECT_EQ(cdu::Cdu().CurrentPage, page);
        EXPECT_EQ(Message(), "") << page;
        for (int key = 1; key <= cdu::kLineKeys; ++key) EXPECT_EQ(cdu::LineTextOf(key), "") << page;
        EXPECT_EQ(cdu::PageCounterText(), "") << page;
        // The route entered before the loop comes through untouched.
        EXPECT_EQ(Points(), (std::vector<std::string>{"ORIG", "DEST"})) << page;
    }
}

TEST_F(Keys, ClicksBetweenKeys) {
    const cdu::KeyTables& k = cdu::Keys();
    // Between RTE (2) and CLB (3): inside the function region, on no key.
    const int gapX = (k.function[1].x + k.function[1].width + k.function[2].x) / 2;
    cdu::Cdu().CurrentPage = cdu::PAGE_RTE;
    // Five pixels below the top of the row, so the click lands inside the function region but on
    // no key.
    Click(gapX, k.function[1].y + 5);
    EXPECT_EQ(Message(), "INOP");
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_RTE);
    // Between 1L and 2L: nothing, the message stays.
    cdu::SetScratchpad("ORIG");
    // Midway between the bottom of 1L and the top of 2L: nothing happens, so the INOP stays and no
    // leg is added.
    Click(k.lineSelect[0].x + 5,
          (k.lineSelect[0].y + k.lineSelect[0].height + k.lineSelect[2].y) / 2);
    EXPECT_EQ(Message(), "INOP");
    EXPECT_EQ(Working().header.legCount, 0);
    // A real hit on 1L takes "ORIG" from the scratchpad as the origin and clears the message.
    ClickCentre(k.lineSelect[0]);  // 1L takes the origin and clears the message
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(PointName(0), "ORIG");
}

TEST_F(Keys, PreviewedPointIsForgottenExceptByPaging) {
    rt::SetCRi(cdu::kPreviewPointVar, 3);
    // Paging with key 14 keeps the previewed point; a page key such as RTE sets it to -1.
    cdu::PageKeyHandler(14);
    EXPECT_EQ(rt::GetCRi(cdu::kPreviewPointVar), 3);
    cdu::PageKeyHandler(2);
    EXPECT_EQ(rt::GetCRi(cdu::kPreviewPointVar), -1);
}

TEST_F(Keys, ScratchpadHoldsTwentyNineCharacters) {
    // Forty letters are typed, but only the first 29 are kept: A to Z and then ABC.
    for (int i = 0; i < 40; ++i) cdu::CduTypedKey('A' + i % 26);
    EXPECT_EQ(Pad(), "ABCDEFGHIJKLMNOPQRSTUVWXYZABC");
    ClickCentre(cdu::Keys().letters[29]);  // CLR
    EXPECT_EQ(Pad(), "ABCDEFGHIJKLMNOPQRSTUVWXYZAB");
    // CLR left 28 characters, so Z fills the pad to 29 and the "." that follows is dropped.
    ClickCentre(cdu::Keys().numbers[11]);  // the number block's Z
    ClickCentre(cdu::Keys().numbers[9]);   // "."
    EXPECT_EQ(Pad(), "ABCDEFGHIJKLMNOPQRSTUVWXYZABZ");
}

TEST_F(Keys, ClearDeleteAndTheMessageLine) {
    struct Step {
        const char* what;
        void (*act)();
        const char* pad;
        const char* message;
    } steps[] = {
        {"type", [] { cdu::CduTypedKey('K'), cdu::CduTypedKey('1'); }, "K1", ""},
        {"message", [] { cdu::WriteErrorPad("INOP"); }, "K1", "INOP"},
        {"digit leaves the message", [] { cdu::CduTypedKey('2'); }, "K12", "INOP"},
        {"point leaves it", [] { cdu::CduTypedKey(plat::vk::OemPeriod); }, "K12.", "INOP"},
        {"CLR removes the message only", [] { ClickCentre(cdu::Keys().letters[29]); }, "K12.", ""},
        {"CLR then a character", [] { ClickCentre(cdu::Keys().letters[29]); }, "K12", ""},
        {"backspace as CLR", [] { cdu::CduTypedKey(plat::vk::Back); }, "K1", ""},
        {"message", [] { cdu::WriteErrorPad("INOP"); }, "K1", "INOP"},
        {"letter clears it", [] { cdu::CduTypedKey('X'); }, "K1X", ""},
        {"bezel space", [] { ClickCentre(cdu::Keys().letters[26]); }, "K1X ", ""},
        {"bezel slash", [] { ClickCentre(cdu::Keys().letters[28]); }, "K1X /", ""},
        {"message", [] { cdu::WriteErrorPad("INOP"); }, "K1X /", "INOP"},
        {"keyboard Delete", [] { cdu::CduTypedKey(plat::vk::Delete); }, "DELETE", ""},
        {"clear", [] { cdu::ClearScratchpad(); }, "", ""},
        {"bezel DEL", [] { ClickCentre(cdu::Keys().letters[27]); }, "DELETE", ""},
        {"keyboard space", [] { cdu::CduTypedKey(plat::vk::Space); }, "DELETE ", ""},
        {"other keys nothing", [] { cdu::CduTypedKey(plat::vk::F12), cdu::CduTypedKey(186); },
         "DELETE ", ""},
    };
    // Steps run in order and each one starts from the pad and message the step before it left.
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(Pad(), s.pad) << s.what;
        EXPECT_EQ(Message(), s.message) << s.what;
    }
    // Thirty characters are cut to 29, and the overflow is logged.
    cdu::WriteErrorPad("A MESSAGE OF THIRTY CHARACTERS");
    EXPECT_EQ(Message(), "A MESSAGE OF THIRTY CHARACTER");
    EXPECT_NE(Log().find("WriteErrorPad() - String Overflow.\n"), std::string::npos);
}

TEST_F(Keys, MenuAndIndexRouting) {
    cdu::Cdu().CduType = cdu::kCdu737;
    struct Step {
        int page;
        int key;
        int next;
    } steps[] = {
        {cdu::PAGE_INIT_REF_INDEX, 1, cdu::PAGE_IDENT},
        {cdu::PAGE_INIT_REF_INDEX, 7, cdu::PAGE_NAV_DATA},
        {cdu::PAGE_IDENT, 12, cdu::PAGE_POS_INIT},
        {cdu::PAGE_POS_INIT, 12, cdu::PAGE_RTE},
        {cdu::PAGE_PERF_INIT, 6, cdu::PAGE_INIT_REF_INDEX},
        {cdu::PAGE_MENU, 7, cdu::PAGE_ALTN_AIRPORTS},
        {cdu::PAGE_MENU, 10, cdu::PAGE_OPTIONS},
        {cdu::PAGE_PROGRESS, 1, cdu::PAGE_PROGRESS},
    };
    for (const Step& s : steps) {
        cdu::Cdu().CurrentPage = s.page;
        cdu::LineSelectHandler(s.key);
        EXPECT_EQ(cdu::Cdu().CurrentPage, s.next) << s.page << " " << s.key;
    }
    cdu::Cdu().CurrentPage = cdu::PAGE_MENU;
    // Compared with the value before the press, so the check holds whatever state earlier tests
    // left.
    const int before = rt::GetCRi(254);
    cdu::LineSelectHandler(8);
    EXPECT_EQ(rt::GetCRi(254), before ? 0 : 1);
    // 2L on MENU has no function here and shows INOP.
    cdu::LineSelectHandler(2);
    EXPECT_EQ(Message(), "INOP");
}

// ROUTE> of POS INIT opens RTE page 1, and paging goes on from there.
TEST_F(Keys, PosInitRouteOpensTheFirstRtePage) {
    OriginAndDestination("ORIG", "DEST");
    // Five points between ORIG and DEST fill three RTE pages, which the assert confirms.
    for (const char* id : {"KAAA", "KBBB", "KCCC", "KDDD", "KEEE"}) Insert(id, 1);
    ASSERT_EQ(cdu::RtePageCount(), 3);
    // A later RTE page seen before shows that ROUTE> really resets the index.
    cdu::Rte().pageIndex = 2;  // RTE 3/3 seen before
    cdu::Cdu().CurrentPage = cdu::PAGE_POS_INIT;
    cdu::LineSelectHandler(12);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_RTE);
    EXPECT_EQ(cdu::Rte().pageIndex, 0);
    // NEXT from RTE 1 moves to the RTE_VIA page with the index at 1.
    cdu::PageKeyHandler(14);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_RTE_VIA);
    EXPECT_EQ(cdu::Rte().pageIndex, 1) << "NEXT shows RTE 2";
}

TEST_F(Keys, AnyKeysAndClicksInAnyOrderKeepEveryFieldWhole) {
    cdu::AddPrivateWayPoint("NINE", 5, 5);
    // A fixed seed makes every run repeat the same 20000 actions per layout.
    std::mt19937 rng(1234);
    static const char* const kEntries[] = {"ORIG",        "DEST",   "WPA",        "NINE",
                                           "VORX",        "DELETE", "N1.5",       "KAAA",
                                           "UAL12345678", "",       "N47 26 59.5"};
    const int vks[] = {8, 32, 46, 48, 57, 65, 75, 78, 90, 190, 'D', 'E', 'L', 'T', 'O', 'R', 'G'};
    for (int layout : {cdu::kCdu737, cdu::kCdu777}) {
        cdu::Cdu().CduType = layout;
        for (int i = 0; i < 20000; ++i) {
            // Six outcomes: case 4 falls into the default along with 5, so line keys come up twice
            // as often as the other actions.
            switch (rng() % 6) {
                case 0:
                    cdu::CduTypedKey(vks[rng() % std::size(vks)]);
                    break;
                case 1:
                    // Coordinates from -20 to W + 19 and H + 19, so some clicks fall outside the
                    // bezel.
                    Click(static_cast<int>(rng() % (W + 40)) - 20,
                          static_cast<int>(rng() % (H + 40)) - 20);
                    break;
                case 2:
                    // Page keys 0 to 16, covering both ends outside the valid range.
                    cdu::PageKeyHandler(static_cast<int>(rng() % 17));
                    break;
                case 3:
                    cdu::SetScratchpad(kEntries[rng() % std::size(kEntries)]);
                    break;
                default:
                    // Line keys 0 to 13, one past each end of 1 to 12.
                    cdu::LineSelectHandler(static_cast<int>(rng() % 14));
                    break;
            }
            // A frame is drawn after every action, so the drawing code also meets each state the
            // actions reach.
            cdu::DisplayPage();
            const rt::DiskPlan& p = Working();
            // After every step the leg count, the pad, the flight number, the label and the
            // candidates must stay within their fixed sizes.
            ASSERT_GE(p.header.legCount, 0);
            ASSERT_LE(p.header.legCount, cdu::kMaxPlanPoints);
            ASSERT_LE(Pad().size(), 29u);
            ASSERT_LE(rt::TextOf(p.header.flightNumber).size(), 7u);
            ASSERT_LE(rt::TextOf(p.header.label).size(), 15u);
            ASSERT_LE(cdu::Plan().candidateCount, cdu::kMaxCandidates);
        }
    }
    // Plenty was built and taken apart on the way.
    EXPECT_GT(cdu::Plan().serialCounter, 0);
}

}  // namespace
